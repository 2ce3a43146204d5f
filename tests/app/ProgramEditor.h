#pragma once

// The program's editor for widget tests: an editor with an open project of a plain instrument, served to the
// windows by a host of its own while it lives, with helpers that edit through commands.

#include "app/services/AppHost.h"
#include "qvkeditor/commands/CMD_NewChannel.h"
#include "qvkeditor/commands/CMD_NewEndMarker.h"
#include "qvkeditor/commands/CMD_NewNote.h"
#include "qvkeditor/commands/CMD_NewTrack.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"

#include <cstdint>
#include <initializer_list>
#include <memory>

namespace AppTest {

class ProgramEditor {
public:
    ProgramEditor() : editor(std::make_unique<Qvk::Editor>()) {
        project = editor->newProject(nullptr);
        engineHost.setEditor(editor.get());
    }
    ~ProgramEditor() { engineHost.setEditor(nullptr); }
    ProgramEditor(const ProgramEditor&) = delete;
    ProgramEditor& operator=(const ProgramEditor&) = delete;

    Qvk::Player& player() const { return *editor->getPlayer(); }

    Qvk::Channel* newChannel() {
        const Qvk::CommandResult result = editor->executeCommand(Qvk::CMD_NewChannel(), true);
        auto* value = dynamic_cast<Qvk::CMD_NewChannel::RetrunValue*>(result.get());
        return value != nullptr ? value->channel : nullptr;
    }
    // A track on a new channel that shows exactly the keys from `lowest` to `highest`.
    Qvk::Track* newTrack(int lowest = 0, int highest = 127) {
        Qvk::Channel* channel = newChannel();
        const Qvk::CommandResult result = editor->executeCommand(Qvk::CMD_NewTrack(), true);
        auto* value = dynamic_cast<Qvk::CMD_NewTrack::RetrunValue*>(result.get());
        if (channel == nullptr || value == nullptr) {
            return nullptr;
        }
        int8_t range[128] = {};
        for (int key = lowest; key <= highest; ++key) {
            range[key] = 1;
        }
        channel->setInheritRange(false);
        channel->setRange(range);
        value->track->setChannelID(channel->getId());
        return value->track;
    }
    // Notes of (tick, length, key).
    void addNotes(Qvk::Track* track, std::initializer_list<Qvk::Track::RawNoteData> notes) {
        Orv::SArray<Qvk::Track::RawNoteData> data;
        for (const Qvk::Track::RawNoteData& note : notes) {
            data.append(note);
        }
        editor->executeCommand(Qvk::CMD_NewNote(track, data), true);
    }
    static Qvk::Track::RawNoteData Note(uint32_t tick, uint32_t length, uint8_t key) {
        Qvk::Track::RawNoteData data{};
        data.tick = tick;
        data.length = length;
        data.key = key;
        data.velocity = 0.5f;
        return data;
    }
    // The song ends at `tick`.
    void endAt(uint32_t tick) { editor->executeCommand(Qvk::CMD_NewEndMarker(tick), true); }

    Qvk::AppHost engineHost; // serves the editor below to the windows
    std::unique_ptr<Qvk::Editor> editor;
    Qvk::Project* project = nullptr;
};

} // namespace AppTest
