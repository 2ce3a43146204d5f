// The widget tree: creation by class name, construction, adding and removing children, ids and style
// classes, invalidation of the window's dirty bits, destruction with deferred or immediate deletion.

#include "tests/orvgui/GuiTestEnvironment.h"

#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/widget/SWidgetStyleHolder.h"
#include "tests/support/TestFiles.h"

#include <gmock/gmock.h>

#include <set>
#include <string>
#include <type_traits>
#include <vector>

using namespace Orv;
using GuiTest::Construct;
using GuiTest::TestWindow;
using testing::HasSubstr;
using TestSupport::CapturedLog;

namespace {

// Owning classes are never copied member-wise: a copy would free the same styles and records twice.
static_assert(!std::is_copy_constructible_v<SWidget> && !std::is_copy_assignable_v<SWidget>);
static_assert(!std::is_copy_constructible_v<SWidget::StyleHolder>);
static_assert(!std::is_copy_constructible_v<SGuiContext> && !std::is_copy_assignable_v<SGuiContext>);
static_assert(!std::is_copy_constructible_v<SGuiApplication> && !std::is_copy_assignable_v<SGuiApplication>);
static_assert(!std::is_copy_constructible_v<SColorChart> && !std::is_copy_assignable_v<SColorChart>);

// Counts its own deletion and the hooks the tree calls.
class TreeProbe : public SWidget {
public:
    // Both arguments are optional; with no journal the probe records nothing, so it can serve as a
    // plain widget where the order of hooks does not matter.
    explicit TreeProbe(std::vector<std::string>* journal = nullptr, const char* name = "")
        : m_journal(journal), m_name(name) {}
    // Runs only when the object is really deleted, deferred or immediate, so a ":deleted" entry
    // marks the end of the object, apart from the destruct hook.
    ~TreeProbe() override { note("deleted"); }

protected:
    void onAdded() override { note("added"); }
    void onRemoveFromParent() override { note("removed"); }
    void onDestruct() override { note("destruct"); }

private:
    // Entries read name:event; a probe named child that is added and then removed leaves
    // "child:added" and "child:removed".
    void note(const char* what) {
        if (m_journal != nullptr) {
            m_journal->push_back(m_name + ":" + what);
        }
    }

    // Not owned: the fixture's m_journal must outlive every probe that points to it.
    std::vector<std::string>* m_journal;
    std::string m_name;
};

// Fixture that keeps the widgets a test creates and destroys the ones still alive before the GUI
// environment is torn down.
class WidgetTree : public GuiTest::GuiEnvironment {
protected:
    // A constructed widget owned by the test; deleted through the deferred list at tear-down.
    SWidget* make(const char* classes = "", const char* id = "") {
        auto* widget = new SWidget();
        Construct(widget, nullptr, classes, id);
        // Recorded even when later attached to a tree, so TearDown reaches every widget a test
        // never destroyed itself.
        m_owned.push_back(widget);
        return widget;
    }
    void TearDown() override {
        for (SWidget* widget : m_owned) {
            // Widgets a test already destroyed are skipped, so each one is destroyed at most once
            // here.
            if (!widget->isDestroyed()) {
                widget->destroy();
            }
        }
        // The base tear-down runs only after the loop, so every owned widget has been handed to
        // destroy before the environment goes away.
        GuiEnvironment::TearDown();
    }

    // Can also hold widgets made elsewhere and pushed by hand, such as probes or an instance made
    // from a class record.
    std::vector<SWidget*> m_owned;
    std::vector<std::string> m_journal; // outlives the probes, which note their deletion at tear-down
};

// Copies the child list into a vector so EXPECT_EQ can compare it with an expected order.
std::vector<SWidget*> Children(const SWidget* widget) {
    return std::vector<SWidget*>(widget->getChildren().begin(), widget->getChildren().end());
}

} // namespace

