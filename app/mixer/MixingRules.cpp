/*
 * Implements the mixer's protective rules: the texts they show, the mapping between fader position
 * and channel volume, counting the limiters across a project, and helpers that show tips and
 * notices. The helpers that need the application call ProgramHost::Get() each time, and do nothing
 * or return false when it is null.
 */
#include "app/mixer/MixingRules.h"

#include "app/services/ProgramHost.h"
#include "qvkeditor/effect/Effect_Limiter.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"

#include <cmath>
#include <string>

namespace Qvk::MixingRules {

// User-facing texts kept as UTF-8 char strings; the helpers below wrap them in U8String when they
// show them.
const char* const VolumeLimitedTip = "警告：超过刻度位置为音量增益，继续上调可能会造成音量异常，已经进行限制！\n（如果"
                                     "确认了解用法，可前往首选项中需解锁）";
const char* const CompressorLimitedTip =
    "由于压缩器在不了解的情况下随意调整参数可能会造成音量异常，已经进行限制\n如果确认"
    "了解用法可以前往首选项中解锁";
const char* const CompressorMenuDescription = "(已限制)";
const char* const LimiterCountTextHead =
    "无法添加，通常情况下，限幅器只需要在主通道的最终输出位置添加一个，目前已经存在";
const char* const LimiterCountTextTail = "个限幅器，\n在主通道或非主通道的最终输出位置添加限幅器通常不是常规正确用法，"
                                         "如果确认了解用法有特殊需求，可前往首选项中解锁限制";
const char* const LimiterNotMasterText =
    "无法添加，通常情况下，限幅器只需要在主通道的最终输出位置添加一个，\n在主通道或非主通道的最终输出位置添加限幅器"
    "通常不是常规正确用法，如果确认了解用法有特殊需求，可前往首选项中解锁限制";
const char* const LimiterMovedTip = "限幅器通常应该位于音频链路的最后，已经自动调换到正确的位置！\n位于其他位置通常不"
                                    "是正确用法，如果有特殊需求可以前往首选项中解锁限制";
const char* const DeleteChannelQuestion =
    "当前预设工程不建议随意删除通道！如果不了解用法建议保持默认配置即可！确定要删除？";
const char* const AddChannelQuestion =
    "当前预设工程不建议增加新的通道，如果没有特殊需求，不了解用法建议保持默认配置即可！确定要添加吗？";

bool AdvancedMixingUnlocked() {
    ProgramHost* application = ProgramHost::Get();
    return application != nullptr && application->getUserConfig().advancedMixingFeaturesUnlocked;
}

// At or below the mark the fader is linear. Above it, the unlocked curve is x^5, so FaderMaximum
// 1.3 gives about 3.71; when locked, everything above the mark becomes 1.
float VolumeForFader(float faderValue, bool unlocked) {
    if (faderValue <= FaderMark) {
        return faderValue;
    }
    return unlocked ? std::pow(faderValue, 5.0f) : FaderMark;
}

// Inverse of the unlocked branch: 3.71 maps back to about 1.3, and volumes up to 1 pass through
// unchanged. There is no clamp, so a volume above about 3.71 yields a fader value past
// FaderMaximum.
float FaderForVolume(float volume) {
    return volume > 1.0f ? std::pow(volume, 0.2f) : volume;
}

namespace {

// A null channel counts as zero limiters.
int LimitersIn(const Channel* channel) {
    int count = 0;
    if (channel != nullptr) {
        for (Effect* effect : channel->getEffects()) {
            count += dynamic_cast<Effect_Limiter*>(effect) != nullptr ? 1 : 0;
        }
    }
    return count;
}

} // namespace

// Adds the main channel's limiters to those of every channel getChannels returns.
int CountLimiters(const Project& project) {
    int count = LimitersIn(project.getMainChannel());
    for (Channel* channel : project.getChannels()) {
        count += LimitersIn(channel);
    }
    return count;
}

Orv::U8String LimiterCountText(int count) {
    // The text is built with std::string to splice in the count; count 2 gives the head, then "2",
    // then the tail.
    const std::string text = std::string(LimiterCountTextHead) + std::to_string(count) + LimiterCountTextTail;
    return Orv::U8String(text.c_str());
}

void ShowWarningTip(const char* text, float seconds) {
    ProgramHost* application = ProgramHost::Get();
    if (application != nullptr) {
        // Kind 1 marks the tip as a warning.
        application->showMainWindowTip(Orv::U8String(text), 1, seconds);
    }
}

void ShowNotice(const Orv::U8String& text) {
    if (ProgramHost* application = ProgramHost::Get()) {
        application->showMessage(Orv::U8String("提示"), text, 1, 0);
    }
}

} // namespace Qvk::MixingRules
