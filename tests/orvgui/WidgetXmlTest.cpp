// Widget trees from XML: failures and their messages, widget elements with their reserved attributes,
// field paths into styles and widgets by field type, State and style elements, widgets that take their
// children themselves or as virtual records, and weak widget references.

#include "tests/orvgui/GuiTestEnvironment.h"

#include "orvapp/image/SImage.h"
#include "orvcore/error/SException.h"
#include "orvcore/image/SBitmap.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/menu/SMenu.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/widget/SWidgetStyleHolder.h"
#include "orvgui/xml/AccessWidgetFieldPath.h"
#include "orvgui/xml/SWidgetBuilder.h"
#include "orvgui/xml/SWidgetRef.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TestFiles.h"

#include <gmock/gmock.h>

#include <fstream>
#include <string>
#include <vector>

using namespace Orv;
using testing::HasSubstr;
using testing::Not;
using TestSupport::CapturedLog;

namespace XmlTest {

// Registered by ORV_REFLECT_ENUM below under the names "Quiet", "Loud" and "Leaf". An attribute
// such as mode="Loud" selects the matching value. A name with no entry, such as "Nope", leaves the
// field at its default Quiet.
enum class EXmlMode : int8_t { Quiet = 0, Loud = 1, Leaf = 2 };

// A label with fields of every kind the attributes write, and the slots its children arrived with.
class XmlLabel : public GuiTest::StyledWidget<SWidget_Style> {
    // Together with ORV_REFLECT_CLASS and ORV_REFLECT_FIELDS below, this registers the class under
    // its own name, which is how an element named <XmlLabel> finds it.
    ORV_REFLECT_BODY(XmlLabel);

public:
    // Filled either from the element's text, as in <XmlLabel>Hello</XmlLabel>, or from a text
    // attribute.
    U8String m_text;
    int32_t m_count = 0;
    // The tests write -5000000000 here, a value that needs the full 64 bits.
    int64_t m_big = 0;
    // Receives 65535 in the tests, the largest value the type holds.
    uint16_t m_small = 0;
    double m_ratio = 0.0;
    bool m_flag = false;
    EXmlMode m_mode = EXmlMode::Quiet;
    // "@Text" stores a reference to the chart's entry, while a literal such as rgba8(255,0,0,255)
    // stores a plain colour.
    SColorF m_tint;
    // list="1" leaves this array empty; the attribute does not fail the build.
    SArray<int32_t> m_list;
    // Loaded by the file path given in the image attribute; the label never deletes it.
    SImage* m_image = nullptr; // the resource manager's
};

// A panel that records the slots of its children and owns a caption reached as "caption_Style".
class XmlPanel : public GuiTest::StyledWidget<SWidget_Style> {
    ORV_REFLECT_BODY(XmlPanel);

public:
    // The caption is created in onConstruct and is never a child widget, so only this destructor
    // releases it.
    ~XmlPanel() override { delete m_caption; }