TEST_F(WidgetTree, CreatedByClassNameAndConstructedOnce) {
    // The class is found by its registered name, and its record's parent names the base class
    // SDynamicObject.
    SClass* record = SClassFactory::GetClass("SWidget");
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->getParent()->getName(), "SDynamicObject");
    // newInstance returns a base pointer; dynamic_cast gives null if the record made something
    // else, which the assertion then reports.
    auto* widget = dynamic_cast<SWidget*>(record->newInstance());
    ASSERT_NE(widget, nullptr);
    // Pushed before any further check, so TearDown still destroys the widget if an assertion below
    // fails.
    m_owned.push_back(widget);
    // A freshly made instance is not constructed and has no style until construct runs.
    EXPECT_FALSE(widget->isConstructed());
    EXPECT_EQ(widget->getStyleRaw(), nullptr);

    // MakeConstructArgs fills in a main style in args.style; construct copies that style rather
    // than adopting it.
    SWidget::ConstructArgs args = SWidget::MakeConstructArgs();
    // Two spaces between the names: empty pieces are dropped, giving exactly the two classes panel
    // and wide.
    args.className = U8String("panel  wide");
    args.idName = U8String("main");
    // userData keeps the pointer, so the check compares the address of tag, not its value.
    int tag = 0;
    args.userData = &tag;
    widget->construct(&args);

    EXPECT_TRUE(widget->isConstructed());
    ASSERT_NE(widget->getStyle(), nullptr);
    EXPECT_EQ(widget->getStyle()->getOwner(), widget);
    EXPECT_TRUE(widget->getStyle()->isDefaultStyle());
    EXPECT_NE(widget->getStyleRaw(), args.style.get()) << "the widget keeps its own copy of the main style";
    EXPECT_EQ(widget->getIDName(), U8String("main"));
    ASSERT_EQ(widget->getStyleClasses().size(), 2);
    EXPECT_EQ(widget->getStyleClasses()[0], U8String("panel"));
    EXPECT_EQ(widget->getStyleClasses()[1], U8String("wide"));
    EXPECT_EQ(widget->getUserData(), &tag);
    EXPECT_EQ(widget->getCurrentState(), U8String("normal"));

    // The reflected fields of the widget reach its live style and its classes.
    SField* style = record->getField("style");
    ASSERT_NE(style, nullptr);
    // The reflected field is looked up as style but names the member m_style; getAddr gives that
    // member's address inside this widget, so the pointer stored there must equal getStyleRaw.
    EXPECT_STREQ(style->getName(), "m_style");
    EXPECT_EQ(*static_cast<SStyle**>(style->getAddr(widget)), widget->getStyleRaw());
    // The class list and child list fields are found by their member names directly.
    EXPECT_NE(record->getField("m_style_classes"), nullptr);
    EXPECT_NE(record->getField("m_children"), nullptr);
}

