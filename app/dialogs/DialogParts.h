#pragma once

// Controls the program's dialogs build the same way.

namespace Orv {
class SCheckBox;
class SLabel;
} // namespace Orv

namespace Qvk::DialogParts {

// A label centred vertically in its row.
Orv::SLabel* MakeLabel(const char* text);
// A check box with its text.
Orv::SCheckBox* MakeCheckBox(const char* text, bool checked);
// The same with a margin of 2 on every side, for a column of options.
Orv::SCheckBox* MakeSpacedCheckBox(const char* text, bool checked);

} // namespace Qvk::DialogParts