    // Registered as "caption": the path "caption.count" walks through this pointer, and a
    // <caption_Style> element styles the object it points to.
    XmlLabel* m_caption = nullptr;
    // The slot of each child, in document order, as handed to onConstruct_SetupChildren.
    std::vector<uint16_t> m_slots;
    // Whether each child was already constructed when setup ran; the tests expect false for every
    // child.
    std::vector<bool> m_childrenConstructedAtSetup;

private:
    // The caption is created and constructed here, so it already exists when caption_Style
    // elements and "caption." paths are applied to it.
    void onConstruct(SAbstractConstructArgs* args) override {
        StyledWidget::onConstruct(args);
        m_caption = new XmlLabel();
        GuiTest::Construct(m_caption);
    }
    // Records the slot and construction state of every child, then passes the same list on to the
    // base class.
    void onConstruct_SetupChildren(SArray<SConstructProxyWidget>& children) override {
        for (const SConstructProxyWidget& child : children) {
            m_slots.push_back(child.slot);
            m_childrenConstructedAtSetup.push_back(child.widget->isConstructed());
        }
        StyledWidget::onConstruct_SetupChildren(children);
    }
};

// Takes its child elements itself.
class XmlOwnChildren : public GuiTest::StyledWidget<SWidget_Style> {
    ORV_REFLECT_BODY(XmlOwnChildren);

private:
    // Returning true here means the builder attaches none of the child elements. Two <XmlLabel>
    // children therefore leave the widget with an empty child list, and it is still constructed.
    bool onProcessXMLChildren(tinyxml2::XMLElement*) override { return true; }
};

// Registered, but no widget.
class XmlRecord : public SDynamicObject {
    // A reflected object that is not a widget. As the root it makes the builder return null
    // without a failure; as a child it is logged as "is not a widget" and skipped. As a virtual
    // record it has no type enum.
    ORV_REFLECT_BODY(XmlRecord);
};

// A record with a type and no children.
class XmlLeaf : public SDynamicObject {
    ORV_REFLECT_BODY(XmlLeaf);

public:
    // Registered as "type", which is the type enum a virtual record needs. XmlLeaf has no children
    // field, so a nested <Leaf> stops the build.
    EXmlMode m_type = EXmlMode::Quiet;
};

// A menu bar: its child elements are menus (or, in the classes below, records of another field).
class XmlMenuBar : public GuiTest::StyledWidget<SWidget_Style> {
    ORV_REFLECT_BODY(XmlMenuBar);

public:
    // The default virtual field: each <Menu> child element becomes an SMenu record here.
    SArray<SMenu> m_menus;
    SArray<int32_t> m_numbers;
    SArray<XmlRecord> m_records;
    SArray<XmlLeaf> m_leaves;
    bool m_flag = false;
    // The field name that isEnableXMLVirtualElement reports. The XML_BAR subclasses replace it in
    // their constructors.
    const char* m_field = "menus";
    // Counts calls of onXMLVirtualElementBuilded. The tests expect 1 after a complete build and 0
    // after any fault.
    int m_built = 0;

private:
    // Child elements then become records of the named field instead of child widgets, which is why
    // the bars in the tests keep empty child lists.
    XMLVirtualElement isEnableXMLVirtualElement() override { return {m_field, true}; }
    void onXMLVirtualElementBuilded() override { ++m_built; }
};

// Defines a subclass whose constructor only points m_field at another field, registered below with
// XmlMenuBar as its base, so each fault case reaches one kind of field. For example, XmlBarFlag
// names the bool m_flag, which the builder rejects with "VirtualElement field Need to be an
// array!". XmlBarNothing names "nothing", which matches no registered field.
#define XML_BAR(Name, field)                                                                                           \
    class Name : public XmlMenuBar {                                                                                   \
        ORV_REFLECT_BODY(Name);                                                                                        \
                                                                                                                       \
    public:                                                                                                            \
        Name() { m_field = field; }                                                                                    \
    };
XML_BAR(XmlBarNothing, "nothing")
XML_BAR(XmlBarFlag, "flag")
XML_BAR(XmlBarNumbers, "numbers")
XML_BAR(XmlBarRecords, "records")
XML_BAR(XmlBarLeaves, "leaves")

ORV_REFLECT_CLASS(XmlLabel, Orv::SWidget)
ORV_REFLECT_FIELDS(XmlLabel) {
    // The quoted name is what attributes and field paths use: count="123456" writes m_count.
    ORV_FIELD(m_text, 0, nullptr, "text");
    ORV_FIELD(m_count, 0, nullptr, "count");
    ORV_FIELD(m_big, 0, nullptr, "big");
    ORV_FIELD(m_small, 0, nullptr, "small");
    ORV_FIELD(m_ratio, 0, nullptr, "ratio");
    ORV_FIELD(m_flag, 0, nullptr, "flag");
    ORV_FIELD(m_mode, 0, nullptr, "mode");
    ORV_FIELD(m_tint, 0, nullptr, "tint");
    ORV_FIELD(m_list, 0, nullptr, "list");
    ORV_FIELD(m_image, 0, nullptr, "image");
}
ORV_REFLECT_CLASS(XmlPanel, Orv::SWidget)
ORV_REFLECT_FIELDS(XmlPanel) {
    ORV_FIELD(m_caption, 4, nullptr, "caption");
}
ORV_REFLECT_CLASS(XmlOwnChildren, Orv::SWidget)
ORV_REFLECT_FIELDS(XmlOwnChildren) {}
ORV_REFLECT_CLASS(XmlMenuBar, Orv::SWidget)
ORV_REFLECT_FIELDS(XmlMenuBar) {
    ORV_FIELD(m_menus, 0, nullptr, "menus");
    ORV_FIELD(m_numbers, 0, nullptr, "numbers");
    ORV_FIELD(m_records, 0, nullptr, "records");
    ORV_FIELD(m_leaves, 0, nullptr, "leaves");
    ORV_FIELD(m_flag, 0, nullptr, "flag");
}
ORV_REFLECT_CLASS(XmlRecord, Orv::SDynamicObject)
ORV_REFLECT_FIELDS(XmlRecord) {}
ORV_REFLECT_CLASS(XmlLeaf, Orv::SDynamicObject)
ORV_REFLECT_FIELDS(XmlLeaf) {
    // Registers the field through field() rather than ORV_FIELD; the name "type" is what the
    // virtual element builder looks for.
    field(&XmlLeaf::m_type, "type");
}
ORV_REFLECT_CLASS(XmlBarNothing, XmlMenuBar)
ORV_REFLECT_FIELDS(XmlBarNothing) {}
ORV_REFLECT_CLASS(XmlBarFlag, XmlMenuBar)
ORV_REFLECT_FIELDS(XmlBarFlag) {}
ORV_REFLECT_CLASS(XmlBarNumbers, XmlMenuBar)
ORV_REFLECT_FIELDS(XmlBarNumbers) {}
ORV_REFLECT_CLASS(XmlBarRecords, XmlMenuBar)
ORV_REFLECT_FIELDS(XmlBarRecords) {}
ORV_REFLECT_CLASS(XmlBarLeaves, XmlMenuBar)
ORV_REFLECT_FIELDS(XmlBarLeaves) {}
ORV_REFLECT_ENUM(EXmlMode, {EXmlMode::Quiet, "Quiet"}, {EXmlMode::Loud, "Loud"}, {EXmlMode::Leaf, "Leaf"});

} // namespace XmlTest

