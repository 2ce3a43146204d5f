/*
 * Renders a project offline into interleaved stereo. render moves a fractional tick position
 * forward sample by sample at the tempo in force, and hands each newly reached whole tick to the
 * sequencer, which starts and ends notes through the callbacks here. The channel mixer then mixes
 * each block of up to 64 frames. The note callbacks drive each channel's synthesizer at the
 * renderer's sample rate, using the channel's own transposition. clear resets the sequencer, the
 * synthesizers and the tick position, so the next render starts from silence at tick 0.
 */
#include "qvkeditor/player/ProductAudioRender.h"

#include "qvkeditor/player/ChannelMixer.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/synth/Synthesizer.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace Qvk {

namespace {

// Frames per mixer call. The tempo cursor is also sought again once per block, so marker edits
// made between blocks are picked up.
constexpr unsigned int RenderBlockFrames = 64;

} // namespace

ProductAudioRender::ProductAudioRender(Editor* editor) : Sequencer(editor), m_mixer(std::make_unique<ChannelMixer>()) {
    // The export mix is not passed through the mixer's limiter.
    m_mixer->setLimiterEnabled(false);
}

ProductAudioRender::~ProductAudioRender() = default;

void ProductAudioRender::clear() {
    Sequencer::clear();
    if (Project* const project = getProject()) {
        const std::lock_guard<Project> guard(*project);
        project->forEachChannel([](Channel* channel) {
            ClearLastActiveNote(channel);
            channel->resetSound();
        });
        if (Channel* const main = project->getMainChannel()) {
            main->resetSound();
        }
    }
    m_progress = 0;
    m_renderTick = 0.0;
    // All ones, so that tick 0 counts as a new whole tick on the very first frame.
    m_lastWholeTick = 0xFFFFFFFFu;
}

// Example: key 60 on a channel transposed by +12 sounds at 72. The result is clamped to the MIDI
// range 0 to 127, so the cast to uint8_t cannot wrap.
int ProductAudioRender::soundingKey(Channel* channel, MidiKey key) const {
    // The channel's transposition always applies; the player's temporary transposition does not.
    return std::clamp(key.number() + channel->getActualTranspose(false, 0), 0, 127);
}

void ProductAudioRender::onNoteOn(Channel* channel, MidiKey key, signed char duplicateId, float velocity, bool) {
    Synthesizer& synthesizer = channel->getSynthesizer();
    synthesizer.setSampleRare(m_sampleRate);
    synthesizer.setPizzicatoMode(channel->getActualNoteTriggerMode() == ENoteTriggerMode::Pizzicato);
    synthesizer.noteOn(MidiKey(static_cast<uint8_t>(soundingKey(channel, key))), duplicateId, velocity);
}

void ProductAudioRender::onNoteOff(Channel* channel, MidiKey key, signed char duplicateId, bool force) {
    channel->getSynthesizer().noteOff(MidiKey(static_cast<uint8_t>(soundingKey(channel, key))), duplicateId, force);
}

void ProductAudioRender::onNoteOffAll(Channel* channel) {
    silenceSynthesizers(channel);
}

void ProductAudioRender::render(float* out, unsigned int frames) {
    Project* const project = getProject();
    if (project == nullptr || out == nullptr) {
        return;
    }
    const uint32_t end = project->getEndTick(false);
    const double secondsPerSample = 1.0 / m_sampleRate;
    const short ppq = project->getPPQ();
    for (unsigned int done = 0; done < frames; done += RenderBlockFrames) {
        const unsigned int block = std::min(RenderBlockFrames, frames - done);
        // One walk over the markers per block; within it the cursor only moves forward.
        m_tempoCursor.seek(project, m_renderTick);
        for (unsigned int frame = 0; frame < block; ++frame) {
            m_tempoCursor.advance(m_renderTick);
            const Project::BPMAndTimeSignatureMarker* const tempo = m_tempoCursor.tempo();
            const float bpm = tempo != nullptr ? tempo->getBpm() : project->getBpm();
            // Example: 120 BPM with PPQ 480 at 44100 Hz gives 2 beats/s × 480 = 960 ticks/s, about
            // 0.0218 ticks per sample.
            const double ticksPerSample = static_cast<double>(bpm / 60.0f) * ppq * secondsPerSample;
            const auto whole = static_cast<uint32_t>(std::floor(m_renderTick));
            if (whole != m_lastWholeTick) {
                m_lastWholeTick = whole;
                // Past the project's end tick no new ticks are sequenced, but the mixer still
                // renders the remaining frames.
                if (whole <= end) {
                    Sequencer::tick(m_renderTick);
                }
            }
            m_renderTick += ticksPerSample;
        }
        // Each frame is two floats, so a block that starts `done` frames in begins done × 2 floats
        // into `out`.
        m_mixer->render(project, out + static_cast<size_t>(done) * 2, block, m_sampleRate);
        m_progress += block;
    }
}

} // namespace Qvk
