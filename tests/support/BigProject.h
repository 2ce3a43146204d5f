#pragma once

// A large song for the piano roll's benchmarks and tests: 16 tracks at 96 ticks per quarter, each with a
// note on nearly every sixteenth over 400 bars (about 100,000 notes), keys 36 to 95, lengths from 0 (a
// pizzicato mark) to a whole bar, with tempo, time-signature and comment markers. The first track is
// selected, so it is the edit track. Every channel shows keys 36 to 95. Deterministic for a given seed.
// Holds no gtest dependency, so benchmarks can use it too.

#include "qvkeditor/commands/CMD_NewChannel.h"
#include "qvkeditor/commands/CMD_NewTrack.h"
#include "qvkeditor/commands/CMD_TrackSelectOperation.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"

#include <cstdint>
#include <vector>

namespace TestSupport {

struct BigProjectShape {
    int tracks = 16;
    int bars = 400;
    int lowestKey = 36;
    int highestKey = 95;
    double fill = 0.976; // share of the sixteenths that get a note, per track
    short ppq = 96;
};

// A small deterministic generator (xorshift), so that the song is the same on every machine.
class BigProjectRandom {
public:
    explicit BigProjectRandom(uint32_t seed) : m_state(seed != 0 ? seed : 1u) {}
    uint32_t next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    // 0 .. n - 1
    uint32_t below(uint32_t n) { return next() % n; }
    double unit() { return static_cast<double>(next() % 1000000u) / 1000000.0; }

private:
    uint32_t m_state;
};

// Fills the editor's open project (made anew with the editor's default instrument when none is open).
// Returns the number of notes made.
inline uint32_t FillBigProject(Qvk::Editor& editor, uint32_t seed = 7, const BigProjectShape& shape = {}) {
    Qvk::Project* project = editor.getProject();
    if (project == nullptr) {
        project = editor.newProject(nullptr);
    }
    project->setPPQ(shape.ppq);
    BigProjectRandom random(seed);
    const uint32_t sixteenth = static_cast<uint32_t>(shape.ppq) / 4;
    const uint32_t bar = static_cast<uint32_t>(shape.ppq) * 4;
    const uint32_t lengths[] = {0, sixteenth, sixteenth * 2, sixteenth * 4, sixteenth * 8, bar};
    // Mostly short notes, a few up to a bar, a few pizzicato marks.
    const uint32_t weights[] = {4, 40, 25, 18, 9, 4};
    uint32_t made = 0;
    int8_t range[128] = {};
    for (int key = shape.lowestKey; key <= shape.highestKey; ++key) {
        range[key] = 1;
    }
    for (int t = 0; t < shape.tracks; ++t) {
        Qvk::CommandResult channelResult = editor.executeCommand(Qvk::CMD_NewChannel(), true);
        auto* channelValue = dynamic_cast<Qvk::CMD_NewChannel::RetrunValue*>(channelResult.get());
        Qvk::CommandResult trackResult = editor.executeCommand(Qvk::CMD_NewTrack(), true);
        auto* trackValue = dynamic_cast<Qvk::CMD_NewTrack::RetrunValue*>(trackResult.get());
        if (channelValue == nullptr || trackValue == nullptr) {
            continue;
        }
        Qvk::Channel* channel = channelValue->channel;
        channel->setInheritRange(false);
        channel->setRange(range);
        Qvk::Track* track = trackValue->track;
        track->setChannelID(channel->getId());
        track->setColorId(static_cast<uint8_t>(t % 16));
        std::vector<Qvk::Track::Event*> events;
        events.reserve(static_cast<size_t>(shape.bars) * 16);
        int key = shape.lowestKey +
                  static_cast<int>(random.below(static_cast<uint32_t>(shape.highestKey - shape.lowestKey + 1)));
        for (int step = 0; step < shape.bars * 16; ++step) {
            if (random.unit() >= shape.fill) {
                continue;
            }
            // A melody that wanders by small steps inside the range.
            key += static_cast<int>(random.below(7)) - 3;
            key = key < shape.lowestKey ? shape.lowestKey + 2 : (key > shape.highestKey ? shape.highestKey - 2 : key);
            uint32_t pick = random.below(100);
            size_t which = 0;
            while (which + 1 < std::size(weights) && pick >= weights[which]) {
                pick -= weights[which];
                ++which;
            }
            Qvk::Track::RawNoteData data{};
            data.tick = static_cast<uint32_t>(step) * sixteenth;
            data.length = lengths[which];
            data.key = static_cast<uint8_t>(key);
            data.velocity = 0.3f + 0.7f * static_cast<float>(random.unit());
            events.push_back(new Qvk::Track::NoteEvent(data));
        }
        track->adoptEvents(events);
        made += static_cast<uint32_t>(events.size());
        if (t == 0) {
            editor.executeCommand(Qvk::CMD_TrackSelectOperation(track, Qvk::CMD_TrackSelectOperation::Select), true);
        }
    }
    // Tempo changes every 50 bars, a 3/4 stretch at bars 201 to 208, comments every 32 bars.
    for (int b = 0; b < shape.bars; b += 50) {
        auto* tempo = new Qvk::Project::BPMAndTimeSignatureMarker();
        tempo->setBpm(100.0f + static_cast<float>(b / 50) * 5.0f);
        tempo->setTick(static_cast<uint32_t>(b) * bar);
        project->addTimeMaker(tempo);
    }
    if (shape.bars > 210) {
        auto* threeFour = new Qvk::Project::BPMAndTimeSignatureMarker();
        threeFour->setTimeSignature(3, Qvk::ENoteType::Quarter);
        threeFour->setTick(200u * bar + sixteenth * 2); // mid-bar: cuts bar 201 short
        project->addTimeMaker(threeFour);
        auto* back = new Qvk::Project::BPMAndTimeSignatureMarker();
        back->setTimeSignature(4, Qvk::ENoteType::Quarter);
        back->setTick(200u * bar + sixteenth * 2 + 8u * 3u * static_cast<uint32_t>(shape.ppq));
        project->addTimeMaker(back);
    }
    for (int b = 16; b < shape.bars; b += 32) {
        auto* comment = new Qvk::Project::CommentMarker();
        comment->setText(Orv::U8String::Format("段落 %d", b / 32 + 1));
        comment->setTick(static_cast<uint32_t>(b) * bar);
        project->addTimeMaker(comment);
    }
    project->reorder();
    return made;
}

} // namespace TestSupport
