#pragma once

#include "qvkeditor/synth/sf2/SF2Preset.h"

#include <cstddef>
#include <cstdint>

struct SF2Stream;
struct SF2Voice;
struct SF2Channel;
struct SF2ChannelTable;

// SoundFont 2 synthesizer engine: one plain structure with free-standing operations.
//
// A loaded bank (loadFile/load) owns its presets and samples and is immutable afterwards. A player instance
// (default-constructed, output rate 0) borrows a bank's presets and samples through linkBank and holds its own
// voices and channels; destroying it leaves the borrowed bank alone. Both kinds are freed with close (or by
// destroying the object directly).
//
// No locks: every operation on one instance must come from one thread at a time. Rendering does not
// allocate, lock or log.
struct SF2Synth {
    SF2Synth() = default;
    ~SF2Synth();
    SF2Synth(const SF2Synth&) = delete;
    SF2Synth& operator=(const SF2Synth&) = delete;

    // --- bank (loading and presets) ---

    // Loads a SoundFont 2 file. Null when the file cannot be opened or is not a usable SoundFont; the
    // fault is logged.
    static SF2Synth* loadFile(const char* path);
    // A bank from the `size` bytes at `data` (copied as needed; the caller keeps them).
    static SF2Synth* loadMemory(const uint8_t* data, size_t size);
    // Loads a SoundFont 2 bank from stream. Null on failure (logged).
    static SF2Synth* load(SF2Stream* stream);
    // Frees an instance, with its presets and samples when it owns them. Accepts null.
    static void close(SF2Synth* synth);

    int getPresetCount() const { return presetCount; }
    // Name of the sorted preset index, or null outside the list.
    const char* getPresetName(int index) const;
    // Bank and program number of the sorted preset index; 0 outside the list.
    int getPresetBank(int index) const;
    int getPresetNumber(int index) const;

    // --- player ---

    // The channel, growing the table to channel + 1 entries; null when memory runs out or channel < 0.
    SF2Channel* channelInit(int channel);
    // Sets the channel's preset index (truncated to 16 bits). 0 on failure, else 1.
    int channelSetPresetIndex(int channel, int presetIndex);
    // The channel's preset index, 0 when the channel does not exist.
    int channelGetPresetIndex(int channel) const;
    // Starts a note on a channel; does nothing (returns 1) when the channel does not exist.
    // key: MIDI key 0..127; velocity: 0..1 (0 or below is a note-off).
    int channelNoteOn(int channel, int key, float velocity);
    // Starts every region of the preset that covers key and velocity. Returns 0 only when the voice array
    // could not grow; the voices already started keep sounding.
    int noteOn(int presetIndex, int key, float velocity);
    // Releases the oldest sounding note-on of key with all its regions.
    void noteOff(int presetIndex, int key);
    void channelNoteOff(int channel, int key);
    // Releases every sounding voice of the channel.
    void channelNoteOffAll(int channel);
    // Renders frames frames of interleaved stereo (2 floats per frame) into buffer; when mix is 0 the buffer
    // is cleared first, else the voices are added to what it holds.
    void renderFloat(float* buffer, int frames, int mix);
    // mode: 0, interleaved stereo (the only layout); rate: Hz, 44100 when below 1; gainDB: added to every note.
    void setOutput(int mode, int rate, float gainDB);
    // Quick-releases every voice and drops the channel table (channel note-ons do nothing until a preset
    // index is set again).
    void reset();
    // Stops every voice at once, without release, and restarts the note-on counter, keeping the voice storage
    // and the channels: the instance sounds as it did when freshly linked.
    void stopAllVoices();
    // Stops every voice at once and borrows bank's presets and samples (none when bank is null). An output
    // rate not set yet becomes 44100 Hz.
    void linkBank(const SF2Synth* bank);

    // --- fields ---
    SF2Preset* presets = nullptr;        // sorted by bank, then program, then file order
    float* samples = nullptr;            // sampleCount values, then one zero guard value
    SF2Voice* voices = nullptr;          // voiceCount voices; playingPreset -1 is free
    SF2ChannelTable* channels = nullptr; // null until a channel is set up
    int32_t presetCount = 0;
    int32_t voiceCount = 0;
    int32_t voiceCapacity = 0; // voices the storage holds; voiceCount grows into it without allocating
    uint32_t playIndex = 0;    // note-on counter
    int32_t outputMode = 0;
    float outputRate = 0.0f; // Hz
    float globalGainDB = 0.0f;
    uint32_t sampleCount = 0;
    bool ownsBank = false; // true for a loaded bank: presets and samples are freed with it
    bool widePaths = true; // render on the AVX paths where the processor has them (false: the portable ones)

private:
    void freeBank();
    void freeChannels();
    // The voice to start a region in (quick-releasing the region's exclusive class); null when the voice
    // array cannot grow.
    SF2Voice* takeVoice(int presetIndex, uint32_t group);
    // Moves the voices into storage for `capacity` voices; false (nothing changed) when memory runs out.
    bool reserveVoices(int32_t capacity);
    // Frees the voice storage: every voice stops at once.
    void releaseVoices();
    void releaseOldest(int presetIndex, int channel, int key);
};
