/*
 * Gives each kind of time marker its label on the time line, and moves tempo and time-signature
 * settings in and out of the raw record that commands exchange. Each setter also raises the
 * matching has-flag, while setData takes the flags exactly as given.
 */
#include "qvkeditor/project/TimeMarker.h"

namespace Qvk {

Orv::U8String Project::TimeMarker::getDisplayName() const {
    return {};
}

Orv::U8String Project::BPMAndTimeSignatureMarker::getDisplayName() const {
    Orv::U8String text;
    if (m_hasBpm) {
        // The BPM is truncated, not rounded: 92.7 shows as "92 ", keeping the blank even when no
        // time signature follows.
        text += Orv::U8String::FromInt32(static_cast<int32_t>(m_bpm));
        text += " ";
    }
    if (m_hasTimeSignature) {
        text += Orv::U8String::FromInt32(m_beatsPerBar);
        text += "/";
        text += Orv::U8String::FromInt32(static_cast<int32_t>(m_stepsPerBar));
    }
    return text;
}

void Project::BPMAndTimeSignatureMarker::setBpm(float bpm) {
    m_bpm = bpm;
    m_hasBpm = true;
}

void Project::BPMAndTimeSignatureMarker::setTimeSignature(short beatsPerBar, ENoteType stepsPerBar) {
    m_beatsPerBar = beatsPerBar;
    m_stepsPerBar = stepsPerBar;
    m_hasTimeSignature = true;
}

Project::RawBPMAndTimeSignatureMarkerData Project::BPMAndTimeSignatureMarker::toRawData() const {
    RawBPMAndTimeSignatureMarkerData data;
    data.hasBpm = m_hasBpm;
    data.bpm = m_bpm;
    data.hasTimeSignature = m_hasTimeSignature;
    data.beatsPerBar = m_beatsPerBar;
    data.stepsPerBar = m_stepsPerBar;
    return data;
}

// A record with hasBpm false clears the flag while still storing its BPM value.
void Project::BPMAndTimeSignatureMarker::setData(RawBPMAndTimeSignatureMarkerData data) {
    m_hasBpm = data.hasBpm;
    m_bpm = data.bpm;
    m_hasTimeSignature = data.hasTimeSignature;
    m_beatsPerBar = data.beatsPerBar;
    m_stepsPerBar = data.stepsPerBar;
}

Orv::U8String Project::CommentMarker::getDisplayName() const {
    return "注释";
}

Orv::U8String Project::EndMarker::getDisplayName() const {
    return "End";
}

} // namespace Qvk
