#pragma once

#include <cstddef>
#include <cstdint>

namespace Qvk::GridChoices {

// One grid choice: its label and its note value (grid steps per whole note).
struct Choice {
    const char* label;
    uint16_t noteType;
};

// The MIDI panel's grid combo, in list order: eight plain values, six triplets, then "关闭", which switches
// the grid off and whose value is never applied.
inline constexpr Choice Combo[] = {
    {"1/1", 1},         {"1/2", 2},          {"1/4", 4},          {"1/8", 8},          {"1/16", 16},
    {"1/32", 32},       {"1/64", 64},        {"1/128", 128},      {"1/2 三连音", 3},   {"1/4 三连音", 6},
    {"1/8 三连音", 12}, {"1/16 三连音", 24}, {"1/32 三连音", 48}, {"1/64 三连音", 96}, {"关闭", 1},
};
inline constexpr size_t ComboCount = sizeof(Combo) / sizeof(Combo[0]);
// The index of "关闭" in the combo; indices below it apply their value.
inline constexpr size_t ComboOffIndex = ComboCount - 1;

// The grid pop-up's shorter list: "关闭" first, then the plain values.
inline constexpr Choice Popup[] = {
    {"关闭", 1},  {"1/1", 1},   {"1/2", 2},   {"1/4", 4},     {"1/8", 8},
    {"1/16", 16}, {"1/32", 32}, {"1/64", 64}, {"1/128", 128},
};
inline constexpr size_t PopupCount = sizeof(Popup) / sizeof(Popup[0]);

// The combo index one step from `selected`: a direction of 0 or below moves down the list (index + 1), above
// 0 up (index - 1). False when that leaves the list, which then stays as it is.
bool StepIndex(unsigned int selected, int direction, unsigned int& next);

} // namespace Qvk::GridChoices