TEST_F(WidgetTree, ClassNamesFromText) {
    // Each case gives the input text, the classes expected in order, and whether the digit warning
    // must appear in the log.
    struct Case {
        const char* text;
        std::vector<std::string> classes;
        bool warns;
    };
    // Expected rules: runs of spaces separate names; a dot or a tab is not a separator and is
    // removed, joining its neighbours, so "a.b c" gives ab and c; hyphen and underscore are kept;
    // a name starting with a digit is kept but logged with its first character.
    const Case cases[] = {
        {"", {}, false},
        {"   lead    trail ", {"lead", "trail"}, false},
        {"a.b c", {"ab", "c"}, false},
        {"x\tz", {"xz"}, false}, // only the space separates
        {"kebab-case snake_case", {"kebab-case", "snake_case"}, false},
        {"\xe4\xb8\xad\xe6\x96\x87 ok", {"ok"}, false}, // characters outside the name set are dropped
        {"9lives", {"9lives"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SWidget* widget = nullptr;
        // make runs inside CapturedLog so that only messages from construction are caught; widget
        // is set through the reference capture.
        const std::string log = CapturedLog([&] { widget = make(c.text); });
        std::vector<std::string> classes;
        for (const U8String& name : widget->getStyleClasses()) {
            classes.emplace_back(name.data());
        }
        EXPECT_EQ(classes, c.classes);
        if (c.warns) {
            EXPECT_THAT(log, HasSubstr("Warning: Style class name: \"9\" starts with a number!"));
        } else {
            // Checks for the absence of any style class message, not just the digit warning.
            EXPECT_THAT(log, testing::Not(HasSubstr("Style class name")));
        }
    }
}

TEST_F(WidgetTree, AddWidgetPositions) {
    SWidget* parent = make();
    SWidget* a = make();
    SWidget* b = make();
    SWidget* c = make();
    SWidget* d = make();
    parent->addWidget(a);      // append
    parent->addWidget(b, 100); // past the end: append
    parent->addWidget(c, -1);  // negative: the front
    parent->addWidget(d, 1);   // in between
    // Trace: a gives [a]; b at 100 gives [a, b]; c at -1 gives [c, a, b]; d at 1 gives [c, d, a,
    // b].
    EXPECT_EQ(Children(parent), (std::vector<SWidget*>{c, d, a, b}));
    for (SWidget* child : {a, b, c, d}) {
        EXPECT_EQ(child->getParent(), parent);
    }
    // Indexes follow the final order, so b, appended second, ends at 3 after two inserts landed
    // before it.
    EXPECT_EQ(b->getIndexFromParent(), 3);
    EXPECT_EQ(c->getIndexFromParent(), 0);
    EXPECT_EQ(parent->getChild(1), d);
    EXPECT_EQ(parent->getIndexFromParent(), 0) << "no parent";
}

TEST_F(WidgetTree, InvalidationReachesTheWindowContextOnly) {
    // TestWindow is the root whose SGuiContext gathers dirty flags; children reach it through
    // their parent chain.
    TestWindow window;
    Construct(&window);
    SGuiContext& context = window.context();

    SWidget* child = make();
    window.addWidget(child);
    // Adding a constructed child to the constructed window marks tree, layout and paint together.
    EXPECT_EQ(context.getDirty(), EInvalidFlag::Tree | EInvalidFlag::Layout | EInvalidFlag::Paint);

    // Adding to a widget that is not constructed marks nothing, and invalidating it does nothing either.
    context.clearDirty();
    // With no journal, this probe only serves as a widget left unconstructed for now.
    auto* unconstructed = new TreeProbe();
    m_owned.push_back(unconstructed);
    // The constructed child accepts the unconstructed probe; whatever flags this sets are cleared
    // next, since only the probe's own calls are under test.
    child->addWidget(unconstructed);
    context.clearDirty();
    unconstructed->addWidget(make());
    unconstructed->invalidate(EInvalidFlag::Paint);
    EXPECT_EQ(context.getDirty(), EInvalidFlag::None);
    // Construct runs while the probe is already attached, so its later calls find the window
    // through child.
    Construct(unconstructed);

    // A grandchild's invalidation goes to the root's context.
    unconstructed->invalidate(EInvalidFlag::Hover);
    // Only hover is set, because the flags were cleared before and invalidate adds just the flag
    // it is given.
    EXPECT_EQ(context.getDirty(), EInvalidFlag::Hover);

    // Outside a window, nothing is marked anywhere.
    SWidget* loose = make();
    context.clearDirty();
    loose->invalidate(EInvalidFlag::Paint);
    loose->addWidget(make());
    EXPECT_EQ(context.getDirty(), EInvalidFlag::None);

    // Removing and clearing mark every pass.
    unconstructed->removeFromParent();
    EXPECT_EQ(context.getDirty(),
              EInvalidFlag::Tree | EInvalidFlag::Layout | EInvalidFlag::Paint | EInvalidFlag::Hover);
    context.clearDirty();
    window.clearChildren();
    EXPECT_EQ(context.getDirty(),
              EInvalidFlag::Tree | EInvalidFlag::Layout | EInvalidFlag::Paint | EInvalidFlag::Hover);
    // A second clearChildren on an already empty window is expected to be harmless; its flags are
    // not checked.
    window.clearChildren();
}

TEST_F(WidgetTree, RemoveFromParentAndClearChildren) {
    // Alias to the fixture's journal, which outlives the probe because the probe notes its
    // deletion at tear-down.
    std::vector<std::string>& journal = m_journal;
    SWidget* parent = make();
    auto* child = new TreeProbe(&journal, "child");
    m_owned.push_back(child);
    Construct(child);
    parent->addWidget(child);
    SWidget* sibling = make();
    parent->addWidget(sibling);

    // Without a parent: nothing, silently.
    SWidget* loose = make();
    // An empty capture means removing a parentless widget logs neither a warning nor an error.
    EXPECT_EQ(CapturedLog([&] { loose->removeFromParent(); }), "");

    child->removeFromParent();
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(Children(parent), (std::vector<SWidget*>{sibling}));
    // Only added and removed: taking a widget from its parent neither destructs nor deletes it.
    EXPECT_EQ(journal, (std::vector<std::string>{"child:added", "child:removed"}));

    // clearChildren detaches; the former children stay alive and can be added elsewhere.
    parent->addWidget(child);
    parent->clearChildren();
    EXPECT_TRUE(parent->getChildren().empty());
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(sibling->getParent(), nullptr);
    EXPECT_FALSE(child->isDestroyed());
    loose->addWidget(child);
    EXPECT_EQ(child->getParent(), loose);
    // Adding to another parent fires the added hook again; journal.back checks only the newest
    // entry.
    EXPECT_EQ(journal.back(), "child:added");
}

TEST_F(WidgetTree, FindByIdAndByStyleClass) {
    // root(list) with children a(list), b(other, id x), c(list); a has a1(list, id x), c has c1(list item).
    SWidget* root = make("list", "root");
    SWidget* a = make("list", "a");
    SWidget* b = make("other", "x");
    SWidget* c = make("list", "c");
    SWidget* a1 = make("list", "x");
    SWidget* c1 = make("list item", "c1");
    root->addWidget(a);
    root->addWidget(b);
    root->addWidget(c);
    a->addWidget(a1);
    c->addWidget(c1);

    EXPECT_EQ(root->getWidgetByID(U8String("root")), root) << "the widget itself is searched first";
    EXPECT_EQ(root->getWidgetByID(U8String("c1")), c1);
    // Depth first from the last child: b (id x) is visited before a's subtree.
    EXPECT_EQ(root->getWidgetByID(U8String("x")), b);
    // Searching from a looks only in a's subtree, so the deeper x is found there.
    EXPECT_EQ(a->getWidgetByID(U8String("x")), a1);
    EXPECT_EQ(root->getWidgetByID(U8String("X")), nullptr) << "ids compare case-sensitively";
    EXPECT_EQ(root->getWidgetByID(U8String("missing")), nullptr);

    const SArray<SWidget*> lists = root->getWidgetsByStyleClass(U8String("list"));
    // Class results follow the same order as the id search: the widget itself, then children from
    // last to first, each subtree before the next earlier child, giving root, c, c1, a, a1; b is
    // left out because its class is other.
    EXPECT_EQ(std::vector<SWidget*>(lists.begin(), lists.end()), (std::vector<SWidget*>{root, c, c1, a, a1}));
    EXPECT_EQ(root->getWidgetsByStyleClass(U8String("item")).size(), 1);
    // Class names compare case-sensitively, like ids.
    EXPECT_EQ(root->getWidgetsByStyleClass(U8String("List")).size(), 0);
}

TEST_F(WidgetTree, DestroyOrphansChildrenAndDefersDeletion) {
    std::vector<std::string>& journal = m_journal;
    TestWindow window;
    Construct(&window);
    auto* parent = new TreeProbe(&journal, "parent");
    auto* child = new TreeProbe(&journal, "child");
    m_owned.push_back(child);
    Construct(parent);
    Construct(child);
    window.addWidget(parent);
    parent->addWidget(child);
    window.context().clearDirty();

    // The parent is detached from the window and its child orphaned, but its memory stays until
    // cleanDeprecatedWidgets runs.
    EXPECT_TRUE(parent->destroy());
    EXPECT_TRUE(parent->isDestroyed());
    EXPECT_TRUE(window.getChildren().empty());
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_FALSE(child->isDestroyed()) << "children are orphaned, not destroyed";
    EXPECT_TRUE((window.context().getDirty() & EInvalidFlag::Tree) == EInvalidFlag::Tree);
    EXPECT_EQ(application().getDeprecatedWidgetCount(), 1);
    // The destruct hook runs before the removal from the parent, and the child gets no hook
    // because it is only orphaned; parent is not in m_owned, so only the deferred list deletes it.
    EXPECT_EQ(journal, (std::vector<std::string>{"parent:added", "child:added", "parent:destruct", "parent:removed"}));

    application().cleanDeprecatedWidgets();
    EXPECT_EQ(journal.back(), "parent:deleted");
    EXPECT_EQ(application().getDeprecatedWidgetCount(), 0);
    application().cleanDeprecatedWidgets(); // an empty list is fine
}

TEST_F(WidgetTree, DestroyAllTakesTheSubtreeInOrder) {
    // Each pass builds a fresh window and fresh probes, and clears the shared journal so only this
    // pass's entries are compared.
    for (const bool immediate : {false, true}) {
        SCOPED_TRACE(immediate ? "immediate" : "deferred");
        std::vector<std::string>& journal = m_journal;
        journal.clear();
        TestWindow window;
        Construct(&window);
        auto* root = new TreeProbe(&journal, "root");
        auto* a = new TreeProbe(&journal, "a");
        auto* b = new TreeProbe(&journal, "b");
        auto* b1 = new TreeProbe(&journal, "b1");
        // These probes are not in m_owned: destroyAll deletes them, either at once or through the
        // deferred list.
        for (SWidget* widget : std::initializer_list<SWidget*>{root, a, b, b1}) {
            Construct(widget);
        }
        window.addWidget(root);
        root->addWidget(a);
        root->addWidget(b);
        b->addWidget(b1);
        // Cleared again after setup so the journal holds only what destroyAll produces.
        journal.clear();

        root->destroyAll(immediate);
        EXPECT_TRUE(window.getChildren().empty());
        if (immediate) {
            // In immediate mode only root logs removed, and each widget's deleted entry follows
            // its destruct entry, in the order root, b, b1, a.
            EXPECT_EQ(journal,
                      (std::vector<std::string>{"root:destruct", "root:removed", "root:deleted", "b:destruct",
                                                "b:deleted", "b1:destruct", "b1:deleted", "a:destruct", "a:deleted"}));
            EXPECT_EQ(application().getDeprecatedWidgetCount(), 0);
        } else {
            // Itself, then the last child's subtree, then the earlier children.
            EXPECT_EQ(journal, (std::vector<std::string>{"root:destruct", "root:removed", "b:destruct", "b:removed",
                                                         "b1:destruct", "b1:removed", "a:destruct", "a:removed"}));
            // All four probes wait in the deferred list, and cleanDeprecatedWidgets deletes them
            // in the order they were destroyed.
            EXPECT_EQ(application().getDeprecatedWidgetCount(), 4);
            journal.clear();
            application().cleanDeprecatedWidgets();
            EXPECT_EQ(journal, (std::vector<std::string>{"root:deleted", "b:deleted", "b1:deleted", "a:deleted"}));
        }
        // Both modes leave the tree flag set in the window's context.
        EXPECT_TRUE((window.context().getDirty() & EInvalidFlag::Tree) == EInvalidFlag::Tree);
    }
}

// Destroying a subtree that holds the pointer capture: the capture ends, and no widget of the subtree may
// stay in the context's records, also those destroyed after the capture was released in the same call
// (they would be reached by the next pointer or paint pass after their deletion).
TEST_F(WidgetTree, DestroyAllPurgesEveryContextRecord) {
    for (const bool immediate : {false, true}) {
        SCOPED_TRACE(immediate ? "immediate" : "deferred");
        TestWindow window;
        Construct(&window);
        SWidget* keep = make();
        SWidget* root = new SWidget();
        SWidget* captured = new SWidget();
        SWidget* later = new SWidget();
        for (SWidget* widget : {root, captured, later}) {
            Construct(widget);
        }
        window.addWidget(keep);
        window.addWidget(root);
        root->addWidget(later); // destroyed after `captured` (children go last to first)
        root->addWidget(captured);
        SGuiContext& context = window.context();
        // SGuiContextProbe sets the capture, the front and previous front, and the per-widget
        // records directly, so destroyAll meets every kind of record.
        SGuiContextProbe::capture(context, captured);
        SGuiContextProbe::front(context, later, later);
        // keep is recorded as well, so the checks tell a purge of the subtree apart from wiping
        // every record.
        for (SWidget* widget : {keep, captured, later, root}) {
            SGuiContextProbe::record(context, widget);
        }

        root->destroyAll(immediate);

        EXPECT_EQ(context.getCaptured(), nullptr);
        EXPECT_EQ(context.getFront(), nullptr);
        EXPECT_EQ(context.getPreviousFront(), nullptr);
        // The widget list is rebuilt at once from what is left of the tree.
        ASSERT_EQ(context.getWidgets().size(), 2);
        // The rebuilt list starts with the window itself, followed by keep.
        EXPECT_EQ(context.getWidgets()[0].widget, &window);
        EXPECT_EQ(context.getWidgets()[1].widget, keep);
        EXPECT_EQ(std::vector<SWidget*>(context.getPaintList().begin(), context.getPaintList().end()),
                  std::vector<SWidget*>{keep});
        EXPECT_EQ(std::vector<SWidget*>(context.getHoverChain().begin(), context.getHoverChain().end()),
                  std::vector<SWidget*>{keep});
        // Deletes whatever the pass queued before the window leaves scope at the end of the
        // iteration.
        application().cleanDeprecatedWidgets();
    }
}

TEST_F(WidgetTree, DestroyLeavesNoContextRecordBehind) {
    TestWindow window;
    Construct(&window);
    SWidget* widget = make();
    window.addWidget(widget);
    // The widget is both front and previous front and also has records, so a single destroy must
    // clear all of them, not just the child list.
    SGuiContextProbe::front(window.context(), widget, widget);
    SGuiContextProbe::record(window.context(), widget);
    widget->destroy();
    EXPECT_EQ(window.context().getFront(), nullptr);
    EXPECT_EQ(window.context().getPreviousFront(), nullptr);
    EXPECT_TRUE(window.context().getHoverChain().empty());
    EXPECT_TRUE(window.context().getPaintList().empty());
}

TEST_F(WidgetTree, ChildrenFromConstructionArguments) {
    SWidget* first = make();
    SWidget* second = make();
    auto* parent = new SWidget();
    m_owned.push_back(parent);
    // Plain default arguments here, not MakeConstructArgs; args[w] lists w as a child, and
    // construct adds the children in the order listed.
    SWidget::ConstructArgs args;
    args[first];
    args[second];
    parent->construct(&args);
    EXPECT_EQ(Children(parent), (std::vector<SWidget*>{first, second}));
    EXPECT_EQ(first->getParent(), parent);
}

TEST_F(WidgetTree, ResetStyleWarnsWhileTheFeatureIsOff) {
    SWidget* widget = make();
    // Turns off dynamic style restore on the application, so resetStyle is expected to log the
    // warning.
    application().setStyleDynamicRestoreEnable(false);
    EXPECT_THAT(CapturedLog([&] { widget->resetStyle(); }),
                HasSubstr("Warning: Dynamic style reset feature is not enabled!"));
}
