// Style sheets applied to widget trees: which rules reach which widget (type through the reflection
// parents, class, id, child and descendant chains, "*"), which style a rule writes (live style, state
// style, "normal" snapshot, sub-widget), what code-set values keep, and how each field type is written.

#include "tests/orvgui/GuiTestEnvironment.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/stylesheet/SColorF_PropertyHandler.h"
#include "orvgui/stylesheet/SRectF_PropertyHandler.h"
#include "orvgui/stylesheet/SStylePropertyManager.h"
#include "orvgui/stylesheet/SStyleSheet.h"
#include "orvgui/widget/SStyleApplicator.h"
#include "orvgui/widget/SWidgetStyleHolder.h"
#include "tests/support/TestFiles.h"

#include <gmock/gmock.h>

#include <string>

using namespace Orv;
using testing::HasSubstr;
using TestSupport::CapturedLog;

namespace ApplyTest {

// A bordered box and a button derived from it, with their own reflection classes, and a window whose
// tree has a context.
class Border : public GuiTest::StyledWidget<SBorder_Style> {
    ORV_REFLECT_BODY(Border);
};

class Button : public Border {
    ORV_REFLECT_BODY(Button);
};

class FancyButton : public Button {
    ORV_REFLECT_BODY(FancyButton);
};

class Window : public GuiTest::TestWindow {
    ORV_REFLECT_BODY(Window);

public:
    // A child reached from a sheet as a subcontrol ("Window::caption").
    Border* m_caption = nullptr;
};

ORV_REFLECT_CLASS(Border, Orv::SWidget)
ORV_REFLECT_FIELDS(Border) {}
ORV_REFLECT_CLASS(Button, Border)
ORV_REFLECT_FIELDS(Button) {}
ORV_REFLECT_CLASS(FancyButton, Button)
ORV_REFLECT_FIELDS(FancyButton) {}
ORV_REFLECT_CLASS(Window, Orv::SWidget)
ORV_REFLECT_FIELDS(Window) {
    ORV_FIELD(m_caption, 4, nullptr, "caption");
}

} // namespace ApplyTest

namespace {

using ApplyTest::Border;
using ApplyTest::Button;
using ApplyTest::FancyButton;
using ApplyTest::Window;

class StyleSheetApply : public GuiTest::GuiEnvironment {
protected:
    void SetUp() override {
        GuiEnvironment::SetUp();
        GuiTest::Construct(&m_window);
    }
    void TearDown() override {
        m_window.clearChildren();
        GuiEnvironment::TearDown();
    }

    template <typename W> W* make(SWidget* parent, const char* classes = "", const char* id = "") {
        auto* widget = new W();
        m_owned.emplace_back(widget);
        GuiTest::Construct(widget, nullptr, classes, id);
        if (parent != nullptr) {
            parent->addWidget(widget);
        }
        return widget;
    }

    static void Apply(SWidget* widget, const char* text) {
        SStyleSheet sheet;
        ASSERT_TRUE(sheet.deserialize(U8String(text), nullptr)) << text;
        SStyleApplicator::Apply(widget, &sheet);
    }

    static float Opacity(SWidget* widget) { return widget->getStyle()->getOpacity(); }

    Window m_window;
    std::vector<std::unique_ptr<SWidget>> m_owned;
};

} // namespace