namespace {

using XmlTest::XmlLabel;
using XmlTest::XmlMenuBar;
using XmlTest::XmlOwnChildren;
using XmlTest::XmlPanel;

// Every root built in a test is destroyed in TearDown, before the environment itself is torn down.
class WidgetXml : public GuiTest::GuiEnvironment {
protected:
    // Roots that a test deletes on its own must be removed from m_roots first, or this loop would
    // reach a deleted widget.
    void TearDown() override {
        for (SWidget* root : m_roots) {
            root->destroyAll(true);
        }
        GuiEnvironment::TearDown();
    }

    // Builds and keeps the root for deletion at the end of the test.
    template <typename W = SWidget> W* build(const char* text, SException* exception = nullptr) {
        SWidget* root = SWidgetBuilder::Parse(U8String(text), exception);
        if (root != nullptr) {
            m_roots.push_back(root);
        }
        return dynamic_cast<W*>(root);
    }

    std::vector<SWidget*> m_roots;
};

float Width(SWidget* widget) {
    return widget->getStyle()->getWidth();
}

// Casts to SWidget_Style, the style type of every widget and state these tests measure.
float Opacity(SStyle* style) {
    return dynamic_cast<SWidget_Style*>(style)->getOpacity();
}

} // namespace

// Each case runs twice. With an exception object, the exact message is stored and not logged.
// Without one, the message reaches the log together with "Error".
TEST_F(WidgetXml, FailuresThatStopTheBuildAreReported) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "SWidgetBuilder: xml parse failed! XML_ERROR_EMPTY_DOCUMENT"},
        {"<XmlPanel><XmlLabel></XmlPanel>", "SWidgetBuilder: xml parse failed! XML_ERROR_MISMATCHED_ELEMENT"},
        {"<XmlPanel", "SWidgetBuilder: xml parse failed! XML_ERROR_PARSING_ELEMENT"},
        {"<NoSuchWidget/>", "SWidgetBuilder: widget class: \"NoSuchWidget\" not found!"},
        {"<Style opacity=\"0.5\"/>", "SWidgetBuilder: The root node cannot be style!"},
        {"<caption_Style/>", "SWidgetBuilder: The root node cannot be style!"},
    };
    for (const auto& c : cases) {
        SException exception;
        const std::string quiet = CapturedLog([&] { EXPECT_EQ(build(c.text, &exception), nullptr) << c.text; });
        EXPECT_THAT(quiet, Not(HasSubstr(c.message))) << "stored, not logged";
        EXPECT_FALSE(exception.success()) << c.text;
        ASSERT_NE(exception.message(), nullptr);
        EXPECT_STREQ(exception.message(), c.message);

        const std::string log = CapturedLog([&] { EXPECT_EQ(build(c.text), nullptr); });
        EXPECT_THAT(log, HasSubstr(c.message));
        EXPECT_THAT(log, HasSubstr("Error"));
    }

    // Roots that make no widget give null without a stopping failure.
    SException exception;
    // A registered class that is not a widget, and a State element as the root, both return null
    // but leave the exception at success.
    EXPECT_EQ(build("<XmlRecord/>", &exception), nullptr);
    EXPECT_EQ(build("<State name=\"hover\"><XmlLabel/></State>", &exception), nullptr);
    EXPECT_TRUE(exception.success());
}

