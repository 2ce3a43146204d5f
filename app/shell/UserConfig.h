#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/string/U8String.h"
#include "qvkcore/util/MidiKey.h"
#include "qvkcore/util/Util.h"

#include <cstdint>
#include <functional>
#include <utility>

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

    // Reads Config.json. A missing file leaves every field as it is; damaged JSON applies the keys before
    // the damage. Values that would break the program are held to safe ones, with a log line.
    void load();
    // Applies the keys of a JSON text, as load does with the file's content.
    void loadFromText(const Orv::U8String& text);
    // Writes every field to Config.json, replacing the file whole; a failure is logged, the old file stays
    // and the failure handler hears why. True when the file was written.
    bool save() const;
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

private:
    // Holds values that would break the program to safe ones, with a log line each.
    void holdSafeValues();

    Orv::U8String m_dataFolder;
    SaveFailedHandler m_saveFailed;
};

} // namespace Qvk
