// The render's per-block work: the tempo cursor finds what a walk over the markers per frame found, every
// effect gives the same samples over a block as frame by frame, and the offline render of a project with a
// tempo map and effects equals the render that walked the markers for every frame.
#include "EditorTestFixture.h"
#include "MidiIoTestSupport.h"
#include "qvkeditor/commands/CMD_NewBPMAndTimeSignatureMarker.h"
#include "qvkeditor/effect/Effect_Chorus.h"
#include "qvkeditor/effect/Effect_Compressor.h"
#include "qvkeditor/effect/Effect_Equalizer.h"
#include "qvkeditor/effect/Effect_Limiter.h"
#include "qvkeditor/effect/Effect_Reverb.h"
#include "qvkeditor/instrument/Timbre.h"
#include "qvkeditor/player/ChannelMixer.h"
#include "qvkeditor/player/ProductAudioRender.h"
#include "qvkeditor/player/Sequencer.h"
#include "qvkeditor/synth/Synthesizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace EditorTesting;
using Marker = Project::BPMAndTimeSignatureMarker;

// The last usable tempo and time-signature markers at or before `tick`, by a walk from the first marker.
void ReferenceLookup(const Project& project, double tick, const Marker*& tempo, const Marker*& signature) {
    tempo = nullptr;
    signature = nullptr;
    for (const Project::TimeMarker* marker = project.getSortedFirstTimeMarker();
         marker != nullptr && tick >= marker->getTick(); marker = marker->getNext()) {
        const auto* const data = dynamic_cast<const Marker*>(marker);
        if (data == nullptr) {
            continue;
        }
        if (data->hasBpm() && data->getBpm() > 0.0f && std::isfinite(data->getBpm())) {
            tempo = data;
        }
        if (data->hasTimeSignature() && data->getBeatsPerBar() > 0 && static_cast<int>(data->getStepsPerBar()) > 0) {
            signature = data;
        }
    }
}

TEST_F(EditorFixture, TempoCursorFindsWhatAWalkPerLookupFinds) {
    // Tempo, signature, both, zero values and comments, several at one tick.
    uint32_t seed = 7;
    const auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    for (int i = 0; i < 300; ++i) {
        const uint32_t tick = next(20000);
        switch (next(5)) {
        case 0:
            editor.executeCommand(
                CMD_NewBPMAndTimeSignatureMarker(tick, true, 60.0f + next(120), false, 4, ENoteType::Quarter, true),
                false);
            break;
        case 1:
            editor.executeCommand(CMD_NewBPMAndTimeSignatureMarker(tick, false, 0.0f, true, static_cast<short>(next(7)),
                                                                   ENoteType::Eighth, true),
                                  false);
            break;
        case 2:
            editor.executeCommand(CMD_NewBPMAndTimeSignatureMarker(tick, true, 0.0f, true, 3, ENoteType::Quarter, true),
                                  false);
            break;
        default: {
            auto* const comment = new Project::CommentMarker();
            comment->setTick(tick);
            project->addTimeMaker(comment);
            break;
        }
        }
    }
    project->reorder();

    Sequencer::TempoCursor cursor;
    double tick = 0.0;
    cursor.seek(project, tick);
    for (int step = 0; step < 20000; ++step) {
        // Mostly forward in small steps, now and then a jump back (a loop) or a new seek (a block).
        const uint32_t what = next(100);
        if (what == 0) {
            tick = next(20000);
        } else {
            tick += next(40) * 0.37;
        }
        if (what == 1) {
            cursor.seek(project, tick);
        } else {
            cursor.advance(tick);
        }
        const Marker* tempo = nullptr;
        const Marker* signature = nullptr;
        ReferenceLookup(*project, tick, tempo, signature);
        ASSERT_EQ(cursor.tempo(), tempo) << "at tick " << tick;
        ASSERT_EQ(cursor.signature(), signature) << "at tick " << tick;
    }
}

// Fills both sides with a loud, changing signal.
void Signal(std::vector<float>& left, std::vector<float>& right) {
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] = 0.9f * std::sin(0.031f * static_cast<float>(i)) + 0.3f * std::sin(0.7f * static_cast<float>(i));
        right[i] = 0.8f * std::sin(0.017f * static_cast<float>(i) + 1.0f);
    }
}

template <typename E> void ExpectBlockEqualsFrames(const char* name) {
    SCOPED_TRACE(name);
    constexpr size_t Frames = 44100;
    std::vector<float> left(Frames), right(Frames);
    Signal(left, right);
    std::vector<float> frameLeft = left, frameRight = right;
    E byFrame;
    for (size_t i = 0; i < Frames; ++i) {
        byFrame.process(&frameLeft[i], &frameRight[i], 1);
    }
    E byBlock;
    for (size_t done = 0; done < Frames; done += 64) {
        const int block = static_cast<int>(std::min<size_t>(64, Frames - done));
        byBlock.process(left.data() + done, right.data() + done, block);
    }
    EXPECT_TRUE(left == frameLeft && right == frameRight) << "the block differs from frame by frame";
    EXPECT_EQ(byBlock.getOutputVoltageLeft(), byFrame.getOutputVoltageLeft());
}

TEST(RenderBlockTest, EveryEffectGivesTheSameSamplesOverABlock) {
    ExpectBlockEqualsFrames<Effect_Chorus>("chorus");
    ExpectBlockEqualsFrames<Effect_Compressor>("compressor");
    ExpectBlockEqualsFrames<Effect_Equalizer>("equalizer");
    ExpectBlockEqualsFrames<Effect_Limiter>("limiter");
    ExpectBlockEqualsFrames<Effect_Reverb>("reverb");
}

