#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/string/U8String.h"
#include "qvkcore/util/MidiKey.h"
#include "qvkcore/util/Util.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Qvk {

// The user's preferences, kept in "Config.json" in the per-user data folder. The windows change the fields
// directly and then call save(). UI thread only.
class UserConfig {
public:
    // One computer key of the virtual MIDI keyboard and the MIDI key it plays.
    struct VirtualMidiKey {
        int32_t vk = 0; // Windows virtual-key code (Orv::SKey numbers)
        MidiKey key;    // 0 to 255
        bool operator==(const VirtualMidiKey& other) const = default;
    };

    // Every field at its default; the key bindings are MakeDefaultVirtualMidiKeys().
    UserConfig();

    // The folder holding Config.json (no trailing "/"); empty turns persistence off: load reads nothing
    // and save writes nothing.
    void setDataFolder(const Orv::U8String& folder) { m_dataFolder = folder; }
    const Orv::U8String& getDataFolder() const { return m_dataFolder; }
    // The file's path, empty when there is no data folder.
    Orv::U8String getFilePath() const;

    // The largest Config.json that is read (1 MiB): a real one holds a few kilobytes.
    static constexpr uint64_t MaxFileBytes = 1u << 20;
    // The copy a damaged Config.json is kept as, beside it, before anything is written over it.
    static constexpr const char* DamagedCopyName = "Config.json.bad";

    // Reads Config.json. A missing file leaves every field as it is. Damage of any kind (a cut, a syntax
    // fault, bytes that are not text) applies the keys before it, and the file is first copied to
    // Config.json.bad (one copy, replaced by the next damaged file). A file larger than MaxFileBytes or one
    // that is not a regular file (a folder, a pipe) is not read: the fields stay, getLoadProblem() says why,
    // and save() never writes over it. Values that would break the program are held to safe ones, with a log
    // line.
    void load();
    // Applies the keys of a JSON text, as load does with the file's content; false when the text was damaged
    // (the keys before the damage still apply).
    bool loadFromText(const Orv::U8String& text);
    // Writes every field to Config.json, replacing the file whole; a failure is logged, the old file stays
    // and the failure handler hears why. True when the file was written. Writes nothing after load() left the
    // file alone.
    bool save() const;
    // The user's message when load() could not read the file and leaves it alone; empty otherwise.
    const Orv::U8String& getLoadProblem() const { return m_loadProblem; }
    // Called after a failed write with the fault's text (may be empty: nothing is called).
    using SaveFailedHandler = std::function<void(const Orv::U8String& fault)>;
    void setSaveFailedHandler(SaveFailedHandler handler) { m_saveFailed = std::move(handler); }
    // The JSON text that save writes.
    Orv::U8String toText() const;

    // The 37 default bindings: bottom letter row and home row play C4 to E5, top letter row and digit row
    // C5 to G6.
    static Orv::SArray<VirtualMidiKey> MakeDefaultVirtualMidiKeys();
    // "vk,note" pairs joined by ";". Pieces without "," are skipped.
    static Orv::SArray<VirtualMidiKey> ParseVirtualMidiKeys(const Orv::U8String& text);
    static Orv::U8String FormatVirtualMidiKeys(const Orv::SArray<VirtualMidiKey>& keys);

    // "audio"
    int32_t audioDeviceId = -1;
    int32_t sampleRate = 44100; // Hz
    int32_t bufferSize = 1024;  // frames
    bool asioEnabled = false;
    // "midi"
    int32_t midiDeviceId = -1;
    int32_t transpose = 0; // semitones
    Orv::SArray<VirtualMidiKey> virtualMidiKeys;
    // "ui"
    float dpiScale = 1.0f;
    // "editor"
    int32_t maxUndoLevels = 500;
    bool autoFollow = false;
    bool loopEnabled = true;
    bool nonVocalizableCheck = true;
    bool metronomeEnabled = false;
    float mainVolume = 1.0f; // linear gain, 0 to 1
    bool channelPanelEnabled = false;
    bool virtualKeyboardEnabled = false;
    bool virtualKeyboardOverlay = true;
    // Semitones the virtual keyboard shifts what it plays, -64..64; held for the run, never written.
    int32_t virtualKeyboardTranspose = 0;
    ENoteNameType noteNameType = ENoteNameType::PitchAndGID;
    bool tonicNoteName = false;
    bool localOctaveNumbering = true;
    bool classicMidiViewStyle = false;
    bool classicMidiViewStyleForce8NoteGrid = false;
    bool rightDeleteNote = false;
    bool quickTrackSwitching = true;
    bool advancedMixingFeaturesUnlocked = false;
    bool disableDirectBoxSelect = false;
    bool disableDoubleClickPutNote = false;
    bool disableDoubleClickDeleteNote = false;
    bool disableMidiViewRightMenu = false;
    bool defaultToolDrawNote = false;
    bool disableRightDrag = false;
    bool disableDirectNoteSelect = false;
    Orv::U8String defaultInitProject; // an instrument class name; empty for none
    bool autoFlipPage = false;
    int8_t pizzicatoNoteNameShowType = 0;
    // root
    Orv::U8String logFile; // a file name inside the data folder; empty for none

    // The display scales and audio values the preferences window offers.
    static constexpr float MinDpiScale = 0.5f;
    static constexpr float MaxDpiScale = 2.0f;
    static constexpr int32_t SampleRates[] = {22050, 44100, 48000, 88200, 96000};
    static constexpr int32_t BufferSizes[] = {64, 96, 128, 192, 256, 384, 512, 768, 1024, 1536, 2048, 4096};

private:
    // Holds values that would break the program to safe ones, with a log line each.
    void holdSafeValues();
    // Copies a damaged file's bytes to Config.json.bad; false (logged) when that failed.
    bool keepDamagedCopy(const std::vector<uint8_t>& content) const;
    // Leaves the file alone for this run: loads nothing from it and never writes over it.
    void leaveFileAlone(const char* why, const char* userWhy);

    Orv::U8String m_dataFolder;
    SaveFailedHandler m_saveFailed;
    Orv::U8String m_loadProblem;
    bool m_leaveFileAlone = false;
};

} // namespace Qvk
