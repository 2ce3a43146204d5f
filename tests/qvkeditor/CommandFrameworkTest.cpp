/*
 * Tests two pieces of the command layer: the reference-counted pointer that carries command
 * results, and the batch that folds several recorded commands into one history entry. The batch
 * tests hand the fixture's editor ProbeCommand objects, each tagged with a string. The expected
 * entries in the shared log ("do 1", "undo 3", "destroy lost") show the order in which the editor
 * runs and frees them. A batch sits between beginCommandBatch and endCommandBatch, and calling
 * begin again while one is open throws the open one away.
 */
#include "qvkeditor/commands/CommandBatch.h"
#include "qvkeditor/util/SharedPtr.h"

#include "EditorTestFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace EditorTesting;

// Counts its own destruction through the caller's int, so a test can see exactly when the last
// owning pointer lets go.
struct Counted : CommandReturnValueObj {
    explicit Counted(int* deleted_) : deleted(deleted_) {}
    ~Counted() override { ++*deleted; }
    int* deleted;
};

TEST(SharedPtrTest, TwoWordsEmptyOrCountedAndTheLastCopyDeletesTheObject) {
    // Fixes the pointer at two pointers' width, so a layout change fails the build rather than a
    // run.
    static_assert(sizeof(orvtrd::shared_ptr<CommandReturnValueObj>) == 2 * sizeof(void*));

    const orvtrd::shared_ptr<CommandReturnValueObj> empty;
    EXPECT_EQ(empty.get(), nullptr);
    EXPECT_EQ(empty.use_count(), 0);
    EXPECT_FALSE(empty);
    orvtrd::shared_ptr<CommandReturnValueObj> emptyCopy(empty);
    emptyCopy.reset(); // releasing an empty pointer does nothing
    EXPECT_EQ(emptyCopy.use_count(), 0);

    // Trace of the count: derived 1, base 2, third 3, moved still 3, back to 2 when the inner
    // scope ends, then 1 after derived.reset. Leaving the outer scope deletes, so deleted becomes
    // 1.
    int deleted = 0;
    {
        orvtrd::shared_ptr<Counted> derived(new Counted(&deleted));
        EXPECT_EQ(derived.use_count(), 1);
        orvtrd::shared_ptr<CommandReturnValueObj> base(derived);
        EXPECT_EQ(base.get(), derived.get());
        EXPECT_EQ(derived.use_count(), 2);
        {
            orvtrd::shared_ptr<CommandReturnValueObj> third;
            third = base;
            EXPECT_EQ(base.use_count(), 3);
            orvtrd::shared_ptr<CommandReturnValueObj> moved(std::move(third));
            EXPECT_EQ(third.get(), nullptr);
            EXPECT_EQ(moved.use_count(), 3);
        }
        EXPECT_EQ(base.use_count(), 2);
        derived.reset();
        EXPECT_EQ(deleted, 0);
        const orvtrd::shared_ptr<CommandReturnValueObj>& alias = base;
        base = alias; // self-assignment keeps the share
        EXPECT_EQ(base.use_count(), 1);
    }
    EXPECT_EQ(deleted, 1);
}

class CommandBatchTest : public ProbeLog, public EditorFixture {
protected:
    // Passing true records the command; the editor receives the freshly allocated probe.
    void run(const char* tag) { editor.executeCommandPtr(new ProbeCommand(&log, tag), true); }
};

TEST_F(CommandBatchTest, UndoesLastToFirstAndRedoesFirstToLastAsOneEntry) {
    editor.beginCommandBatch();
    run("1");
    run("2");
    run("3");
    EXPECT_EQ(undoCount(), 0); // nothing enters the history before the batch ends
    editor.endCommandBatch();
    ASSERT_EQ(undoCount(), 1);
    log.clear();

    const std::string undoLog = CapturedLog([&] { EXPECT_TRUE(editor.undo()); });
    EXPECT_NE(undoLog.find("undo: \"command batch\""), std::string::npos) << undoLog;
    // Undo runs the batch last to first, so each command is undone against the state its own do
    // left.
    EXPECT_EQ(log, (std::vector<std::string>{"undo 3", "undo 2", "undo 1"}));
    log.clear();
    EXPECT_TRUE(editor.redo());
    EXPECT_EQ(log, (std::vector<std::string>{"do 1", "do 2", "do 3"}));
    log.clear();

    // Closing the project frees the recorded commands in the order they ran: 1, 2, 3.
    editor.closePorject();
    EXPECT_EQ(log, (std::vector<std::string>{"destroy 1", "destroy 2", "destroy 3"}));
}

TEST_F(CommandBatchTest, EmptyBatchLeavesTheHistoryAndAnUnfinishedOneIsDiscarded) {
    run("before");
    editor.beginCommandBatch();
    editor.endCommandBatch();
    EXPECT_EQ(undoCount(), 1);
    EXPECT_FALSE(editor.isCommandBatchOpen());
    editor.endCommandBatch(); // no batch open: nothing happens
    EXPECT_EQ(undoCount(), 1);

    editor.beginCommandBatch();
    run("lost");
    log.clear();
    // A second begin while "lost" is still open logs the warning and destroys that batch, so
    // "lost" never enters the history. Only "kept" joins "before", giving 2 entries.
    const std::string warning = CapturedLog([&] { editor.beginCommandBatch(); });
    EXPECT_NE(warning.find("Editor::beginCommandBatch() Previous CommandBatch not finished!"), std::string::npos);
    EXPECT_EQ(log, (std::vector<std::string>{"destroy lost"}));
    run("kept");
    editor.endCommandBatch();
    EXPECT_EQ(undoCount(), 2);
}

TEST_F(CommandBatchTest, RecordingInsideABatchEmptiesTheRedoListOnlyWhenTheBatchEnds) {
    run("a");
    ASSERT_TRUE(editor.undo());
    ASSERT_EQ(redoCount(), 1);
    editor.beginCommandBatch();
    run("b");
    // The open batch leaves the redo list alone; only endCommandBatch records it and clears redo,
    // dropping the count from 1 to 0.
    EXPECT_EQ(redoCount(), 1);
    editor.endCommandBatch();
    EXPECT_EQ(redoCount(), 0);
    EXPECT_EQ(undoCount(), 1);
}

TEST_F(CommandBatchTest, ResultOutlivesNothingItPointsAt) {
    Track* const track = newTrack();
    ASSERT_NE(track, nullptr);
    {
        // The result holds only the command's return object. Its single owner releasing it at the
        // end of the scope must leave both tracks, the one from newTrack and this one, in the
        // project.
        const CommandResult result = editor.executeCommand(CMD_NewTrack(), true);
        EXPECT_EQ(result.use_count(), 1);
    }
    // Releasing the results deleted the result objects only.
    EXPECT_EQ(project->getTracksCount(), 2u);
    EXPECT_EQ(project->getTrack(track->getId()), track);
}

} // namespace
