#pragma once

#include "orvcore/string/U8String.h"

namespace Qvk {

class Project;

// The mixer's protections for users who do not know what gain, compressors and limiters do, and the
// notices it gives. Every rule reads the preference "advanced_mixing_features_unlocked" when it runs, so a
// change of the preference takes effect at once. GUI thread only.
namespace MixingRules {

// The texts the rules show.
extern const char* const VolumeLimitedTip;
extern const char* const CompressorLimitedTip;
extern const char* const CompressorMenuDescription;
extern const char* const LimiterCountTextHead; // followed by the count and LimiterCountTextTail
extern const char* const LimiterCountTextTail;
extern const char* const LimiterNotMasterText;
extern const char* const LimiterMovedTip;
extern const char* const DeleteChannelQuestion;
extern const char* const AddChannelQuestion;

// The fader's range and its unity mark.
inline constexpr float FaderMaximum = 1.3f;
inline constexpr float FaderMark = 1.0f;

// The preference, false without an application.
bool AdvancedMixingUnlocked();

// The channel volume for a fader value: as it is up to the mark; above it value^5 when unlocked, else the
// mark itself.
float VolumeForFader(float faderValue, bool unlocked);
// The fader value that shows a channel volume: the fifth root above 1, else the volume itself.
float FaderForVolume(float volume);

// The limiters of the whole project: the master channel's chain and those of all other channels.
int CountLimiters(const Project& project);
// The refusal of a further limiter while `count` exist.
Orv::U8String LimiterCountText(int count);

// A warning tip on the main window (nothing without one).
void ShowWarningTip(const char* text, float seconds);
// A warning message titled "提示" with the one button "确定".
void ShowNotice(const Orv::U8String& text);

} // namespace MixingRules
} // namespace Qvk