TEST_F(WidgetXml, WidgetElementsBuildATreeInDocumentOrder) {
    XmlPanel* panel = nullptr;
    const std::string log = CapturedLog([&] {
        // Traced: "Missing" is logged and dropped with everything under it, including "lost".
        // XmlRecord is logged as not a widget. That leaves three children: one, two and three.
        panel = build<XmlPanel>("<XmlPanel id=\"root\" class=\"main wide\">"
                                "<XmlLabel id=\"one\" slot=\"70001\" class=\"first\">Hello</XmlLabel>"
                                "<Missing><XmlLabel id=\"lost\"/></Missing>"
                                "<XmlRecord/>"
                                "<XmlLabel id=\"two\"/>"
                                "<XmlPanel id=\"three\" slot=\"2\"><XmlLabel id=\"four\"/></XmlPanel>"
                                "</XmlPanel>");
    });
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->getIDName().data(), "root");
    ASSERT_EQ(panel->getStyleClasses().size(), 2);
    EXPECT_STREQ(panel->getStyleClasses()[1].data(), "wide");
    EXPECT_TRUE(panel->isConstructed());
    EXPECT_EQ(panel->getParent(), nullptr);

    // Only the three widget elements named above survive, in document order.
    ASSERT_EQ(panel->getChildren().size(), 3);
    const char* ids[] = {"one", "two", "three"};
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_STREQ(panel->getChild(i)->getIDName().data(), ids[i]);
        EXPECT_TRUE(panel->getChild(i)->isConstructed());
    }
    // 70001 keeps its low 16 bits; children are set up before their own children are.
    EXPECT_EQ(panel->m_slots, (std::vector<uint16_t>{70001 & 0xFFFF, 0, 2}));
    EXPECT_EQ(panel->m_childrenConstructedAtSetup, (std::vector<bool>{false, false, false}));
    auto* label = dynamic_cast<XmlLabel*>(panel->getChild(0));
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->m_text.data(), "Hello");
    EXPECT_STREQ(label->getStyleClasses()[0].data(), "first");
    ASSERT_EQ(panel->getChild(2)->getChildren().size(), 1);
    EXPECT_STREQ(panel->getChild(2)->getChild(0)->getIDName().data(), "four");
    // Dropping the unknown element removed its subtree as well, so "lost" is nowhere in the tree.
    EXPECT_EQ(panel->getWidgetByID(U8String("lost")), nullptr);

    EXPECT_THAT(log, HasSubstr("SWidgetBuilder: widget class: \"Missing\" not found!"));
    EXPECT_THAT(log, HasSubstr("SWidgetBuilder: class: \"XmlRecord\" is not a widget!"));
}

