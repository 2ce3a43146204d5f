/*
 * Describes the paper strip music box. It owns a DG_PaperStripMusicBox drawing generator, plays
 * pizzicato, starts with one track and channel, and refuses channel assignment on MIDI import. Its
 * note check adds a Nearly flag to the range and overlap flags. That flag marks notes whose scaled
 * distance along the strip from the previous accepted note is below the effective trigger spacing.
 * It also adds ignorable issues when the tempo scaled by the project's scale leaves the min to max
 * BPM window. Lengths come from the quarter note unit length in millimetres per PPQ ticks.
 */
#include "qvkeditor/instrument/Instrument_PaperStripMusicBox.h"

#include "qvkeditor/generator/DG_PaperStripMusicBox.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/QvkEditorUtil.h"
#include "qvkeditor/util/DecimalText.h"

#include <cmath>
#include <limits>

namespace Qvk {

namespace {

// A tempo as the issue texts show it: truncated to an int. A value no int holds (a NaN, or a tempo times a
// scale set far out of range) shows as the nearest int, where a plain cast would be undefined.
int truncatedTempo(float value) {
    // 2^31 is exact in float, so values at or past it, of either sign, fall outside int; -2^31
    // itself maps to int's minimum, which it equals.
    constexpr float IntLimit = 2147483648.0f; // 2^31
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= IntLimit) {
        return std::numeric_limits<int>::max();
    }
    if (value <= -IntLimit) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

} // namespace

ORV_REFLECT_CLASS(Instrument_PaperStripMusicBox, FixedInstrument,
                  "group=custom, display-name=自定义纸带音乐盒, icon=icon_paper_music_box.svg");
ORV_REFLECT_FIELDS(Instrument_PaperStripMusicBox) {
    ORV_FIELD(ratchet_spacing, 0, "display-name=拨轮间距,suffix=mm");
    ORV_FIELD(effective_trigger_spacing, 0, "display-name=有效触发间距,suffix=mm");
    ORV_FIELD(quarter_note_unit_length, 0, "display-name=四分音符单位长度,suffix=mm", "quarter_note_unit_lenght");
    ORV_FIELD(max_bpm, 0, "display-name=最大BPM");
    ORV_FIELD(min_bpm, 0, "display-name=最小BPM");
}

Instrument_PaperStripMusicBox::Instrument_PaperStripMusicBox() {
    // Selected before the generator knows this instrument, so no project is marked modified.
    auto* const generator = new DG_PaperStripMusicBox();
    generator->setProgram(0);
    SetupDrawingGenerator(generator);
    SetupDefaultTimbre(ConfigTimbre("Default.Instrument.PaperStripMusicBox"));
    NoteTriggerMode(ENoteTriggerMode::Pizzicato);
    InitCofing::Track track;
    track.colorId = 7;
    SetupInitTracks({track});
    SetupInitChannels({InitCofing::Channel()});
    MidiImportAllowAssignChannels(false);
}

// Each listed key enters the range with one duplicate layer.
void Instrument_PaperStripMusicBox::SetupPreset(short transposeSemitones, float triggerSpacing, float unitLength,
                                                float ratchetSpacing, std::initializer_list<int8_t> keys) {
    Transpose(transposeSemitones);
    EffectiveTriggerSpacing(triggerSpacing);
    QuarterNoteUnitLength(unitLength);
    RatchetSpacing(ratchetSpacing);
    Orv::SArray<SoundRange::IDV> entries;
    for (const int8_t key : keys) {
        entries.append(SoundRange::IDV(key, 1));
    }
    Range(SoundRange(entries));
}

float Instrument_PaperStripMusicBox::getTickLength(uint32_t ticks, float unitLength) const {
    if (getProject() == nullptr) {
        return 0.0f;
    }
    // A positive unitLength overrides the instrument's own. For example, 8 mm per quarter at 480
    // PPQ makes 240 ticks 4 mm. Without a project the length is 0.
    const float unit = unitLength > 0.0f ? unitLength : quarter_note_unit_length;
    return unit / static_cast<float>(getProject()->getPPQ()) * static_cast<float>(ticks);
}

Orv::U8String Instrument_PaperStripMusicBox::getDisplayInfo() const {
    const Project* const project = getProject();
    if (project == nullptr) {
        return Orv::U8String();
    }
    // Millimetres to the end tick, divided by 10; for example, 8 mm, 480 PPQ and end tick 48000
    // give 80 cm.
    const double centimetres = static_cast<double>(quarter_note_unit_length) / project->getPPQ() *
                               static_cast<double>(project->getEndTick(false)) / 10.0;
    return Orv::U8String::Format("有效音符数量：%d  长度：%scm", static_cast<int>(project->getValidNoteCount()),
                                 DecimalText(centimetres, 2).data());
}

void Instrument_PaperStripMusicBox::onCheckIssues(const Orv::SArray<Track::NoteEvent*>& notes) {
    const Project* const project = getProject();
    NoteTable lastSeen;    // "NVir"
    NoteTable lastInOrder; // "IssueIgnore": last note neither overlapped nor too close
    for (Track::NoteEvent* const note : notes) {
        note->clearIssueFlags();
        if (!QvkEditorUtil::IsVisibleNote(note)) {
            note->addIssueFlag(Track::NoteEvent::OutOfRange);
            increaseIssueNoteCount(Track::NoteEvent::OutOfRange);
        }
        Track* const track = note->getTrack();
        const uint32_t channelId = track != nullptr ? track->getChannelID() : 0;
        const int layer = note->getDuplicateID();
        const int key = note->getKey().number();
        // Both tables are keyed by channel id, so tracks sharing a channel are checked together.
        Track::NoteEvent*& seen = lastSeen.at(channelId, layer, key);
        Track::NoteEvent*& reference = lastInOrder.at(channelId, layer, key);
        if (seen != nullptr && seen->getTick() == note->getTick()) {
            note->addIssueFlag(Track::NoteEvent::Overlapped);
            increaseIssueNoteCount(Track::NoteEvent::Overlapped);
        }
        const Channel* const channel = track != nullptr ? track->getChannel() : nullptr;
        // Spacing is checked only against an accepted earlier note, only on channels that take
        // part in generation, and only when a spacing is set.
        if (reference != nullptr && channel != nullptr && channel->isParticipateGenerate() &&
            effective_trigger_spacing > 0.0f && project != nullptr) {
            const float unit = quarter_note_unit_length / static_cast<float>(project->getPPQ());
            // Ticks are unsigned, and tick order keeps the reference no later than the note. For
            // example, 8 mm at 480 PPQ and 60 ticks give 1 mm; a scale of 150000 makes it 1.5 mm,
            // which a 2 mm spacing flags as Nearly.
            const float along = static_cast<float>(note->getTick() - reference->getTick()) * unit;
            const float distance = static_cast<float>(project->getScale()) / 100000.0f * along;
            // The negated comparison also flags a NaN distance.
            if (!(effective_trigger_spacing <= distance)) {
                note->addIssueFlag(Track::NoteEvent::Nearly);
                increaseIssueNoteCount(Track::NoteEvent::Nearly);
            }
        }
        seen = note;
        // A flagged note never becomes the reference, so each note in a run of close notes is
        // measured from the last note that passed.
        if (!note->isOverlapped() && !note->isNearly()) {
            reference = note;
        }
    }

    // Issues appear in this order: too close, out of range, overlapped.
    addNoteIssue(Track::NoteEvent::Nearly, "个过近连音");
    addNoteIssue(Track::NoteEvent::OutOfRange, "个域外音符");
    addNoteIssue(Track::NoteEvent::Overlapped, "个重叠音符");

    if (project == nullptr) {
        return;
    }
    const float factor = static_cast<float>(project->getScale()) / 100000.0f;
    // The scaled tempo is rounded before the comparisons and the caption; for example, 120 BPM at
    // scale 150000 gives 180.
    const float scaledBpm = std::round(project->getBpm() * factor);
    const int wholeBpm = truncatedTempo(scaledBpm);
    const int projectBpm = truncatedTempo(project->getBpm());
    const auto prefix = [&](bool tooFast) {
        // An unscaled project shows only the tempo; otherwise the text shows the project BPM, the
        // factor to one decimal and the rounded result.
        if (factor == 1.0f) {
            return tooFast ? Orv::U8String::Format("对于当前乐器 [手摇纸带音乐盒]，BPM值：%d 过高，", wholeBpm)
                           : Orv::U8String::Format("对于当前乐器 [手摇纸带音乐盒]，BPM值：%d 过低，", wholeBpm);
        }
        const double shown = static_cast<double>(factor);
        return tooFast ? Orv::U8String::Format("对于当前乐器 [手摇纸带音乐盒]，BPM值：%d * %.1f 倍（%d）过高，",
                                               projectBpm, shown, wholeBpm)
                       : Orv::U8String::Format("对于当前乐器 [手摇纸带音乐盒]，BPM值：%d * %.1f 倍（%d）过低，",
                                               projectBpm, shown, wholeBpm);
    };
    const Orv::U8String advice("\n如果您使用了改装过的音乐盒，如：电动机芯... 或其他特殊情况，可以点击忽略该问题\n"
                               "Tip: 最适合手摇的BPM为100~160左右");
    // Both tempo issues are ignorable and use the same ignore id; if max_bpm is below min_bpm,
    // both can be added.
    if (scaledBpm > max_bpm) {
        Issue issue;
        issue.caption = Orv::U8String("BPM过高");
        issue.id = Orv::U8String("issue-bpm");
        issue.ignorable = 1;
        issue.description = prefix(true) + Orv::U8String("超过了大多数人的手速极限！") +
                            Orv::U8String::Format("( > %d ) ", truncatedTempo(max_bpm)) +
                            Orv::U8String("建议改编乐曲降低BPM") + advice;
        addIssue(issue);
    }
    if (min_bpm > scaledBpm) {
        Issue issue;
        issue.caption = Orv::U8String("BPM过低");
        issue.id = Orv::U8String("issue-bpm");
        issue.ignorable = 1;
        issue.description =
            prefix(false) + Orv::U8String("速度过慢！") + Orv::U8String::Format("( < %d ) ", truncatedTempo(min_bpm)) +
            Orv::U8String("，可能会非常不易于掌控，建议改编乐曲提高BPM") +
            Orv::U8String(
                "\n（对于慢速曲，推荐使用1.5倍或2倍缩放，这样能延长纸带提高实际BPM更易于掌控，还能获得更近的连音）") +
            advice;
        addIssue(issue);
    }
}

} // namespace Qvk
