/*
 * Holds the settings a project is written for and runs the note issue checks. checkIssues puts the
 * notes in tick order, either from a given map or by collecting every note event of the project's
 * tracks. It hands them to checkIssuesInOrder, which rebuilds the issue list through the virtual
 * onCheckIssues and bumps the issues hash only when the list visibly changes. onCheckIssues clears
 * and sets each note's issue flags and counts them per flag, and addNoteIssue turns each nonzero
 * count into an issue. Copies leave the drawing generator alone, and the destructor destroys it.
 */
#include "qvkeditor/instrument/Instrument.h"

#include "qvkeditor/config/Config.h"
#include "qvkeditor/generator/DrawingGenerator.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/QvkEditorUtil.h"

#include <memory>
#include <utility>
#include <vector>

namespace Qvk {

// The ENoteTriggerMode enumeration is registered by the engine's class list (registration/EngineClasses.cpp).
ORV_REFLECT_VALUE_CLASS(Instrument, Orv::SDynamicObject);
ORV_REFLECT_FIELDS(Instrument) {
    ORV_FIELD(default_timbre, 0, "display-name=默认音色");
    ORV_FIELD(note_trigger_mode, 0, "display-name=音符触发模式");
}

// Colour 7 for the single initial track; its channel id stays 0, matching the one default initial
// channel.
Instrument::Instrument() : default_timbre(ConfigTimbre("Default.Instrument")) {
    InitCofing::Track track;
    track.colorId = 7;
    m_initTracks.append(track);
    m_initChannels.append(InitCofing::Channel());
}

// The drawing generator is not copied, so a fresh copy holds none. SetupDrawingGenerator and the
// destructor destroy whatever the instrument holds.
Instrument::Instrument(const Instrument& other)
    : Orv::SDynamicObject(other), default_timbre(other.default_timbre), note_trigger_mode(other.note_trigger_mode),
      m_issueNoteCounts(other.m_issueNoteCounts), m_issues(other.m_issues), m_issuesHash(other.m_issuesHash),
      m_initTracks(other.m_initTracks), m_initChannels(other.m_initChannels),
      m_midiImportAllowAssignChannels(other.m_midiImportAllowAssignChannels), m_project(other.m_project) {}

Instrument& Instrument::operator=(const Instrument& other) {
    if (this == &other) {
        return *this;
    }
    Orv::SDynamicObject::operator=(other);
    default_timbre = other.default_timbre;
    note_trigger_mode = other.note_trigger_mode;
    m_issueNoteCounts = other.m_issueNoteCounts;
    m_issues = other.m_issues;
    m_issuesHash = other.m_issuesHash;
    m_initTracks = other.m_initTracks;
    m_initChannels = other.m_initChannels;
    m_midiImportAllowAssignChannels = other.m_midiImportAllowAssignChannels;
    m_project = other.m_project;
    // The drawing generator stays this instrument's own.
    return *this;
}

Instrument::~Instrument() {
    SetupDrawingGenerator(nullptr);
}

Timbre Instrument::ConfigTimbre(const char* section) {
    const Config* const config = Config::Get();
    // Either key may be absent; a missing preset index reads as 0.
    const char* const name = config->getConfig(section, "timbre");
    const char* const preset = config->getConfig(section, "timbre_preset_index");
    return Timbre(Orv::U8String(name), preset != nullptr ? Orv::U8String(preset).toInt32() : 0);
}

void Instrument::markProjectModified() {
    if (m_project != nullptr) {
        m_project->markModified();
    }
}

void Instrument::setDefaultTimbre(const Timbre& timbre) {
    markProjectModified();
    default_timbre = timbre;
}

void Instrument::setNoteTriggerMode(ENoteTriggerMode mode) {
    markProjectModified();
    note_trigger_mode = mode;
}

// Copies the name and preset index field by field and marks nothing modified.
void Instrument::SetupDefaultTimbre(const Timbre& timbre) {
    default_timbre.name = timbre.name;
    default_timbre.presetIndex = timbre.presetIndex;
}

void Instrument::SetupDrawingGenerator(DrawingGenerator* generator) {
    // Handing in the generator already held keeps it alive; only a different one causes the old
    // one to be destroyed.
    if (m_drawingGenerator != nullptr && m_drawingGenerator != generator) {
        m_drawingGenerator->destroy();
    }
    m_drawingGenerator = generator;
    if (m_drawingGenerator != nullptr) {
        m_drawingGenerator->setInstrument(this);
    }
}

void Instrument::addNoteIssue(uint8_t flag, const char* suffix) {
    // Counts come from the last onCheckIssues. For example, 3 flagged notes give a caption of "3"
    // followed by the suffix, and a count of zero adds no issue.
    const int count = getIssueNoteCount(flag);
    if (count == 0) {
        return;
    }
    Issue issue;
    issue.caption = Orv::U8String::FromInt32(count) + Orv::U8String(suffix);
    issue.noteFlag = flag;
    addIssue(issue);
}

int Instrument::getIssueNoteCount(uint8_t flag) const {
    const auto found = m_issueNoteCounts.find(flag);
    return found != m_issueNoteCounts.end() ? found->second : 0;
}

void Instrument::checkIssues(const NoteMap* notes) {
    // When neither notes nor a project are given, the ordered list stays empty and the check
    // clears every issue.
    Orv::SArray<Track::NoteEvent*> ordered;
    if (notes != nullptr) {
        for (const auto& [tick, note] : *notes) {
            ordered.append(note);
        }
    } else if (m_project != nullptr) {
        // The multimap keeps same-tick notes in the order of tracks, then events, as met here.
        NoteMap built;
        for (Track* const track : m_project->getTracks()) {
            for (Track::Event* const event : track->getEvents()) {
                if (event->getType() == Track::Event::Type::Note) {
                    built.emplace(event->getTick(), static_cast<Track::NoteEvent*>(event));
                }
            }
        }
        for (const auto& [tick, note] : built) {
            ordered.append(note);
        }
    }

    checkIssuesInOrder(ordered);
}

void Instrument::checkIssuesInOrder(const Orv::SArray<Track::NoteEvent*>& ordered) {
    // Kept to compare against the rebuilt list. Only captions and descriptions are compared, so a
    // change in id, ignorable or flag alone does not bump the hash.
    const Orv::SArray<Issue> previous = m_issues;
    m_issues.clear();
    clearIssueNoteCounter();
    onCheckIssues(ordered);

    if (previous.size() != m_issues.size()) {
        ++m_issuesHash;
        return;
    }
    for (int i = 0; i < m_issues.size(); ++i) {
        const Issue& before = previous[static_cast<unsigned int>(i)];
        const Issue& now = m_issues[static_cast<unsigned int>(i)];
        if (before.caption != now.caption || before.description != now.description) {
            ++m_issuesHash;
            return;
        }
    }
}

void Instrument::onCheckIssues(const Orv::SArray<Track::NoteEvent*>& notes) {
    // Per track, looked up once per check rather than per note (a drag checks every note on each pointer
    // move): the channel's range and id, and the channel's table of last notes ("NVir") by layer and key.
    // Nothing changes a channel during the check.
    struct TrackInfo {
        const Track* track = nullptr;
        const int8_t* range = nullptr; // null: no channel, no key is shown
        std::vector<Track::NoteEvent*>* lastSeen = nullptr;
    };
    std::vector<TrackInfo> tracks;
    std::vector<std::pair<uint32_t, std::unique_ptr<std::vector<Track::NoteEvent*>>>> tables;
    size_t last = 0;
    // Finds or creates the TrackInfo of a track, trying the last one found first because
    // consecutive notes often share a track. The returned reference holds only until the next
    // call, which may grow the vector.
    const auto infoOf = [&](const Track* track) -> TrackInfo& {
        if (last < tracks.size() && tracks[last].track == track) {
            return tracks[last];
        }
        for (last = 0; last < tracks.size(); ++last) {
            if (tracks[last].track == track) {
                return tracks[last];
            }
        }
        TrackInfo info;
        info.track = track;
        const Channel* const channel = track != nullptr ? track->getChannel() : nullptr;
        info.range = channel != nullptr ? channel->getActualRange() : nullptr;
        const uint32_t channelId = track != nullptr ? track->getChannelID() : 0;
        // Tracks on the same channel share one table, so overlaps are found across them.
        for (auto& [id, table] : tables) {
            if (id == channelId) {
                info.lastSeen = table.get();
            }
        }
        if (info.lastSeen == nullptr) {
            // 16 layers times 128 keys, all null.
            tables.emplace_back(channelId, std::make_unique<std::vector<Track::NoteEvent*>>(16 * 128, nullptr));
            info.lastSeen = tables.back().second.get();
        }
        tracks.push_back(info);
        last = tracks.size() - 1;
        return tracks.back();
    };
    for (Track::NoteEvent* const note : notes) {
        note->clearIssueFlags();
        const TrackInfo& info = infoOf(note->getTrack());
        const int key = note->getKey().number();
        // As QvkEditorUtil::IsVisibleNote: the channel has a row for the key.
        if (info.range == nullptr || key > 127 || info.range[key] == 0) {
            note->addIssueFlag(Track::NoteEvent::OutOfRange);
            increaseIssueNoteCount(Track::NoteEvent::OutOfRange);
        }
        // For example, duplicate layer 2 and key 60 give entry 2 * 128 + 60 = 316; the masks keep
        // the index inside the 2048 entries.
        Track::NoteEvent*& entry =
            (*info.lastSeen)[static_cast<size_t>((note->getDuplicateID() & 15) * 128 + (key & 127))];
        // With notes in tick order, the entry holds the latest earlier note of the same channel,
        // layer and key; sharing its tick means the two overlap.
        if (entry != nullptr && entry->getTick() == note->getTick()) {
            note->addIssueFlag(Track::NoteEvent::Overlapped);
            increaseIssueNoteCount(Track::NoteEvent::Overlapped);
        }
        entry = note;
    }

    addNoteIssue(Track::NoteEvent::OutOfRange, "个域外音符");
    addNoteIssue(Track::NoteEvent::Overlapped, "个重叠音符");
}

} // namespace Qvk