TEST_F(WidgetXml, StyleAttributesAreMarkedAndModifiedOnesStay) {
    // "width" names the style's width; "&" marks it modified, so the second spelling of the same
    // property is not written. Unmarked values may be written again.
    auto* panel = build<XmlPanel>("<XmlPanel width=\"&amp;100\" m_Width=\"50\" opacity=\"0.5\" m_Opacity=\"0.25\"/>");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Width(panel), 100.0f);
    EXPECT_TRUE(panel->getStyleRaw()->isPropertyModified("width", true).modified);
    EXPECT_EQ(Opacity(panel->getStyleRaw()), 0.25f);
    const SStyle::ModifiedInfoReply opacity = panel->getStyleRaw()->isPropertyModified("opacity", true);
    EXPECT_TRUE(opacity.found);
    // The opacity property is found, yet it is neither modified nor pinned, because no "&"
    // preceded either of its values.
    EXPECT_FALSE(opacity.modified || opacity.pinned);
}

TEST_F(WidgetXml, AttributesAreConvertedByFieldType) {
    GuiTest::Chart();
    // "unknown" names no field and is skipped, while the build still succeeds. "id" is a reserved
    // attribute.
    auto* label = build<XmlLabel>("<XmlLabel count=\"123456\" big=\"-5000000000\" small=\"65535\" ratio=\"0.125\" "
                                  "flag=\"true\" mode=\"Loud\" tint=\"@Text\" list=\"1\" unknown=\"1\" "
                                  "text=\"from attribute\" id=\"x\"/>");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->m_count, 123456);
    EXPECT_EQ(label->m_big, -5000000000LL);
    EXPECT_EQ(label->m_small, 65535);
    EXPECT_EQ(label->m_ratio, 0.125);
    EXPECT_TRUE(label->m_flag);
    EXPECT_EQ(label->m_mode, XmlTest::EXmlMode::Loud);
    EXPECT_STREQ(label->m_text.data(), "from attribute");
    // A chart reference follows later changes of the chart's entry.
    EXPECT_EQ(label->m_tint, GuiTest::Chart().getColorRefFromName("Text"));
    EXPECT_TRUE(SColorChart::IsReference(label->m_tint));
    EXPECT_TRUE(label->m_list.empty());

    // Shows the fallbacks: a literal colour gives no chart reference, "Nope" leaves the default
    // Quiet, and flag="yes" leaves false.
    auto* plain = build<XmlLabel>("<XmlLabel tint=\"rgba8(255,0,0,255)\" mode=\"Nope\" flag=\"yes\"/>");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(SColorChart::IsReference(plain->m_tint));
    SColorF red;
    ASSERT_TRUE(red.fromString(U8String("rgba8(255,0,0,255)")));
    EXPECT_EQ(plain->m_tint, red);
    EXPECT_EQ(plain->m_mode, XmlTest::EXmlMode::Quiet);
    EXPECT_FALSE(plain->m_flag);
}

// Texts and attribute values reach the widgets as well-formed UTF-8, whatever bytes or character references
// the file holds.
TEST_F(WidgetXml, IllFormedTextIsReadAsValidUtf8) {
    const std::string fffd3 = "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD";
    struct Case {
        const char* name;
        const char* xml;
        std::string text;
    };
    const Case cases[] = {
        {"encoded surrogate in an attribute", "<XmlLabel text=\"a\xED\xA0\x80z\"/>", "a" + fffd3 + "z"},
        {"encoded surrogate in the element text", "<XmlLabel>a\xED\xBF\xBFz</XmlLabel>", "a" + fffd3 + "z"},
        {"surrogate character reference", "<XmlLabel text=\"a&#xDC00;z\"/>", "a" + fffd3 + "z"},
        {"overlong form", "<XmlLabel text=\"\xC0\xAF\"/>", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"well-formed text stays", "<XmlLabel text=\"\xE4\xB8\xAD\xF0\x9F\x98\x80\"/>", "\xE4\xB8\xAD\xF0\x9F\x98\x80"},
    };
    // Each case builds its own root; TearDown destroys all of them.
    for (const Case& c : cases) {
        auto* label = build<XmlLabel>(c.xml);
        ASSERT_NE(label, nullptr) << c.name;
        EXPECT_EQ(std::string(label->m_text.data()), c.text) << c.name;
    }
}

