// The edit scope every command changes the project through: it holds the player's lock for the change and
// runs its steps at the end.
#include "EditorTestFixture.h"
#include "qvkeditor/editor/EditorCommandHandler.h"

#include <gtest/gtest.h>

namespace {

using namespace EditorTesting;

TEST_F(EditorFixture, EditScopeHoldsThePlayersLockForTheChange) {
    EditorCommandHandler& handler = editor.getCommandHandler();
    // A scope opened on another thread waits while this thread holds the player's lock.
    EXPECT_FALSE(FinishesWhileLockHeld(*editor.getPlayer(), [&] {
        const EditorCommandHandler::EditScope scope(handler, EditorCommandHandler::LockOnly);
    }));
    // Without a project there is nothing to guard: the scope takes no lock and runs no step.
    editor.closePorject();
    EXPECT_TRUE(FinishesWhileLockHeld(*editor.getPlayer(), [&] {
        const EditorCommandHandler::EditScope scope(handler,
                                                    EditorCommandHandler::Reorder | EditorCommandHandler::Rewind);
    }));
}

TEST_F(EditorFixture, EditScopeReordersWhenItEnds) {
    Track* const track = newTrack();
    ASSERT_NE(track, nullptr);
    EditorCommandHandler& handler = editor.getCommandHandler();
    const uint32_t before = project->getEndTick(true);
    const uint32_t result = handler.edit(EditorCommandHandler::LockOnly,
                                         [&] { return track->addEvent(new Track::NoteEvent(60, 960, 96)); });
    EXPECT_NE(result, 0xFFFFFFFFu);
    EXPECT_EQ(project->getEndTick(true), before) << "LockOnly must leave the derived figures alone";
    handler.edit(EditorCommandHandler::Reorder | EditorCommandHandler::Rewind,
                 [&] { track->addEvent(new Track::NoteEvent(62, 1920, 96)); });
    EXPECT_GE(project->getEndTick(true), 1920u);
}

} // namespace
