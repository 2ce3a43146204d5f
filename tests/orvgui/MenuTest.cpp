// Menu descriptions: defaults, builders, value copies of element trees with their callbacks, badges,
// queries and the reflected records.

#include "tests/orvgui/GuiTestEnvironment.h"

#include "orvcore/reflect/EFieldType.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/reflect/SField.h"
#include "orvgui/menu/SMenu.h"
#include "orvgui/style/SColorChart.h"

#include <memory>
#include <string>
#include <vector>

using namespace Orv;

namespace {

// Tests the menu description records without opening any window, on the shared GUI test
// environment that also supplies the colour chart the defaults are compared against. Records are
// built with chained builders, copied, searched by id and class, and read or written through the
// reflection registry by field name. Tree supplies a nested element tree with click callbacks, so
// the copy and search tests start from the same shape. Searches run over the live children, so
// each returned pointer addresses an element inside the menu it was asked of.
class MenuTest : public GuiTest::GuiEnvironment {};

// Builds Export holding MIDI (id midi, classes file and recent), a dividing line, and Audio (class
// file) holding WAV (id wav). Each callback captures the `clicks` pointer, so the vector must
// outlive every copy whose callbacks are run.
SMenuElement Tree(std::vector<std::string>* clicks) {
    auto record = [clicks](SMenuElement* element) { clicks->push_back(element->m_Name.data()); };
    return SMenu::Button("Export")
        .ID("export")
        .Append(SMenu::Button("MIDI").ID("midi").Class("file recent").Bind_Click(record))
        .Append(SMenu::DividingLine())
        .Append(SMenu::Button("Audio").Class("file").Append(SMenu::Button("WAV").ID("wav").Bind_Click(record)));
}

} // namespace

TEST_F(MenuTest, NewRecordsHoldTheDefaults) {
    SMenu file(U8String("File"));
    EXPECT_STREQ(file.m_Name.data(), "File");
    EXPECT_EQ(file.m_Width, 120.0f);
    EXPECT_EQ(file.m_ElementHeight, 18.0f);
    EXPECT_TRUE(file.m_AutoClose);
    EXPECT_FALSE(file.m_HasIcon);
    EXPECT_FALSE(file.m_TopPopup);
    EXPECT_EQ(file.m_Type, EMenuType::Menu);
    EXPECT_TRUE(file.m_Children.empty());
    EXPECT_TRUE(file.m_ID.empty());
    EXPECT_TRUE(file.m_OnClose.isEmpty());
    // A default-constructed menu is named "Menu", unlike the empty name of a default element.
    EXPECT_STREQ(SMenu().m_Name.data(), "Menu");

    const SMenuElement line = SMenu::DividingLine();
    EXPECT_EQ(line.m_Type, EMenuElementType::DividingLine);
    EXPECT_TRUE(line.m_Name.empty());
    const SMenuElement button = SMenu::Button("Open");
    EXPECT_EQ(button.m_Type, EMenuElementType::Button);
    EXPECT_STREQ(button.m_Name.data(), "Open");
    EXPECT_TRUE(button.m_Children.empty());
    EXPECT_EQ(button.m_SvgIcon, nullptr);
    EXPECT_FALSE(button.m_Disable || button.m_Badge);
    EXPECT_EQ(button.m_NextLevelWidth, 0.0f);
    // The icon colour is the chart's reference, so a later change of the chart recolours the menu.
    EXPECT_EQ(button.m_IconColor, GuiTest::Chart().m_Icon);
    EXPECT_TRUE(SColorChart::IsReference(button.m_IconColor));
}

