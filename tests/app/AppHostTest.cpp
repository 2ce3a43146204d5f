// The one way of the program's windows to the engine: the host installed last serves its editor, its player
// and its open project; a host that goes brings back the one before, whatever the order hosts go in.

#include "app/services/AppHost.h"
#include "app/services/ProgramHost.h"
#include "qvkeditor/editor/Editor.h"
#include "tests/app/ProgramEditor.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using AppTest::ProgramEditor;
using Qvk::AppHost;

TEST(AppHost, TheHostInstalledLastServesItsEngineAndTheOneBeforeComesBack) {
    // No program runs in the tests: no host at all, and one without an engine in its place.
    EXPECT_EQ(Qvk::ProgramHost::Get(), nullptr);
    EXPECT_EQ(AppHost::Get().getEditor(), nullptr);
    EXPECT_EQ(AppHost::Get().getPlayer(), nullptr);
    EXPECT_EQ(AppHost::Get().getProject(), nullptr);
    {
        ProgramEditor outer;
        EXPECT_EQ(AppHost::Get().getEditor(), outer.editor.get());
        EXPECT_EQ(AppHost::Get().getPlayer(), outer.editor->getPlayer());
        EXPECT_EQ(AppHost::Get().getProject(), outer.project);
        {
            ProgramEditor inner;
            EXPECT_EQ(AppHost::Get().getEditor(), inner.editor.get());
            EXPECT_EQ(AppHost::Get().getProject(), inner.project);
            inner.editor->closePorject();
            EXPECT_EQ(AppHost::Get().getProject(), nullptr); // the player stays with its editor
            EXPECT_EQ(AppHost::Get().getPlayer(), inner.editor->getPlayer());
        }
        EXPECT_EQ(AppHost::Get().getEditor(), outer.editor.get());
        EXPECT_EQ(AppHost::Get().getProject(), outer.project);
    }
    EXPECT_EQ(AppHost::Get().getEditor(), nullptr);
}

TEST(AppHost, AHostThatGoesOutOfOrderLeavesTheOthersInPlace) {
    Qvk::Editor first;
    Qvk::Editor second;
    Qvk::Editor third;
    auto a = std::make_unique<AppHost>();
    a->setEditor(&first);
    auto b = std::make_unique<AppHost>();
    b->setEditor(&second);
    auto c = std::make_unique<AppHost>();
    c->setEditor(&third);

    b.reset(); // neither the first nor the last
    EXPECT_EQ(AppHost::Get().getEditor(), &third);
    c.reset();
    EXPECT_EQ(AppHost::Get().getEditor(), &first);
    a.reset();
    EXPECT_EQ(AppHost::Get().getEditor(), nullptr);
}

} // namespace