TEST_F(StyleSheetApply, SelectorsChooseTheWidgets) {
    Border* box = make<Border>(&m_window, "panel");
    Button* button = make<Button>(box, "Ok primary", "ok");
    FancyButton* fancy = make<FancyButton>(&m_window);
    Button* direct = make<Button>(&m_window);
    struct Case {
        const char* selector;
        bool button, fancy, direct;
    };
    const Case cases[] = {
        {"Button", true, true, true},
        {"button", true, true, true}, // type names ignore case
        {"Border", true, true, true}, // through the reflection parents
        {"SWidget", true, true, true},
        {"FancyButton", false, true, false},
        {".ok", true, false, false},    // class names ignore case
        {".Button", true, false, true}, // the own class name, not a parent's
        {"#ok", true, false, false},
        {"#OK", false, false, false}, // ids keep case
        {"Window > Button", false, true, true},
        {"Window Button", true, true, true},
        {"Window * Button", true, false, false}, // a grandparent or higher
        {".panel > #ok", true, false, false},
        {"Border Button", true, false, false}, // an ancestor that is a Border (the Window is not)
        {"Window > Border > Button", true, false, false},
        {"Border > Window Button", false, false, false},
        {", Nothing", true, true, true}, // the empty selector matches everything
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        for (SWidget* widget :
             {static_cast<SWidget*>(button), static_cast<SWidget*>(fancy), static_cast<SWidget*>(direct)}) {
            widget->getStyle()->Opacity(1.0f, false);
        }
        const std::string text = std::string(c.selector) + " { opacity: 0.25; }";
        for (SWidget* widget :
             {static_cast<SWidget*>(button), static_cast<SWidget*>(fancy), static_cast<SWidget*>(direct)}) {
            Apply(widget, text.c_str());
        }
        EXPECT_EQ(Opacity(button) == 0.25f, c.button);
        EXPECT_EQ(Opacity(fancy) == 0.25f, c.fancy);
        EXPECT_EQ(Opacity(direct) == 0.25f, c.direct);
    }
}

TEST_F(StyleSheetApply, RulesWriteTheStyleOfTheirState) {
    Button* button = make<Button>(&m_window);
    ASSERT_FALSE(button->isStateExist(U8String("hover")));
    Apply(button, "Button:hover { opacity: 0.5; } Button:NORMAL { enable: false; }");
    ASSERT_TRUE(button->isStateExist(U8String("hover")));
    EXPECT_EQ(button->getState(U8String("hover"))->getOpacity(), 0.5f);
    EXPECT_EQ(Opacity(button), 1.0f);               // the live style waits for the switch
    EXPECT_FALSE(button->getStyle()->getEnabled()); // "normal" (any case) is the live style

    button->setState(U8String("hover"), false, true);
    EXPECT_EQ(Opacity(button), 0.5f);
    // Away from "normal", a rule without a state writes the snapshot it returns to.
    Apply(button, "Button { opacity: 0.75; }");
    EXPECT_EQ(Opacity(button), 0.5f);
    button->setState(U8String("normal"), false, true);
    EXPECT_EQ(Opacity(button), 0.75f);
}

TEST_F(StyleSheetApply, SubcontrolsReachAChildWidget) {
    Border* caption = make<Border>(&m_window);
    m_window.m_caption = caption;
    Apply(&m_window, "Window::caption { opacity: 0.5; } Window::caption:hover { opacity: 0.25; }");
    EXPECT_EQ(Opacity(caption), 0.5f);
    EXPECT_EQ(caption->getState(U8String("hover"))->getOpacity(), 0.25f);
    EXPECT_EQ(Opacity(&m_window), 1.0f);

    // A path that reaches no widget: the rule writes the widget itself (and the access is logged).
    m_window.m_caption = nullptr;
    Apply(&m_window, "Window::caption { opacity: 0.3; }");
    EXPECT_EQ(Opacity(&m_window), 0.3f);
    const std::string log = CapturedLog([&] { Apply(&m_window, "Window::nothing { opacity: 0.4; }"); });
    EXPECT_THAT(log, HasSubstr("SClass::access() field: \"nothing\" does not exist! "));
    EXPECT_EQ(Opacity(&m_window), 0.4f);
}

TEST_F(StyleSheetApply, ValuesSetInCodeOutliveSheets) {
    Button* button = make<Button>(&m_window);
    SWidget_Style* style = button->getStyle();
    style->setOpacity(0.9f);     // pinned
    style->Width(40.0f, true);   // modified
    style->Height(10.0f, false); // marked, neither modified nor pinned
    Apply(button, "Button { opacity: 0.1; width: 1; height: 2; margin: 3; }");
    EXPECT_EQ(style->getOpacity(), 0.9f);
    EXPECT_EQ(style->getWidth(), 40.0f);
    EXPECT_EQ(style->getHeight(), 2.0f);
    // The sheet's own mark lets a later rule overwrite its value; "!important" changes nothing.
    const SStyle::ModifiedInfoReply mark = style->isPropertyModified("m_Margin", false);
    EXPECT_TRUE(mark.found);
    EXPECT_FALSE(mark.modified || mark.pinned);
    Apply(button, "Button { margin: 4 !important; } Button { margin: 5; }");
    EXPECT_EQ(style->getMargin().left, 5.0f);
}