TEST_F(WidgetXml, ResourcePointersAreLoadedByName) {
    // The application (made here with the headless renderer) owns the resource manager.
    TestSupport::HeadlessGL gl;
    ASSERT_TRUE(gl.ok()) << gl.log();
    TestSupport::TempDir folder;
    const std::string path = folder.file("dot.png");
    const unsigned char white[4] = {255, 255, 255, 255};
    // Writes a 1 x 1 white PNG into the temporary folder. The image attribute below carries its
    // path, so the loaded SImage reports a width of 1.
    ASSERT_TRUE(SBitmap(white, 1, 1).writeToFile(U8String(path.c_str())));
    const std::string text = "<XmlLabel image=\"" + path + "\"/>";
    auto* label = build<XmlLabel>(text.c_str());
    ASSERT_NE(label, nullptr);
    ASSERT_NE(label->m_image, nullptr);
    EXPECT_EQ(label->m_image->getClass(), SImage::StaticClass());
    EXPECT_EQ(label->m_image->getWidth(), 1u);
}

TEST_F(WidgetXml, FieldPathsWalkStylesWidgetsAndPointers) {
    auto* panel = build<XmlPanel>("<XmlPanel/>");
    ASSERT_NE(panel, nullptr);
    SStyle* style = nullptr;
    U8String property;
    // Style fields win; blanks are ignored; a pointer field leads on to its object, and the first style
    // met is the panel's own.
    SWidgetFieldPathResult result = AccessWidgetFieldPath(panel, " wid\tth ", &style, &property);
    // The address points into the panel's style object, not into the widget itself.
    EXPECT_EQ(result.address, result.field->getAddr(panel->getStyleRaw()));
    EXPECT_STREQ(result.field->getName(), "m_Width");
    EXPECT_EQ(style, panel->getStyleRaw());
    EXPECT_STREQ(property.data(), "m_Width");

    // Reset so the next check shows that "caption.count" meets no style and leaves this null.
    style = nullptr;
    result = AccessWidgetFieldPath(panel, "caption.count", &style, &property);
    EXPECT_EQ(result.address, &panel->m_caption->m_count);
    EXPECT_EQ(style, nullptr);
    // The first style met on this path is the caption's own style, not the panel's.
    result = AccessWidgetFieldPath(panel, "caption.opacity", &style, &property);
    EXPECT_EQ(style, panel->m_caption->getStyleRaw());

    // A plain field ends the walk; unknown segments and segments over 1023 characters resolve nothing.
    result = AccessWidgetFieldPath(panel, "opacity.anything", nullptr, nullptr);
    EXPECT_NE(result.field, nullptr);
    EXPECT_EQ(AccessWidgetFieldPath(panel, "nothing", nullptr, nullptr).address, nullptr);
    EXPECT_EQ(AccessWidgetFieldPath(panel, "caption.nothing", nullptr, nullptr).address, nullptr);
    // One segment of 1024 characters is one more than the limit, so nothing resolves.
    EXPECT_EQ(AccessWidgetFieldPath(panel, (std::string(1024, 'a')).c_str(), nullptr, nullptr).address, nullptr);
    EXPECT_EQ(AccessWidgetFieldPath(nullptr, "width", nullptr, nullptr).address, nullptr);
    // A text is written whole: no path reaches its storage.
    EXPECT_EQ(AccessWidgetFieldPath(panel, "caption.text.m_size", nullptr, nullptr).address, nullptr);
    EXPECT_NE(AccessWidgetFieldPath(panel, "caption.text", nullptr, nullptr).address, nullptr);
    // A colour, unlike a text, can be walked into: ".r" reaches one of its components.
    EXPECT_NE(AccessWidgetFieldPath(panel, "caption.tint.r", nullptr, nullptr).address, nullptr);
}

