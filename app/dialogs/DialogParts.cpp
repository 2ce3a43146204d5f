#include "app/dialogs/DialogParts.h"

#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SCheckBox.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/widget/SLabel.h"

namespace Qvk::DialogParts {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

namespace {

Orv::SCheckBox::ConstructArgs CheckBoxArgs(const char* text, bool checked) {
    Orv::SCheckBox::ConstructArgs args = Orv::SCheckBox::MakeConstructArgs();
    args.Text(Orv::U8String(text)).Checked(checked);
    return args;
}

} // namespace

Orv::SLabel* MakeLabel(const char* text) {
    Orv::SLabel::ConstructArgs args;
    args.Text(Orv::U8String(text));
    StyleOf<Orv::SWidget_Style>(args).VAlign(Orv::EVAlign::Center, true);
    return Make<Orv::SLabel>(args);
}

Orv::SCheckBox* MakeCheckBox(const char* text, bool checked) {
    Orv::SCheckBox::ConstructArgs args = CheckBoxArgs(text, checked);
    return Make<Orv::SCheckBox>(args);
}

Orv::SCheckBox* MakeSpacedCheckBox(const char* text, bool checked) {
    Orv::SCheckBox::ConstructArgs args = CheckBoxArgs(text, checked);
    StyleOf<Orv::SWidget_Style>(args).Margin(Orv::SRectF(2.0f), true);
    return Make<Orv::SCheckBox>(args);
}

} // namespace Qvk::DialogParts