TEST_F(StyleSheetApply, FieldTypesAreWrittenFromText) {
    Button* button = make<Button>(&m_window);
    auto* style = dynamic_cast<SBorder_Style*>(button->getStyleRaw());
    Apply(button, "Button { enable: no; z-order: -7; h-align: center; m_Opacity: 0.5; bk-color: red;"
                  " border-radius: 1 2 3 4; transition: opacity 0.3, background-color 0.2 0 EaseInQuad; }");
    EXPECT_FALSE(style->getEnabled());
    EXPECT_EQ(style->getZOrder(), -7);
    EXPECT_EQ(style->getHAlign(), EHAlign::Center);
    EXPECT_EQ(style->getOpacity(), 0.5f);
    EXPECT_EQ(style->getBackgroundColor(), SColorF::Red);
    EXPECT_EQ(style->getBorderRadius().bottom_left, 4.0f);
    ASSERT_EQ(style->getTransitionList().size(), 2);
    EXPECT_EQ(style->getTransitionList().m_propertys[1].m_timing_function, EEasingFunction::EaseInQuad);

    struct Bool {
        const char* text;
        bool value;
    };
    for (const Bool& b : {Bool{"yes", true}, Bool{"TRUE", true}, Bool{"1", false}, Bool{"no", false}}) {
        const std::string sheet = std::string("Button { enable: ") + b.text + "; }";
        Apply(button, sheet.c_str());
        EXPECT_EQ(style->getEnabled(), b.value) << b.text;
    }

    // An item name keeps its case; a wrong one leaves the field and the lookup says so.
    std::string log = CapturedLog([&] { Apply(button, "Button { h-align: CENTER; }"); });
    EXPECT_THAT(log, HasSubstr("Item \"CENTER\" does not exist!"));
    EXPECT_EQ(style->getHAlign(), EHAlign::Center);
    // A value class without a handler.
    log = CapturedLog([&] { Apply(button, "Button { default-desired-size: 3 4; }"); });
    EXPECT_THAT(log, HasSubstr("SStyleApplicator::Apply() Unable to find property handler of type: SVec2"));
    // Unknown properties and empty values are passed over quietly.
    log = CapturedLog([&] { Apply(button, "Button { no-such-thing: 1; opacity: , 0.1; }"); });
    EXPECT_EQ(log, "");
    EXPECT_EQ(style->getOpacity(), 0.5f);
}

TEST_F(StyleSheetApply, RegistryKeepsTheFirstHandlerPerClass) {
    SStylePropertyManager manager;
    EXPECT_EQ(manager.getPropertyHandler(SRectF::StaticClass()), nullptr);
    manager.registerDefaultHandlers();
    EXPECT_EQ(manager.getPropertyHandler(SRectF::StaticClass()), SRectF_PropertyHandler::Get());
    manager.registerPropertyHandler(SColorF_PropertyHandler::Get());
    EXPECT_EQ(manager.getPropertyHandler(SColorF::StaticClass()), SColorF_PropertyHandler::Get());
    // Exactly the class: a style class has none, nor does a parent class serve its children.
    EXPECT_EQ(manager.getPropertyHandler(SBorder_Style::StaticClass()), nullptr);
    EXPECT_EQ(manager.getPropertyHandler(SDynamicObject::StaticClass()), nullptr);

    // The registry in use is the installed one; without one the process-wide one serves.
    SStylePropertyManager empty;
    SStylePropertyManager::SetInUse(&empty);
    Button* button = make<Button>(&m_window);
    const std::string log = CapturedLog([&] { Apply(button, "Button { margin: 7; }"); });
    EXPECT_THAT(log, HasSubstr("Unable to find property handler of type: SRectF"));
    SStylePropertyManager::SetInUse(nullptr);
    Apply(button, "Button { margin: 7; }");
    EXPECT_EQ(button->getStyle()->getMargin().top, 7.0f);
}