TEST_F(MenuTest, BuildersSetTheirMemberAndChain) {
    int closed = 0;
    SClass* windowClass = SMenu::StaticClass();
    SMenu menu = SMenu(U8String("Edit"))
                     .AutoClose(false)
                     .BindClose([&closed] { ++closed; })
                     .ElementHeight(24)
                     .HasIcon(true)
                     .ID("edit")
                     .MenuWindowClass(windowClass)
                     .TopPopup(0.5f)
                     .Width(200);
    EXPECT_FALSE(menu.m_AutoClose);
    EXPECT_EQ(menu.m_ElementHeight, 24.0f);
    EXPECT_TRUE(menu.m_HasIcon);
    EXPECT_STREQ(menu.m_ID.data(), "edit");
    EXPECT_EQ(menu.m_MenuWindowClass, windowClass);
    EXPECT_TRUE(menu.m_TopPopup);
    EXPECT_EQ(menu.m_Width, 200.0f);
    menu.m_OnClose();
    EXPECT_EQ(closed, 1);
    // TopPopup takes a float and turns the flag on for a nonzero value: 0.5 above set it, 0.0 here
    // clears it.
    menu.TopPopup(0.0f);
    EXPECT_FALSE(menu.m_TopPopup);

    const SColorF red(1, 0, 0, 1);
    // Icon keeps the pointer as given; this test only compares it and never dereferences it.
    SSvgImage* icon = reinterpret_cast<SSvgImage*>(0x1000);
    SMenuElement element;
    element.Badge(true)
        .Class("a b")
        .Description("Ctrl+S")
        .Disable(true)
        .ID("save")
        .Icon(icon)
        .IconColor(red)
        .Name("Save")
        .NextLevelWidth(90);
    EXPECT_TRUE(element.m_Badge);
    EXPECT_STREQ(element.m_ClassName.data(), "a b");
    EXPECT_STREQ(element.m_Description.data(), "Ctrl+S");
    EXPECT_TRUE(element.m_Disable);
    EXPECT_STREQ(element.m_ID.data(), "save");
    EXPECT_EQ(element.m_SvgIcon, icon);
    EXPECT_EQ(element.m_IconColor, red);
    EXPECT_STREQ(element.m_Name.data(), "Save");
    EXPECT_EQ(element.m_NextLevelWidth, 90.0f);
}

// Append takes its element by value, so later edits to `local`, a new name and a new child, reach
// neither the menu nor `parent`.
TEST_F(MenuTest, AppendedElementsAreCopies) {
    SMenuElement local = SMenu::Button("Cut");
    SMenu menu;
    menu.Append(local);
    SMenuElement parent = SMenu::Button("Parent");
    parent.Append(local);
    local.Name("Paste").Append(SMenu::Button("Inner"));
    EXPECT_STREQ(menu.m_Children[0].m_Name.data(), "Cut");
    EXPECT_TRUE(menu.m_Children[0].m_Children.empty());
    EXPECT_STREQ(parent.m_Children[0].m_Name.data(), "Cut");
}

TEST_F(MenuTest, CopiesAreIndependentTreesWhoseCallbacksRun) {
    std::vector<std::string> clicks;
    auto original = std::make_unique<SMenu>(U8String("File"));
    original->Append(Tree(&clicks));
    SMenu copy(*original);
    SMenu assigned;
    assigned = *original;
    original.reset(); // the copies keep their own elements and callables

    for (SMenu* menu : {&copy, &assigned}) {
        ASSERT_EQ(menu->m_Children.size(), 1);
        SMenuElement& exportRow = menu->m_Children[0];
        ASSERT_EQ(exportRow.m_Children.size(), 3);
        EXPECT_EQ(exportRow.m_Children[1].m_Type, EMenuElementType::DividingLine);
        SMenuElement& wav = exportRow.m_Children[2].m_Children[0];
        wav.m_OnClick(&wav);
        exportRow.m_Children[0].m_OnClick(&exportRow.m_Children[0]);
    }
    // Each pass calls WAV, then MIDI, so two copies give WAV, MIDI, WAV, MIDI. These calls run
    // after the original is gone, so each copy holds its own callables.
    EXPECT_EQ(clicks, (std::vector<std::string>{"WAV", "MIDI", "WAV", "MIDI"}));

    // Renaming an element deep inside `copy` leaves `assigned` untouched, so assignment copies the
    // whole tree too.
    copy.m_Children[0].m_Children[2].m_Children[0].Name("FLAC");
    EXPECT_STREQ(assigned.m_Children[0].m_Children[2].m_Children[0].m_Name.data(), "WAV");
}

TEST_F(MenuTest, BadgeShowsOnEveryLevelAboveIt) {
    SMenuElement top = SMenu::Button("Top").Append(SMenu::Button("Middle").Append(SMenu::Button("Deep")));
    // hasBadge is true when the element or any descendant has m_Badge set, while m_Badge on the
    // levels in between stays false.
    EXPECT_FALSE(top.hasBadge());
    top.m_Children[0].m_Children[0].Badge(true);
    EXPECT_TRUE(top.hasBadge());
    EXPECT_TRUE(top.m_Children[0].hasBadge());
    EXPECT_FALSE(top.m_Children[0].m_Badge);
    EXPECT_TRUE(SMenu::Button("Self").Badge(true).hasBadge());
}

