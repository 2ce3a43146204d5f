// Conversion between the project model and the old text project format.
#include "orvcore/string/U8String.h"
#include "qvkeditor/effect/Effect.h"
#include "qvkeditor/effect/Effect_Limiter.h"
#include "qvkeditor/files/VizaProjectFile.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Qvk {

namespace {

// Float to integer as the x86 truncating conversion does it: NaN and values out of range give INT32_MIN.
int32_t truncateTickToInt32(float value) {
    if (!(value >= -2147483648.0f && value < 2147483648.0f)) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

} // namespace

// The export is lossy (only notes on the 30 keys of the box survive), so it never marks the project saved.
void Project::writeVizaProjectFile(VizaProjectFile* file) {
    if (file == nullptr) {
        return;
    }
    const float scale = static_cast<float>(m_scale) / 100000.0f;
    const Orv::SArray<Track*> arranged = getArrangedTracks();
    for (unsigned number = 0; number < static_cast<unsigned>(arranged.size()); ++number) {
        VizaProjectFile::Track record;
        record.number = static_cast<int32_t>(number);
        for (Track::Event* event : arranged[number]->getEvents()) {
            const auto* note = dynamic_cast<const Track::NoteEvent*>(event);
            if (note == nullptr) {
                continue;
            }
            VizaProjectFile::Track::Note saved;
            if (!saved.setMidiKey(static_cast<int8_t>(note->getKey().number()))) {
                continue;
            }
            saved.time = static_cast<float>(note->getTick()) / static_cast<float>(m_ppq) * 8.0f * scale;
            record.notes.append(saved);
        }
        file->tracks.append(record);
    }
}

void Project::loadFromVizaProjectFile(VizaProjectFile* file) {
    if (file == nullptr) {
        return;
    }
    setInstrumentClass(Instrument_Preset_PaperStripMusicBox_30Note::StaticClass());
    auto* channel = new Channel();
    uint32_t channelId = addChannel(channel, 0);
    if (channelId == AutoId) {
        delete channel;
        channelId = 0;
    }
    // Each track is filled before it joins the project, all its notes at once; the notes are checked once, by
    // the final reorder.
    std::vector<Track::Event*> notes;
    for (const VizaProjectFile::Track& record : file->tracks) {
        auto track = std::make_unique<Track>();
        track->setName(Orv::U8String::Format("轨道 %d", record.number));
        track->setColorId(7);
        track->setChannelID(channelId);
        notes.clear();
        notes.reserve(static_cast<size_t>(record.notes.size()));
        for (const VizaProjectFile::Track::Note& saved : record.notes) {
            const int32_t tick = truncateTickToInt32(saved.time * 0.125f * static_cast<float>(m_ppq));
            const uint32_t length = m_ppq < 0 ? 0u : static_cast<uint32_t>(m_ppq);
            auto* note = new Track::NoteEvent(static_cast<uint8_t>(saved.getMidiKey()), tick < 0 ? 0 : tick, length);
            note->setVelocity(0.8f);
            notes.push_back(note);
        }
        track->adoptEvents(notes);
        if (insertTrack(track.get(), AutoId) != AutoId) {
            track.release(); // the project's now
        }
    }
    auto* limiter = dynamic_cast<Effect*>(Effect_Limiter::StaticClass()->newInstance());
    if (limiter != nullptr) {
        m_mainChannel->addEffect(limiter, -1);
    }
    reorder();
    clearModified();
}

} // namespace Qvk
