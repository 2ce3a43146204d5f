#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/reflect/SReflect.h"
#include "orvcore/string/U8String.h"
#include "qvkeditor/instrument/Timbre.h"
#include "qvkeditor/project/ENoteTriggerMode.h"
#include "qvkeditor/project/Track.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Qvk {

class DrawingGenerator;
class Project;

// What a project is written for: its keys and transposition (in the subclasses), the default timbre of
// new channels, how notes are triggered, the tracks and channels a new project starts with, the drawing
// generator of printable output, and the problems the note issue checks found in the project's notes.
// The project owns its instrument and releases it with destroy(). User-interface thread only.
class Instrument : public Orv::SDynamicObject {
    ORV_REFLECT_BODY(Instrument);

public:
    // One problem shown to the user.
    struct Issue {
        Orv::U8String caption;
        Orv::U8String description;
        int32_t ignorable = 0; // 1: the user may hide it (tempo issues)
        uint8_t noteFlag = 0;  // the NoteEvent::IssueFlag it counts; 0 for tempo issues
        Orv::U8String id;      // key for the project's ignore list; empty for note issues
    };

    // Tracks and channels of a new project for this instrument.
    struct InitCofing {
        struct Track {
            int32_t colorId = 0;    // track colour index (8 bits used)
            uint32_t channelId = 0; // channel the track plays on
            Orv::U8String name;
        };
        struct Channel {
            Timbre timbre; // empty name: the instrument's default timbre
            Orv::U8String name;
            uint32_t channelId = 0; // id under which the channel is added
        };
    };

    // Notes by tick; equal ticks keep insertion order (std::multimap inserts at the upper bound).
    using NoteMap = std::multimap<uint32_t, Track::NoteEvent*>;

    // Sustain, MIDI import may assign channels, the default timbre from config.ini ("Default.Instrument"),
    // one initial channel (id 0) and one initial track (colour 7, channel 0).
    Instrument();
    // Copies every setting; the copy has no drawing generator (the generator has one owner).
    Instrument(const Instrument& other);
    Instrument& operator=(const Instrument& other);
    // Destroys the drawing generator.
    ~Instrument() override;

    const Timbre& getDefaultTimbre() const { return default_timbre; }
    // Marks the project modified, then copies.
    void setDefaultTimbre(const Timbre& timbre);
    ENoteTriggerMode getNoteTriggerMode() const { return note_trigger_mode; }
    // Marks the project modified, then stores.
    void setNoteTriggerMode(ENoteTriggerMode mode);
    bool isMidiImportAllowAssignChannels() const { return m_midiImportAllowAssignChannels; }

    Project* getProject() const { return m_project; }
    // Set by the project that takes the instrument.
    void setProject(Project* project) { m_project = project; }
    DrawingGenerator* getDrawingGenerator() const { return m_drawingGenerator; }
    const Orv::SArray<InitCofing::Track>& getInitTracks() const { return m_initTracks; }
    const Orv::SArray<InitCofing::Channel>& getInitChannels() const { return m_initChannels; }

    // Re-checks every note of the project (or of `notes` when given) and rebuilds the issue list.
    // Without `notes` the instrument must belong to a project.
    void checkIssues(const NoteMap* notes = nullptr);
    // The same over notes already in tick order (equal ticks in the order the check is to meet them).
    void checkIssuesInOrder(const Orv::SArray<Track::NoteEvent*>& notes);
    const Orv::SArray<Issue>& getIssues() const { return m_issues; }
    Orv::SArray<Issue>& getIssues() { return m_issues; }
    // Grows by one whenever a check changes the issue list.
    int32_t getIssuesHash() const { return m_issuesHash; }
    // Notes flagged with `flag` by the last check.
    int getIssueNoteCount(uint8_t flag) const;

    virtual bool isPreset() const { return false; }
    // A line of figures for the status bar; empty in the base.
    virtual Orv::U8String getDisplayInfo() const { return Orv::U8String(); }

protected:
    // Configuration for subclass constructors; none of these marks the project modified.
    void SetupDefaultTimbre(const Timbre& timbre);
    // Destroys the generator held so far, takes `generator` (may be null) and links it back.
    void SetupDrawingGenerator(DrawingGenerator* generator);
    void SetupInitChannels(const Orv::SArray<InitCofing::Channel>& channels) { m_initChannels = channels; }
    void SetupInitTracks(const Orv::SArray<InitCofing::Track>& tracks) { m_initTracks = tracks; }
    void NoteTriggerMode(ENoteTriggerMode mode) { note_trigger_mode = mode; }
    void MidiImportAllowAssignChannels(bool allow) { m_midiImportAllowAssignChannels = allow; }

    void addIssue(const Issue& issue) { m_issues.append(issue); }
    void increaseIssueNoteCount(uint8_t flag) { ++m_issueNoteCounts[flag]; }
    void clearIssueNoteCounter() { m_issueNoteCounts.clear(); }
    void markProjectModified();
    // Appends the issue "<count><suffix>" for a note flag when the last check counted any such note.
    void addNoteIssue(uint8_t flag, const char* suffix);

    // Working table of one check: per channel id, per duplicate layer (0-15) and key (0-127), a note
    // pointer, all null when a channel's table is first touched.
    class NoteTable {
    public:
        Track::NoteEvent*& at(uint32_t channelId, int duplicateId, int key) {
            std::vector<Track::NoteEvent*>& table = m_tables[channelId];
            if (table.empty()) {
                table.assign(16 * 128, nullptr);
            }
            return table[static_cast<size_t>((duplicateId & 15) * 128 + (key & 127))];
        }

    private:
        std::map<uint32_t, std::vector<Track::NoteEvent*>> m_tables;
    };

    // The note checks over notes in tick order: first clear, then set each note's issue flags, and
    // append the issues. The base checks the range and overlaps.
    virtual void onCheckIssues(const Orv::SArray<Track::NoteEvent*>& notes);

    // Reads the default timbre from the keys "timbre" and "timbre_preset_index" of a config.ini section.
    static Timbre ConfigTimbre(const char* section);

public:
    // Reflected.
    Timbre default_timbre;
    ENoteTriggerMode note_trigger_mode = ENoteTriggerMode::Sustain;

private:
    std::map<uint8_t, int32_t> m_issueNoteCounts;
    Orv::SArray<Issue> m_issues;
    int32_t m_issuesHash = 0;
    DrawingGenerator* m_drawingGenerator = nullptr; // owned
    Orv::SArray<InitCofing::Track> m_initTracks;
    Orv::SArray<InitCofing::Channel> m_initChannels;
    bool m_midiImportAllowAssignChannels = true;
    Project* m_project = nullptr;
};

} // namespace Qvk