// The offline render as it was before the tempo cursor: one walk over the markers for every frame.
class PerFrameRender : public Sequencer {
public:
    explicit PerFrameRender(Editor* editor) : Sequencer(editor) { m_mixer.setLimiterEnabled(false); }

    void render(float* out, unsigned int frames) {
        Project* const project = getProject();
        const uint32_t end = project->getEndTick(false);
        const double secondsPerSample = 1.0 / 44100;
        for (unsigned int done = 0; done < frames; done += 64) {
            const unsigned int block = std::min(64u, frames - done);
            for (unsigned int frame = 0; frame < block; ++frame) {
                Marker* tempo = nullptr;
                Marker* signature = nullptr;
                getPreviousBPMAndTimeSignatureMarker(m_tick, tempo, signature);
                const float bpm = tempo != nullptr ? tempo->getBpm() : project->getBpm();
                const double ticksPerSample = static_cast<double>(bpm / 60.0f) * project->getPPQ() * secondsPerSample;
                const auto whole = static_cast<uint32_t>(std::floor(m_tick));
                if (whole != m_lastWhole) {
                    m_lastWhole = whole;
                    if (whole <= end) {
                        Sequencer::tick(m_tick);
                    }
                }
                m_tick += ticksPerSample;
            }
            m_mixer.render(project, out + static_cast<size_t>(done) * 2, block, 44100);
        }
    }

protected:
    void onNoteOn(Channel* channel, MidiKey key, signed char duplicateId, float velocity, bool) override {
        Synthesizer& synthesizer = channel->getSynthesizer();
        synthesizer.setSampleRare(44100);
        synthesizer.setPizzicatoMode(channel->getActualNoteTriggerMode() == ENoteTriggerMode::Pizzicato);
        synthesizer.noteOn(key, duplicateId, velocity);
    }
    void onNoteOff(Channel* channel, MidiKey key, signed char duplicateId, bool force) override {
        channel->getSynthesizer().noteOff(key, duplicateId, force);
    }

private:
    ChannelMixer m_mixer;
    double m_tick = 0.0;
    uint32_t m_lastWhole = 0xFFFFFFFFu;
};

// A channel with a compressor and a reverb, eight notes, and two tempo changes a tick or two apart on every
// beat (some fall inside one 64-frame block). False when something could not be made.
bool BuildTempoMapProject(Editor& editor, Qvk::SoundFont& font) {
    Project* const project = editor.newProject(nullptr);
    const CommandResult channelResult = editor.executeCommand(CMD_NewChannel(), false);
    auto* const channelValue = dynamic_cast<CMD_NewChannel::RetrunValue*>(channelResult.get());
    const CommandResult trackResult = editor.executeCommand(CMD_NewTrack(), false);
    auto* const trackValue = dynamic_cast<CMD_NewTrack::RetrunValue*>(trackResult.get());
    if (project == nullptr || channelValue == nullptr || trackValue == nullptr) {
        return false;
    }
    Channel* const channel = channelValue->channel;
    channel->setTimbre(Timbre("RenderBlockBank", MidiIoTesting::PresetIndex(font, 0, 0)));
    channel->addEffect(new Effect_Compressor());
    channel->addEffect(new Effect_Reverb());
    trackValue->track->setChannelID(channel->getId());
    Orv::SArray<Track::RawNoteData> notes;
    for (uint32_t beat = 0; beat < 8; ++beat) {
        notes.append(Raw(beat * 96, 72, static_cast<uint8_t>(60 + beat % 12), 0.8f));
        editor.executeCommand(CMD_NewBPMAndTimeSignatureMarker(beat * 96 + 1, true, 90.0f + 7.0f * (beat % 9), false, 4,
                                                               ENoteType::Quarter, true),
                              false);
        editor.executeCommand(
            CMD_NewBPMAndTimeSignatureMarker(beat * 96 + 3, true, 180.0f, false, 4, ENoteType::Quarter, true), false);
    }
    editor.executeCommand(CMD_NewNote(trackValue->track, notes), false);
    project->reorder();
    return true;
}

TEST(RenderBlockTest, OfflineRenderWithATempoMapAndEffectsEqualsThePerFrameRender) {
    Qvk::SoundFont* const font = MidiIoTesting::GmBank("RenderBlockBank");
    if (font == nullptr) {
        GTEST_SKIP() << MidiIoTesting::DebianGmBank << " (Debian package timgm6mb-soundfont) is not installed";
    }
    // Two editors with the same project: synthesizers and effects start from the same state.
    Editor first;
    Editor second;
    ASSERT_TRUE(BuildTempoMapProject(first, *font));
    ASSERT_TRUE(BuildTempoMapProject(second, *font));

    const unsigned int frames = 44100 * 4;
    std::vector<float> reference(static_cast<size_t>(frames) * 2, 0.0f);
    PerFrameRender old(&first);
    old.render(reference.data(), frames);
    ASSERT_GT(*std::max_element(reference.begin(), reference.end()), 0.01f) << "the project rendered silence";

    // Transposition is 0 and no note is flagged, so both send the same notes to the synthesizers.
    ProductAudioRender renderer(&second);
    renderer.setFreq(44100);
    renderer.clear();
    std::vector<float> rendered(static_cast<size_t>(frames) * 2, 0.0f);
    for (unsigned int done = 0; done < frames; done += 4096) {
        renderer.render(rendered.data() + 2 * static_cast<size_t>(done), std::min(4096u, frames - done));
    }
    EXPECT_TRUE(rendered == reference) << "the render differs from the per-frame render";
}

} // namespace
