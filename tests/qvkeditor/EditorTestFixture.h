#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/error/SException.h"
#include "qvkeditor/commands/CMD_NewChannel.h"
#include "qvkeditor/commands/CMD_NewNote.h"
#include "qvkeditor/commands/CMD_NewTrack.h"
#include "qvkeditor/editor/CommandHistory.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/files/ByteArrayWriteStream.h"
#include "qvkeditor/files/QvpProjectFile.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace EditorTesting {

using namespace Qvk;

inline Track::RawNoteData Raw(uint32_t tick, uint32_t length, uint8_t key, float velocity = 0.5f) {
    Track::RawNoteData data{};
    data.tick = tick;
    data.length = length;
    data.key = key;
    data.velocity = velocity;
    return data;
}

inline bool SameData(const Track::NoteEvent* note, const Track::RawNoteData& data) {
    return note->getTick() == data.tick && note->getLength() == data.length && note->getKey().number() == data.key &&
           note->getVelocity() == data.velocity;
}

using TestSupport::CapturedLog;

// The system call the thread `tid` of this process is blocked in and its first argument (for a futex, the
// word it waits on), from /proc/self/task/<tid>/syscall; false while it runs or is not in a call.
inline bool BlockedInCall(pid_t tid, long& call, unsigned long& firstArgument) {
    if (tid <= 0) {
        return false;
    }
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
    std::string line;
    std::getline(in, line);
    return std::sscanf(line.c_str(), "%ld %lx", &call, &firstArgument) == 2 && call >= 0;
}

// The futex word the thread `tid` sleeps on, or 0.
inline unsigned long FutexWaitedOn(pid_t tid) {
    long call = -1;
    unsigned long word = 0;
    return BlockedInCall(tid, call, word) && call == SYS_futex ? word : 0;
}

// Runs `action` on another thread while this thread holds the player's lock. True when the action ran to
// its end before the lock was released, i.e. it changed what it changes without taking the lock; false once
// the action is seen asleep on the player's lock (a second thread asking for that lock shows which word it
// is), a positive sign rather than a time that passed. Both are waited for with a generous bound.
inline bool FinishesWhileLockHeld(Player& player, const std::function<void()>& action) {
    std::atomic<pid_t> probeTid{0};
    std::atomic<pid_t> workerTid{0};
    std::atomic<bool> finished{false};
    player.lock();
    std::thread probe([&] {
        probeTid = static_cast<pid_t>(syscall(SYS_gettid));
        player.lock();
        player.unlock();
    });
    std::thread worker([&] {
        workerTid = static_cast<pid_t>(syscall(SYS_gettid));
        action();
        finished = true;
    });
    const bool decided = TestSupport::WaitUntil(
        [&] {
            if (finished) {
                return true;
            }
            const unsigned long lockWord = FutexWaitedOn(probeTid);
            return lockWord != 0 && FutexWaitedOn(workerTid) == lockWord;
        },
        60.0);
    EXPECT_TRUE(decided) << "the action neither finished nor waited for the player's lock";
    const bool early = finished.load();
    player.unlock();
    worker.join();
    probe.join();
    return early;
}

// Polls `done` without pause until it holds, within a generous bound (scaled by the tests' time factor); whether
// it held. For an engine thread's progress, where every step between two polls should be seen.
inline bool WaitFor(const std::function<bool()>& done, double seconds = 120.0) {
    return TestSupport::YieldUntil(done, seconds);
}

// An editor with an open project of a plain instrument without initial tracks or channels.
class EditorFixture : public testing::Test {
protected:
    void SetUp() override {
        project = editor.newProject(nullptr);
        ASSERT_NE(project, nullptr);
    }

    Track* newTrack() {
        const CommandResult result = editor.executeCommand(CMD_NewTrack(), true);
        auto* const value = dynamic_cast<CMD_NewTrack::RetrunValue*>(result.get());
        return value != nullptr ? value->track : nullptr;
    }

    Channel* newChannel() {
        const CommandResult result = editor.executeCommand(CMD_NewChannel(), true);
        auto* const value = dynamic_cast<CMD_NewChannel::RetrunValue*>(result.get());
        return value != nullptr ? value->channel : nullptr;
    }

    std::vector<Track::NoteEvent*> newNotes(Track* track, std::initializer_list<Track::RawNoteData> notes,
                                            bool record = true) {
        Orv::SArray<Track::RawNoteData> data;
        for (const Track::RawNoteData& note : notes) {
            data.append(note);
        }
        const CommandResult result = editor.executeCommand(CMD_NewNote(track, data), record);
        std::vector<Track::NoteEvent*> created;
        if (auto* const value = dynamic_cast<CMD_NewNote::ReturnValue*>(result.get())) {
            for (Track::NoteEvent* note : value->notes) {
                created.push_back(note);
            }
        }
        return created;
    }

    Track::NoteEvent* note(const Track* track, uint32_t eventId) const {
        return dynamic_cast<Track::NoteEvent*>(track->getEvent(eventId));
    }

    int undoCount() const { return editor.getHistory().getUndoList().size(); }
    int redoCount() const { return editor.getHistory().getRedoList().size(); }

    // The project as the binary project file writes it.
    std::vector<uint8_t> saveBytes() {
        QvpProjectFile file;
        editor.getProject()->writeProjectFile(&file, false);
        ByteArrayWriteStream stream;
        Orv::SException error;
        EXPECT_TRUE(file.write(&stream, &error));
        return stream.bytes();
    }

    Editor editor;
    Project* project = nullptr;
};

// Records what happens to it in a shared log.
class ProbeCommand : public Command {
public:
    ProbeCommand(std::vector<std::string>* log, std::string tag) : m_log(log), m_tag(std::move(tag)) {}
    ~ProbeCommand() override { m_log->push_back("destroy " + m_tag); }

protected:
    CommandResult execute(EditorCommandHandler*) override {
        m_log->push_back("do " + m_tag);
        return CommandResult();
    }
    void undo(EditorCommandHandler*) override { m_log->push_back("undo " + m_tag); }

private:
    std::vector<std::string>* m_log;
    std::string m_tag;
};

// Outlives the editor, whose history destroys the probes.
struct ProbeLog {
    std::vector<std::string> log;
};

} // namespace EditorTesting