TEST_F(MenuTest, ElementsAreFoundByIdAndClass) {
    std::vector<std::string> clicks;
    SMenu menu;
    // Quit's class text has leading, trailing and doubled spaces, which must still give the names
    // recent and last.
    menu.Append(Tree(&clicks)).Append(SMenu::Button("Quit").Class(" recent  last "));
    ASSERT_NE(menu.getElementById("wav"), nullptr);
    EXPECT_STREQ(menu.getElementById("wav")->m_Name.data(), "WAV");
    // The id search hands back the address of the menu's own element, not a copy.
    EXPECT_EQ(menu.getElementById("export"), &menu.m_Children[0]);
    EXPECT_EQ(menu.getElementById("none"), nullptr);

    // The last top-level element comes first, and children are searched last child first.
    const SArray<SMenuElement*> files = menu.getElementsByClass("file");
    ASSERT_EQ(files.size(), 2);
    EXPECT_STREQ(files[0]->m_Name.data(), "Audio");
    EXPECT_STREQ(files[1]->m_Name.data(), "MIDI");
    const SArray<SMenuElement*> recent = menu.getElementsByClass("recent");
    // Walking Quit first, then Export's children from last to first (Audio, the line, MIDI), puts
    // Quit ahead of MIDI for "recent".
    ASSERT_EQ(recent.size(), 2);
    EXPECT_STREQ(recent[0]->m_Name.data(), "Quit");
    EXPECT_STREQ(recent[1]->m_Name.data(), "MIDI");
    // Names match whole, so "fil" is not a prefix match for "file".
    EXPECT_EQ(menu.getElementsByClass("fil").size(), 0);
}

TEST_F(MenuTest, SearchesWalkFromTheLastTopLevelElement) {
    // A, then B holding C; all three share an id and a class.
    SMenu menu;
    menu.Append(SMenu::Button("A").ID("same").Class("shared"))
        .Append(SMenu::Button("B").ID("other").Class("shared").Append(SMenu::Button("C").ID("same").Class("shared")));

    ASSERT_NE(menu.getElementById("same"), nullptr);
    // B is searched first and its id is "other", but its child C comes before A, so C is the
    // element returned.
    EXPECT_STREQ(menu.getElementById("same")->m_Name.data(), "C");

    const SArray<SMenuElement*> shared = menu.getElementsByClass("shared");
    ASSERT_EQ(shared.size(), 3);
    // The order B, C, A shows that an element comes before its own children, and the top-level
    // elements are taken from the last.
    EXPECT_STREQ(shared[0]->m_Name.data(), "B");
    EXPECT_STREQ(shared[1]->m_Name.data(), "C");
    EXPECT_STREQ(shared[2]->m_Name.data(), "A");

    // An element matches once however many of its names match; an empty id matches an empty search.
    SMenu twice;
    twice.Append(SMenu::Button("Both").Class("x x"));
    EXPECT_EQ(twice.getElementsByClass("x").size(), 1);
    EXPECT_STREQ(twice.getElementById("")->m_Name.data(), "Both");
}

TEST_F(MenuTest, ClassNamesSplitAtSpacesOnly) {
    struct Case {
        const char* text;
        std::vector<std::string> names;
    };
    // Only spaces separate names. Commas and tabs are dropped rather than splitting, so "one,two"
    // becomes onetwo, while hyphens and digits are kept.
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"  can_global   can_global_s  ", {"can_global", "can_global_s"}},
        {"one,two", {"onetwo"}},
        {"tab\tbed", {"tabbed"}},
        {",lead -dash", {"lead", "-dash"}},
        {"\xe4\xb8\xad\xe6\x96\x87 ok", {"ok"}},
        {"9lives x", {"9lives", "x"}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.text);
        // getClassesName splits m_ClassName each time it is called; the builder only stores the
        // text.
        const SArray<U8String> names = SMenu::Button("Row").Class(item.text).getClassesName();
        std::vector<std::string> got;
        for (const U8String& name : names) {
            got.push_back(name.data());
        }
        EXPECT_EQ(got, item.names);
    }
}

TEST_F(MenuTest, AClassNameStartingWithADigitIsLoggedAndStillMatches) {
    SMenu menu;
    menu.Append(SMenu::Button("Row").Class("a 7up"));
    testing::internal::CaptureStdout();
    // The warning is printed while this class search runs, so stdout is captured only around this
    // call.
    const SArray<SMenuElement*> found = menu.getElementsByClass("7up");
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(found.size(), 1);
    // The message quotes only the leading digit "7", not the whole name.
    EXPECT_NE(out.find("SMenuElement class name: \"7\" starts with a number!"), std::string::npos) << out;
    // A second search starting after the first occurrence finds nothing, so the warning is printed
    // exactly once.
    EXPECT_EQ(out.find("starts with a number", out.find("starts with a number") + 1), std::string::npos) << out;
}