TEST_F(WidgetXml, StateAndStyleElementsConfigureTheirWidget) {
    XmlPanel* panel = nullptr;
    const std::string log = CapturedLog([&] {
        // Traced: "hover" has name first and is made. "pressed" puts opacity first and is rejected
        // with a logged message. The Style element sets the width to 40 and keeps its text as a
        // style sheet. caption_Style applies to m_caption.
        panel = build<XmlPanel>("<XmlPanel>"
                                "<State name=\"hover\" opacity=\"0.5\"/>"
                                "<State opacity=\"0.1\" name=\"pressed\"/>"
                                "<State/>"
                                "<Style width=\"40\">XmlLabel { opacity: 0.75; }</Style>"
                                "<caption_Style opacity=\"0.3\"/>"
                                "<State name=\"hover\"><XmlLabel id=\"orphan\"/></State>"
                                "</XmlPanel>");
    });
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isStateExist(U8String("hover")));
    EXPECT_EQ(Opacity(panel->getStateRaw(U8String("hover"))), 0.5f);
    EXPECT_FALSE(panel->isStateExist(U8String("pressed")));
    EXPECT_THAT(log, HasSubstr("SWidgetBuilder: The <State> first attribute must be name!"));

    EXPECT_EQ(Width(panel), 40.0f);
    EXPECT_NE(panel->getStyleSheetObject(), nullptr);
    EXPECT_EQ(Opacity(panel->m_caption->getStyleRaw()), 0.3f);
    // A widget element below a State element joins no tree (and is not leaked).
    EXPECT_TRUE(panel->getChildren().empty());
}

TEST_F(WidgetXml, AWidgetMayTakeItsChildrenItself) {
    // Both label elements go to onProcessXMLChildren and none is attached.
    auto* own = build<XmlOwnChildren>("<XmlOwnChildren><XmlLabel/><XmlLabel/></XmlOwnChildren>");
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->getChildren().empty());
    EXPECT_TRUE(own->isConstructed());
}

TEST_F(WidgetXml, VirtualElementsBecomeRecords) {
    XmlMenuBar* bar = nullptr;
    const std::string log = CapturedLog([&] {
        // Traced: each Menu, and even Bogus, becomes a record; Bogus keeps its default type and
        // logs that its type field does not exist. Nested Button elements become the menu's
        // children. The builder calls onXMLVirtualElementBuilded once.
        bar = build<XmlMenuBar>("<XmlMenuBar>"
                                "<Menu name=\"File\" width=\"200\" auto-close=\"false\">"
                                "<Button name=\"Open\" id=\"open\" disable=\"true\"/>"
                                "<DividingLine/>"
                                "<Button name=\"Recent\"><Button name=\"a.mid\" icon-color=\"@Text\"/></Button>"
                                "</Menu>"
                                "<Menu name=\"Edit\"/>"
                                "<Bogus name=\"Odd\"/>"
                                "</XmlMenuBar>");
    });
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->m_built, 1);
    EXPECT_TRUE(bar->getChildren().empty());
    ASSERT_EQ(bar->m_menus.size(), 3);
    const SMenu& file = bar->m_menus[0];
    EXPECT_STREQ(file.m_Name.data(), "File");
    EXPECT_EQ(file.m_Width, 200.0f);
    EXPECT_FALSE(file.m_AutoClose);
    ASSERT_EQ(file.m_Children.size(), 3);
    EXPECT_STREQ(file.m_Children[0].m_ID.data(), "open");
    EXPECT_TRUE(file.m_Children[0].m_Disable);
    // The element name <DividingLine> is read as the record's type.
    EXPECT_EQ(file.m_Children[1].m_Type, EMenuElementType::DividingLine);
    ASSERT_EQ(file.m_Children[2].m_Children.size(), 1);
    EXPECT_STREQ(file.m_Children[2].m_Children[0].m_Name.data(), "a.mid");
    EXPECT_EQ(file.m_Children[2].m_Children[0].m_IconColor, GuiTest::Chart().getColorRefFromName("Text"));
    EXPECT_STREQ(bar->m_menus[1].m_Name.data(), "Edit");
    // An element name that is no type keeps its record with the type it was made with.
    EXPECT_STREQ(bar->m_menus[2].m_Name.data(), "Odd");
    EXPECT_THAT(log, HasSubstr("VirtualElement type field does not exist!"));
}

