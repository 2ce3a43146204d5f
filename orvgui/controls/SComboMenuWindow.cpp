/*
 * Builds the drop-down list window that a combo box opens. Both argument factories run
 * construct(), which layers the not-resizable, unfocusable defaults and the fade-in "non-init"
 * look over the style the constructor installs. onConstruct takes the combo box from those
 * arguments and builds a scroll box around a vertical box holding one button row per option. A row
 * click passes the row's position to the combo box as the chosen option, then closes the window if
 * it is the application's current pop-up.
 */
#include "orvgui/controls/SComboMenuWindow.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/controls/SScrollBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SComboMenuWindow_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/STransitionProperty.h"
#include "orvgui/style/StyleDefaults.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SLabel.h"
#include "orvgui/widget/SPointerEvent.h"

#include <cassert>
#include <climits>

namespace Orv {

// Registered under the abstract window, as the list's class record has always been.
ORV_REFLECT_CLASS(SComboMenuWindow, SAbstractWindow);
ORV_REFLECT_FIELDS(SComboMenuWindow) {}

namespace {

using ControlParts::Make;

// One eased transition for the named property: 0.25 s long with no delay, so both opacity and
// transform reach the normal look together.
STransitionProperty Ease(const char* property) {
    return STransitionProperty(U8String(property), 0.25f, 0.0f, EEasingFunction::EaseOutCubic, 1.0f);
}

} // namespace

SComboMenuWindow::ConstructArgs::ConstructArgs() {
    style = SStyleAdaper(new SComboMenuWindow_Style());
}

void SComboMenuWindow::ConstructArgs::construct() {
    SPopupWindow::ConstructArgs::construct();
    setupDefaultStyle();
}

// Each dynamic_cast skips its step when a caller has put a style of another class in place, so a
// foreign style is left as given.
void SComboMenuWindow::ConstructArgs::setupDefaultStyle() {
    focusable = false;
    if (auto* normal = dynamic_cast<SComboMenuWindow_Style*>(style.get())) {
        normal->Resizable(false, false);
    }
    // Only the "non-init" state gets the transitions, so the normal style has no transition of its
    // own and the eased move starts from the transparent, raised look.
    if (auto* appearing = dynamic_cast<SComboMenuWindow_Style*>(getState(U8String("non-init")))) {
        SArray<STransitionProperty> transitions;
        transitions.append(Ease("opacity"));
        transitions.append(Ease("transform"));
        appearing->Transition(transitions, false);
        appearing->Opacity(0.0f, false);
        appearing->RenderTransform_Translation(SVec3(0.0f, -5.0f, 0.0f), false);
    }
}

SComboMenuWindow::SComboMenuWindow() = default;

SComboMenuWindow::~SComboMenuWindow() = default;

SComboMenuWindow::ConstructArgs SComboMenuWindow::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

SComboMenuWindow_Style* SComboMenuWindow::getStyle() const {
    return dynamic_cast<SComboMenuWindow_Style*>(getStyleRaw());
}

SComboMenuWindow_Style* SComboMenuWindow::getState(const U8String& name) {
    return dynamic_cast<SComboMenuWindow_Style*>(getStateRaw(name));
}

// A source of any other class trips the assert in debug builds; null is allowed.
SStyle* SComboMenuWindow::newStyle(SStyle* source) {
    assert((source == nullptr || dynamic_cast<const SComboMenuWindow_Style*>(source) != nullptr) &&
           "the source style is of the widget's style class");
    return makeOwnStyle<SComboMenuWindow_Style>(source);
}

SAbstractConstructArgs* SComboMenuWindow::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

// A reference that is set but whose combo box is flagged destroyed also gives null, so every
// caller has just one check to make.
SComboBox* SComboMenuWindow::getComboBox() const {
    SComboBox* box = m_combo_box.get();
    return box != nullptr && !box->isDestroyed() ? box : nullptr;
}

void SComboMenuWindow::onConstruct(SAbstractConstructArgs* args) {
    SPopupWindow::onConstruct(args);
    // Arguments of another class leave m_combo_box unset, and the list is then built empty.
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_combo_box = own->m_combo_box;
    }

    SStackBox::ConstructArgs rowsArgs = SVerticalBox::MakeConstructArgs();
    m_rows = Make<SVerticalBox>(rowsArgs);
    SScrollBox::ConstructArgs scrollArgs = SScrollBox::MakeConstructArgs();
    // The rows box is placed in the scroll box before any row exists; the rows are added to it
    // later in the loop.
    scrollArgs[m_rows];
    auto* scroll = Make<SScrollBox>(scrollArgs);

    SComboBox* box = getComboBox();
    // With no live combo box the count is 0, so the loop adds no rows and the window shows an
    // empty scroll box.
    const int count = box != nullptr ? box->getOptions().size() : 0;
    for (int i = 0; i < count; ++i) {
        const SComboBoxOption& option = box->getOptions()[static_cast<unsigned>(i)];
        SLabel::ConstructArgs labelArgs;
        labelArgs.m_text = option.name;
        if (auto* labelStyle = dynamic_cast<SLabel_Style*>(labelArgs.style.get())) {
            labelStyle->HAlign(EHAlign::Center, false);
        }
        SLabel* label = Make<SLabel>(labelArgs);

        SButtonBox::ConstructArgs rowArgs;
        rowArgs.focusable = true;
        // The row's position among m_rows' children is taken as the option index. That holds
        // because rows are appended in option order and nothing else goes into m_rows: the third
        // row clicked gives index 2, which chooses options[2].
        rowArgs.m_mouse_click = [this](const SPointerEvent& event) {
            if (event.m_widget == nullptr) {
                return;
            }
            const int index = event.m_widget->getIndexFromParent();
            // Closing destroys this window at the end of the frame, so it stays usable here.
            if (SComboBox* owner = getComboBox()) {
                owner->chooseOption(static_cast<unsigned int>(index));
            }
            SGuiApplication* application = SGuiApplication::Get();
            if (application != nullptr && application->getPopupedWindow() == this) {
                application->closePopupWindow();
            }
        };
        if (auto* rowStyle = dynamic_cast<SButtonBox_Style*>(rowArgs.style.get())) {
            rowStyle->BackgroundColor(ChartRef(&SColorChart::m_ComboBoxOption), false);
            // Each row is a fixed 18 units high with no padding, so the label fills the row.
            rowStyle->Height(18.0f, false);
            rowStyle->Padding(SRectF(0.0f), false);
        }
        // Hover, press and selected differ only in background colour and all drop the border, so a
        // row keeps the same size in every state.
        const struct {
            const char* name;
            SColorF SColorChart::*color;
        } states[] = {
            {"hover", &SColorChart::m_ComboBoxHoverOption},
            {"press", &SColorChart::m_ComboBoxPressOption},
            {"selected", &SColorChart::m_ComboBoxSelectedOption},
        };
        for (const auto& state : states) {
            if (auto* look = dynamic_cast<SButtonBox_Style*>(rowArgs.getState(U8String(state.name)))) {
                look->Border(SRectF(0.0f), false).BackgroundColor(ChartRef(state.color), false);
            }
        }
        rowArgs[label];
        auto* row = Make<SButtonBox>(rowArgs);
        m_rows->addWidget(row);
        // Only the row whose index equals the selected id is marked. A selected id that matches no
        // index marks none.
        if (static_cast<unsigned int>(i) == box->getSelectedId()) {
            row->setState(U8String("selected"), true, false);
        }
    }
    addWidget(scroll, INT_MAX);
}

} // namespace Orv