TEST_F(MenuTest, RecordsAreReflected) {
    struct Record {
        SClass* record;
        const char* name;
        std::vector<std::string> fields;
    };
    // The fields are listed in declaration order: ten for SMenu and nine for SMenuElement. Members
    // such as m_Badge and m_NextLevelWidth are not among the reflected fields.
    const Record records[] = {
        {SMenu::StaticClass(),
         "SMenu",
         {"type", "name", "id", "top_popup", "has_icon", "element_height", "width", "auto_close", "children",
          "menu_window_class_escape_name"}},
        {SMenuElement::StaticClass(),
         "SMenuElement",
         {"type", "name", "id", "class_name", "description", "svg_icon", "icon_color", "disable", "children"}},
    };
    for (const Record& r : records) {
        EXPECT_STREQ(r.record->getName(), r.name);
        // Both records sit directly under SDynamicObject in the reflected hierarchy, and the
        // factory finds each one by its plain name.
        EXPECT_EQ(r.record->getParent(), SDynamicObject::StaticClass());
        EXPECT_EQ(SClassFactory::GetClass(r.name), r.record);
        const SArray<SField*>& fields = r.record->getDeclaredFields();
        SCOPED_TRACE(r.name);
        ASSERT_EQ(size_t(fields.size()), r.fields.size()) << r.name;
        for (size_t i = 0; i < r.fields.size(); ++i) {
            EXPECT_STREQ(fields[unsigned(i)]->getName(), r.fields[i].c_str()) << r.name;
        }
        SField* children = r.record->getField("children");
        ASSERT_NE(children, nullptr);
        EXPECT_EQ(children->type().type_id(), EFieldType::Array);
        // For both records, children is an array field whose item type is SMenuElement, so a
        // reader can recurse into submenus.
        EXPECT_STREQ(children->type().inside_type().type_name(), "SMenuElement");
        EXPECT_EQ(r.record->getField("type")->type().type_id(), EFieldType::Enum);
    }
    const struct {
        SClass* record;
        const char* alias;
        const char* name;
    } aliases[] = {
        {SMenu::StaticClass(), "auto-close", "auto_close"},
        {SMenu::StaticClass(), "menu-window-class", "menu_window_class_escape_name"},
        {SMenuElement::StaticClass(), "class-name", "class_name"},
        {SMenuElement::StaticClass(), "svg-icon", "svg_icon"},
        {SMenuElement::StaticClass(), "icon-color", "icon_color"},
    };
    // getField also accepts the hyphenated alias and resolves it to the underscored field of the
    // same record.
    for (const auto& a : aliases) {
        SField* field = a.record->getField(a.alias);
        ASSERT_NE(field, nullptr) << a.alias;
        EXPECT_STREQ(field->getName(), a.name);
    }
}

TEST_F(MenuTest, ReflectedAccessFillsARecordByName) {
    // The factory builds the record from its name alone; unique_ptr owns it, and dynamic_cast
    // confirms the instance really is an SMenu.
    std::unique_ptr<SDynamicObject> object(SClassFactory::GetClass("SMenu")->newInstance());
    auto* menu = dynamic_cast<SMenu*>(object.get());
    ASSERT_NE(menu, nullptr);
    EXPECT_STREQ(menu->m_Name.data(), "Menu");

    SField* width = SMenu::StaticClass()->getField("width");
    *static_cast<float*>(width->getAddr(menu)) = 64.0f;
    EXPECT_EQ(menu->m_Width, 64.0f);

    // The reflected append makes a default element, which the reader then fills.
    auto* children = static_cast<SAbstractArray*>(SMenu::StaticClass()->getField("children")->getAddr(menu));
    // appendDefault grows the real m_Children and returns the new element's address, which the
    // next checks confirm is the menu's first child.
    auto* element = static_cast<SMenuElement*>(children->appendDefault());
    ASSERT_EQ(menu->m_Children.size(), 1);
    EXPECT_EQ(element, &menu->m_Children[0]);
    EXPECT_TRUE(element->m_Name.empty());
    // Even a reflected default element takes its icon colour from the chart, the same as one made
    // by SMenu::Button.
    EXPECT_EQ(element->m_IconColor, GuiTest::Chart().m_Icon);
    SField* name = SMenuElement::StaticClass()->getField("name");
    static_cast<U8String*>(name->getAddr(element))->fromString("Open");
    EXPECT_STREQ(menu->m_Children[0].m_Name.data(), "Open");
}