TEST_F(WidgetXml, VirtualElementFaultsStopTheRest) {
    struct Case {
        const char* text;
        const char* message; // null: nothing is logged
        int built;           // calls of onXMLVirtualElementBuilded
    } const cases[] = {
        {"<XmlBarNothing><Menu/></XmlBarNothing>", nullptr, 0},
        {"<XmlBarFlag><Menu/></XmlBarFlag>", "VirtualElement field Need to be an array!", 0},
        {"<XmlBarNumbers><Menu/></XmlBarNumbers>", "VirtualElement array type is not register!", 0},
        {"<XmlBarRecords><Record/></XmlBarRecords>", "VirtualElement need a type enum!", 0},
        {"<XmlBarLeaves><Leaf/><Leaf><Leaf/></Leaf><Leaf/></XmlBarLeaves>",
         "VirtualElement tree structure requires chlidren field!", 0},
        {"<XmlBarLeaves><Leaf/><Leaf/></XmlBarLeaves>", nullptr, 1},
    };
    for (const Case& c : cases) {
        XmlMenuBar* bar = nullptr;
        const std::string log = CapturedLog([&] { bar = build<XmlMenuBar>(c.text); });
        ASSERT_NE(bar, nullptr) << c.text;
        EXPECT_EQ(bar->m_built, c.built) << c.text;
        if (c.message != nullptr) {
            EXPECT_THAT(log, HasSubstr(c.message));
        } else {
            EXPECT_THAT(log, Not(HasSubstr("VirtualElement")));
        }
        // No case reaches m_menus, because each bar names a different field.
        EXPECT_TRUE(bar->m_menus.empty());
    }
    // The records made before a fault stay.
    auto* leaves = build<XmlMenuBar>("<XmlBarLeaves><Leaf/><Leaf><Leaf/></Leaf><Leaf/></XmlBarLeaves>");
    ASSERT_NE(leaves, nullptr);
    EXPECT_EQ(leaves->m_leaves.size(), 2);
}

TEST_F(WidgetXml, BuildsFromStreamsAndFiles) {
    TestSupport::TempDir folder;
    const std::string path = folder.file("tree.xml");
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Create reads it.
    std::ofstream(path) << "<XmlPanel><XmlLabel id=\"a\"/></XmlPanel>";
    SWidget* root = SWidgetBuilder::Create(U8String(path.c_str()), nullptr);
    ASSERT_NE(root, nullptr);
    // Create does not go through build, so the root is added here to be destroyed in TearDown.
    m_roots.push_back(root);
    EXPECT_EQ(root->getChildren().size(), 1);

    SException exception;
    // A file that does not exist reports the same message as an empty document.
    EXPECT_EQ(SWidgetBuilder::Create(U8String(folder.file("missing.xml").c_str()), &exception), nullptr);
    EXPECT_STREQ(exception.message(), "SWidgetBuilder: xml parse failed! XML_ERROR_EMPTY_DOCUMENT");
    EXPECT_EQ(SWidgetBuilder::Create(static_cast<SReadStream*>(nullptr), &exception), nullptr);
}

TEST_F(WidgetXml, ReferencesReadNullOnceTheWidgetIsDeleted) {
    SWidget* widget = build("<XmlLabel/>");
    ASSERT_NE(widget, nullptr);
    // This test deletes the widget itself, so TearDown must not destroy it again.
    m_roots.clear();
    SWidgetRef<XmlLabel> typed(dynamic_cast<XmlLabel*>(widget));
    SWidgetRefBase second(widget);
    SWidgetRefBase copy(second);
    { SWidgetRefBase shortLived(widget); }
    second = widget; // the same widget: nothing changes
    EXPECT_EQ(typed->m_count, 0);

    widget->destroy();
    // Destroyed during this frame, deleted at its end.
    EXPECT_EQ(second.get(), widget);
    // Deletes the widgets destroyed during this frame; after it, every reference to the deleted
    // widget reads null.
    application().cleanDeprecatedWidgets();
    EXPECT_EQ(typed.get(), nullptr);
    EXPECT_EQ(second.get(), nullptr);
    EXPECT_EQ(copy.get(), nullptr);
    // Converted to bool, an emptied reference reads false.
    EXPECT_FALSE(second);

    // Moving a reference to another widget leaves the first one's list.
    SWidget* a = build("<XmlLabel/>");
    SWidget* b = build("<XmlLabel/>");
    SWidgetRefBase moving(a);
    moving = b;
    moving = nullptr;
    EXPECT_EQ(moving.get(), nullptr);
}
