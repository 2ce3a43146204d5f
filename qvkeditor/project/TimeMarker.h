#pragma once

// The time markers of a project: tempo and time-signature changes, comments and the end of the song.
// Included by Project.h; the classes are nested in Qvk::Project.

#include "qvkeditor/project/Project.h"

namespace Qvk {

// A marker on the time line. Added to and removed from a project with Project::addTimeMaker and
// Project::removeTimeMaker; none of the setters marks the project modified or rebuilds the tick chain.
class Project::TimeMarker {
public:
    enum class Type : int32_t {
        Plain = 0,
        BPMAndTimeSignature = 1,
        Comment = 2,
        End = 3,
    };

    TimeMarker() = default;
    TimeMarker(const TimeMarker&) = default;
    TimeMarker& operator=(const TimeMarker&) = default;
    virtual ~TimeMarker() = default;

    // The text shown on the time line; empty for a plain marker.
    virtual Orv::U8String getDisplayName() const;
    // Whether the marker has settings the user can edit.
    virtual bool hasOptions() const { return true; }

    Type getType() const { return m_type; }
    uint32_t getTick() const { return m_tick; }
    void setTick(uint32_t tick) { m_tick = tick; }
    uint32_t getId() const { return m_id; }
    Project* getProject() const { return m_project; }
    // The following marker in tick order, as the last Project::reorder left it; null at the end.
    TimeMarker* getNext() const { return m_next; }

protected:
    explicit TimeMarker(Type type) : m_type(type) {}

private:
    friend class Project;

    Type m_type = Type::Plain;
    uint32_t m_tick = 0;
    uint32_t m_id = 0;
    Project* m_project = nullptr;
    TimeMarker* m_next = nullptr;
};

// The settings of a tempo and time-signature marker as commands and the settings window exchange them.
struct Project::RawBPMAndTimeSignatureMarkerData {
    bool hasBpm = false;
    float bpm = 60.0f; // quarter notes per minute
    bool hasTimeSignature = false;
    int16_t beatsPerBar = 4;
    ENoteType stepsPerBar = ENoteType::Quarter;

    // All five fields equal, the BPM compared exactly (also when hasBpm is false).
    bool operator==(const RawBPMAndTimeSignatureMarkerData& other) const {
        return hasBpm == other.hasBpm && bpm == other.bpm && hasTimeSignature == other.hasTimeSignature &&
               beatsPerBar == other.beatsPerBar && stepsPerBar == other.stepsPerBar;
    }
    bool operator!=(const RawBPMAndTimeSignatureMarkerData& other) const { return !(*this == other); }
};

// A tempo change, a time-signature change, or both.
class Project::BPMAndTimeSignatureMarker : public Project::TimeMarker {
public:
    BPMAndTimeSignatureMarker() : TimeMarker(Type::BPMAndTimeSignature) {}

    // "120 3/4", "92 " (BPM only, truncated, with its trailing blank), "3/4", or empty.
    Orv::U8String getDisplayName() const override;

    float getBpm() const { return m_bpm; }
    bool hasBpm() const { return m_hasBpm; }
    // Stores the BPM and sets the has-BPM flag.
    void setBpm(float bpm);
    // Clears the flag; the BPM value stays.
    void clearBpm() { m_hasBpm = false; }

    bool hasTimeSignature() const { return m_hasTimeSignature; }
    short getBeatsPerBar() const { return m_beatsPerBar; }
    ENoteType getStepsPerBar() const { return m_stepsPerBar; }
    // Stores both and sets the has-time-signature flag.
    void setTimeSignature(short beatsPerBar, ENoteType stepsPerBar);
    // Clears the flag; the values stay.
    void clearTimeSignature() { m_hasTimeSignature = false; }

    RawBPMAndTimeSignatureMarkerData toRawData() const;
    void setData(RawBPMAndTimeSignatureMarkerData data);

private:
    bool m_hasBpm = false;
    float m_bpm = 60.0f;
    bool m_hasTimeSignature = false;
    int16_t m_beatsPerBar = 4;
    ENoteType m_stepsPerBar = ENoteType::Quarter;
};

// A text comment on the time line.
class Project::CommentMarker : public Project::TimeMarker {
public:
    CommentMarker() : TimeMarker(Type::Comment) {}

    Orv::U8String getDisplayName() const override;

    Orv::U8String getText() const { return m_text; }
    void setText(const Orv::U8String& text) { m_text = text; }

private:
    Orv::U8String m_text;
};

// The end of the song: fixes the project's end tick.
class Project::EndMarker : public Project::TimeMarker {
public:
    EndMarker() : TimeMarker(Type::End) {}

    Orv::U8String getDisplayName() const override;
    bool hasOptions() const override { return false; }
};

} // namespace Qvk
