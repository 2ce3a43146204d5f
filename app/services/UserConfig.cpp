/*
 * Reads and writes the user's preferences as a JSON text in the per-user data folder. load asks
 * UserDataFolder for the file's bytes and hands them to loadFromText, which walks the parsed tree
 * section by section and then holds out-of-range values to defaults. Damaged content is copied
 * aside first, or else the file is left alone for the run. save serializes the same keys through
 * toText and writes them through UserDataFolder::WriteFile, unless load set m_leaveFileAlone. The
 * virtual keyboard bindings travel as one "vk,note;..." string, built and parsed by the two static
 * helpers at the end.
 */
#include "app/services/UserConfig.h"

#include "app/services/JsonValues.h"
#include "app/services/UserDataFolder.h"
#include "orvcore/error/SException.h"
#include "orvcore/io/SFile.h"
#include "orvcore/json/SJsonObject.h"
#include "orvcore/json/SJsonParser.h"
#include "orvcore/json/SJsonValue.h"
#include "orvcore/log/SConsole.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace Qvk {

using namespace Json;

namespace {

constexpr const char* ConfigFileName = "Config.json";

// Logs one warning naming the key, the rejected value and the value used instead; the caller makes
// the replacement itself.
void logCorrection(const char* key, const Orv::U8String& value, const Orv::U8String& used) {
    Orv::SConsole::Get()->log(
        Orv::U8String::Format("Config.json: \"%s\" %s is out of range, using %s", key, value.data(), used.data()),
        Orv::ELogType::Warning);
}

// A negative count would break the engine: the default takes its place.
void holdNonNegative(const char* key, int32_t& member, int32_t fallback) {
    // Zero is kept and only values below it are replaced, e.g. max_undo_levels -1 becomes the
    // default 500.
    if (member < 0) {
        logCorrection(key, Orv::U8String::FromInt32(member), Orv::U8String::FromInt32(fallback));
        member = fallback;
    }
}

// A value the preferences window does not offer: the default takes its place.
template <size_t N> void holdToList(const char* key, int32_t& member, const int32_t (&offered)[N], int32_t fallback) {
    // Membership is exact equality, so nothing is rounded: buffer_size 1000, between the offered
    // 768 and 1024, is replaced by the fallback 1024.
    for (const int32_t value : offered) {
        if (member == value) {
            return;
        }
    }
    logCorrection(key, Orv::U8String::FromInt32(member), Orv::U8String::FromInt32(fallback));
    member = fallback;
}

} // namespace

// The bindings come from MakeDefaultVirtualMidiKeys; every other field starts at its in-class
// initializer.
UserConfig::UserConfig() : virtualMidiKeys(MakeDefaultVirtualMidiKeys()) {}

Orv::U8String UserConfig::getFilePath() const {
    // Join yields an empty path when there is no data folder.
    return UserDataFolder::Join(m_dataFolder, ConfigFileName);
}

void UserConfig::load() {
    // Without a folder persistence is off: nothing is read and no load problem is recorded.
    if (m_dataFolder.empty()) {
        return;
    }
    std::vector<uint8_t> content;
    // MaxFileBytes bounds the read. A missing file leaves every field at its current value, and
    // the next save creates the file.
    switch (UserDataFolder::ReadFile(m_dataFolder, ConfigFileName, MaxFileBytes, content)) {
    case UserDataFolder::ReadResult::Missing:
        return;
    case UserDataFolder::ReadResult::NotRegularFile:
        leaveFileAlone("it is not a regular file", "不是普通文件");
        return;
    case UserDataFolder::ReadResult::TooLarge:
        leaveFileAlone("it is larger than 1 MiB", "大于 1 MiB");
        return;
    case UserDataFolder::ReadResult::Failed:
        // ReadFile keeps errno from the failing call across its own close, so strerror here names
        // the real cause.
        leaveFileAlone(std::strerror(errno), "无法打开");
        return;
    case UserDataFolder::ReadResult::Ok:
        break;
    }
    // The text ends at a zero byte, as every zero-terminated reading of the file would; bytes after one are
    // damage too.
    const std::string bytes(content.begin(), content.end());
    // loadFromText runs first, so the keys before a zero byte apply; the && skips the length test
    // when parsing already failed. Example: 10 bytes with a zero at index 5 give strlen 5, so the
    // file counts as damaged even when those first 5 bytes parse whole.
    const bool whole = loadFromText(Orv::U8String(bytes.c_str())) && std::strlen(bytes.c_str()) == bytes.size();
    if (!whole) {
        Orv::SConsole::Get()->log(
            Orv::U8String::Format("Config.json: \"%s\" is damaged, the keys before the damage apply",
                                  getFilePath().data()),
            Orv::ELogType::Warning);
        // Only a kept copy lets a later save replace the file. After a successful copy the fields
        // read so far are used and save may overwrite Config.json.
        if (!keepDamagedCopy(content)) {
            // Without a copy the file is the only record of the user's settings.
            leaveFileAlone("it is damaged and no copy of it could be kept", "文件已损坏，且无法保留其副本");
        }
    }
}

// Writes the bytes unchanged, zero bytes included, through the same replacing write as
// Config.json, so an earlier Config.json.bad is replaced whole.
bool UserConfig::keepDamagedCopy(const std::vector<uint8_t>& content) const {
    Orv::SException error;
    if (!UserDataFolder::WriteFile(m_dataFolder, DamagedCopyName, content.data(), content.size(), &error)) {
        Orv::SConsole::Get()->log(Orv::U8String::Format("Config.json: the damaged file could not be kept as %s: %s",
                                                        DamagedCopyName, error.message()),
                                  Orv::ELogType::Error);
        return false;
    }
    Orv::SConsole::Get()->log(Orv::U8String::Format("Config.json: the damaged file is kept as \"%s\"",
                                                    UserDataFolder::Join(m_dataFolder, DamagedCopyName).data()),
                              Orv::ELogType::Warning);
    return true;
}

// Sets the flag that save() checks before writing. The English reason goes to the log, and the
// user-facing text is kept for getLoadProblem().
void UserConfig::leaveFileAlone(const char* why, const char* userWhy) {
    m_leaveFileAlone = true;
    Orv::SConsole::Get()->log(
        Orv::U8String::Format("Config.json: \"%s\" is not read and will not be written: %s", getFilePath().data(), why),
        Orv::ELogType::Error);
    m_loadProblem = Orv::U8String::Format("设置文件 \"%s\" 无法读取（%s），本次使用默认设置，且不会覆盖该文件。",
                                          getFilePath().data(), userWhy);
}

bool UserConfig::loadFromText(const Orv::U8String& json) {
    // A fault is not reported here: the keys read before it still count.
    Orv::SException error;
    // The parser receives the root pointer's address; the tree it leaves there is what the lookups
    // below walk and what destroyTree frees.
    Orv::SJson* root = Orv::SJsonObject::Create(Orv::U8String("root"));
    // The lookups below run whatever this returns, so after a parse fault the keys before the
    // damage still apply.
    const bool whole = Orv::SJsonParser::ParseKeepingPrefix(&root, json, &error);

    read(root, "log_file", logFile);

    const Orv::SJson* audio = root->getKey("audio");
    read(audio, "device_id", audioDeviceId);
    read(audio, "freq", sampleRate);
    read(audio, "buffer_size", bufferSize);
    read(audio, "asio_enabled", asioEnabled);

    const Orv::SJson* midi = root->getKey("midi");
    read(midi, "device_id", midiDeviceId);
    read(midi, "transpose", transpose);
    // A stored string replaces the whole binding list, defaults included; without the key the
    // current list stays.
    if (const Orv::SJsonValue* keys = valueOf(midi, "virtual_midi_keys")) {
        virtualMidiKeys = ParseVirtualMidiKeys(keys->getString());
    }

    read(root->getKey("ui"), "dpi_scale", dpiScale);

    const Orv::SJson* editor = root->getKey("editor");
    read(editor, "max_undo_levels", maxUndoLevels);
    read(editor, "auto_follow", autoFollow);
    read(editor, "loop_enabled", loopEnabled);
    read(editor, "non_vocalizable_check", nonVocalizableCheck);
    read(editor, "metronome_enabled", metronomeEnabled);
    read(editor, "main_volume", mainVolume);
    read(editor, "channel_panel_enabled", channelPanelEnabled);
    read(editor, "virtual_keyboard_enabled", virtualKeyboardEnabled);
    read(editor, "virtual_keyboard_keyboard_overlay", virtualKeyboardOverlay);
    if (const Orv::SJsonValue* type = valueOf(editor, "notename_type")) {
        noteNameType = Util::NameToNotenameType(type->getString());
    }
    read(editor, "tonic_notename", tonicNoteName);
    read(editor, "notename_local_octave_id", localOctaveNumbering);
    read(editor, "classic_midiview_style", classicMidiViewStyle);
    read(editor, "classic_midiview_style_force_8note_grid", classicMidiViewStyleForce8NoteGrid);
    read(editor, "right_delete_note", rightDeleteNote);
    read(editor, "quick_track_switching", quickTrackSwitching);
    read(editor, "advanced_mixing_features_unlocked", advancedMixingFeaturesUnlocked);
    read(editor, "disable_direct_box_select", disableDirectBoxSelect);
    read(editor, "disable_double_click_put_note", disableDoubleClickPutNote);
    read(editor, "disable_double_click_delete_note", disableDoubleClickDeleteNote);
    read(editor, "disable_midi_view_right_menu", disableMidiViewRightMenu);
    read(editor, "default_tool_drawnote", defaultToolDrawNote);
    read(editor, "disable_right_drag", disableRightDrag);
    read(editor, "disable_direct_note_select", disableDirectNoteSelect);
    read(editor, "default_init_project", defaultInitProject);
    read(editor, "auto_filp_page", autoFlipPage);
    read(editor, "pizzicato_note_name_show_type", pizzicatoNoteNameShowType);

    // The tree is freed before the value checks, which work on the fields alone.
    root->destroyTree();
    // Runs after every parse, damaged or not, so partly read files are checked too.
    holdSafeValues();
    return whole;
}

void UserConfig::holdSafeValues() {
    // A freshly built UserConfig supplies the fallbacks, so they always follow the in-class
    // initializers.
    const UserConfig defaults;
    // The window offers 0.5 to 2: a larger scale makes the main window too large to create.
    if (!std::isfinite(dpiScale) || dpiScale < MinDpiScale || dpiScale > MaxDpiScale) {
        logCorrection("dpi_scale", Orv::U8String::FromFloat(dpiScale, 0), Orv::U8String("1"));
        dpiScale = defaults.dpiScale;
    }
    // NaN has no side to clamp to, so it takes 1. Other values are clamped to the nearest end: 1.5
    // becomes 1 and -0.2 becomes 0.
    if (std::isnan(mainVolume)) {
        logCorrection("main_volume", Orv::U8String("nan"), Orv::U8String("1"));
        mainVolume = 1.0f;
    } else if (mainVolume < 0.0f || mainVolume > 1.0f) {
        const float held = mainVolume < 0.0f ? 0.0f : 1.0f;
        logCorrection("main_volume", Orv::U8String::FromFloat(mainVolume, 0), Orv::U8String::FromFloat(held, 0));
        mainVolume = held;
    }
    // Example: freq 32000 is not in SampleRates and becomes the default 44100.
    holdToList("freq", sampleRate, SampleRates, defaults.sampleRate);
    holdToList("buffer_size", bufferSize, BufferSizes, defaults.bufferSize);
    holdNonNegative("max_undo_levels", maxUndoLevels, defaults.maxUndoLevels);
}

// Builds the keys that loadFromText reads, in a different order, which lookup by key does not
// mind. virtualKeyboardTranspose is not among them, so it never reaches the file.
Orv::U8String UserConfig::toText() const {
    Orv::SJson* root = Orv::SJsonObject::Create(Orv::U8String("root"));
    (*root)[text("log_file", logFile)];

    // Each section is created as a named object, filled by the chained brackets and then attached
    // to root.
    Orv::SJson* audio = Orv::SJsonObject::Create(Orv::U8String("audio"));
    (*audio)[number("device_id", audioDeviceId)][number("freq", sampleRate)][number("buffer_size", bufferSize)]
            [boolean("asio_enabled", asioEnabled)];
    (*root)[audio];

    Orv::SJson* midi = Orv::SJsonObject::Create(Orv::U8String("midi"));
    (*midi)[number("device_id", midiDeviceId)][number("transpose", transpose)]
           [text("virtual_midi_keys", FormatVirtualMidiKeys(virtualMidiKeys))];
    (*root)[midi];

    Orv::SJson* ui = Orv::SJsonObject::Create(Orv::U8String("ui"));
    (*ui)[decimal("dpi_scale", dpiScale)];
    (*root)[ui];

    Orv::SJson* editor = Orv::SJsonObject::Create(Orv::U8String("editor"));
    (*editor)[number("max_undo_levels", maxUndoLevels)][boolean("auto_follow", autoFollow)]
             [boolean("loop_enabled", loopEnabled)][boolean("non_vocalizable_check", nonVocalizableCheck)]
             [boolean("quick_track_switching", quickTrackSwitching)][boolean("metronome_enabled", metronomeEnabled)]
             [boolean("virtual_keyboard_enabled", virtualKeyboardEnabled)]
             [boolean("virtual_keyboard_keyboard_overlay", virtualKeyboardOverlay)][decimal("main_volume", mainVolume)]
             [boolean("channel_panel_enabled", channelPanelEnabled)]
             [text("notename_type", Util::NotenameTypeToName(noteNameType))]
             [boolean("notename_local_octave_id", localOctaveNumbering)][boolean("tonic_notename", tonicNoteName)]
             [boolean("classic_midiview_style", classicMidiViewStyle)]
             [boolean("classic_midiview_style_force_8note_grid", classicMidiViewStyleForce8NoteGrid)]
             [boolean("right_delete_note", rightDeleteNote)]
             [boolean("advanced_mixing_features_unlocked", advancedMixingFeaturesUnlocked)]
             [boolean("disable_direct_box_select", disableDirectBoxSelect)]
             [boolean("disable_direct_note_select", disableDirectNoteSelect)]
             [boolean("disable_double_click_put_note", disableDoubleClickPutNote)]
             [boolean("disable_double_click_delete_note", disableDoubleClickDeleteNote)]
             [boolean("disable_midi_view_right_menu", disableMidiViewRightMenu)]
             [text("default_init_project", defaultInitProject)][boolean("disable_right_drag", disableRightDrag)]
             [boolean("auto_filp_page", autoFlipPage)][boolean("default_tool_drawnote", defaultToolDrawNote)]
             [number("pizzicato_note_name_show_type", pizzicatoNoteNameShowType)];
    (*root)[editor];

    const Orv::U8String written = root->stringify(true, false, 0);
    // The tree is freed once its text has been made.
    root->destroyTree();
    return written;
}

bool UserConfig::save() const {
    if (m_dataFolder.empty()) {
        return false;
    }
    // After load left the file alone nothing is written, so an unreadable file, or a damaged one
    // that could not be copied, survives the run.
    if (m_leaveFileAlone) {
        Orv::SConsole::Get()->log(Orv::U8String("UserConfig::save(): Config.json was not read, it is left as it is"),
                                  Orv::ELogType::Warning);
        return false;
    }
    const Orv::U8String written = toText();
    Orv::SException error;
    // The text without its terminating zero.
    if (!UserDataFolder::WriteFile(m_dataFolder, ConfigFileName, written.data(), written.size() - 1, &error)) {
        Orv::SConsole::Get()->log(Orv::U8String::Format("UserConfig::save() stream.open failed! %s", error.message()),
                                  Orv::ELogType::Error);
        // The handler is optional; an empty std::function is not called.
        if (m_saveFailed) {
            m_saveFailed(Orv::U8String(error.message()));
        }
        return false;
    }
    return true;
}

Orv::SArray<UserConfig::VirtualMidiKey> UserConfig::MakeDefaultVirtualMidiKeys() {
    // Bottom letter row and home row from C4, then top letter row and digit row from C5.
    static const struct {
        int32_t vk;
        const char* note;
    } bindings[] = {
        {90, "C4"},  {83, "#C4"}, {88, "D4"},  {68, "#D4"},  {67, "E4"},  {86, "F4"},  {71, "#F4"}, {66, "G4"},
        {72, "#G4"}, {78, "A4"},  {74, "#A4"}, {77, "B4"},   {188, "C5"}, {76, "#C5"}, {190, "D5"}, {186, "#D5"},
        {191, "E5"}, {81, "C5"},  {50, "#C5"}, {87, "D5"},   {51, "#D5"}, {69, "E5"},  {82, "F5"},  {53, "#F5"},
        {84, "G5"},  {54, "#G5"}, {89, "A5"},  {55, "#A5"},  {85, "B5"},  {73, "C6"},  {57, "#C6"}, {79, "D6"},
        {48, "#D6"}, {80, "E6"},  {219, "F6"}, {187, "#F6"}, {221, "G6"},
    };
    // C5 to E5 appear in both groups, so two computer keys can play the same note.
    Orv::SArray<VirtualMidiKey> keys;
    for (const auto& binding : bindings) {
        keys.append(VirtualMidiKey{binding.vk, MidiKey(Orv::U8String(binding.note))});
    }
    return keys;
}

// Example: "90,60;83,61" gives two bindings. Parts after the second comma are ignored, and a piece
// like "90" binds nothing.
Orv::SArray<UserConfig::VirtualMidiKey> UserConfig::ParseVirtualMidiKeys(const Orv::U8String& text) {
    Orv::SArray<VirtualMidiKey> keys;
    Orv::SArray<Orv::U8String> pieces;
    text.split(pieces, Orv::U8String(";"));
    for (const Orv::U8String& piece : pieces) {
        Orv::SArray<Orv::U8String> parts;
        piece.split(parts, Orv::U8String(","));
        // A piece without both a computer key and a MIDI key binds nothing.
        if (parts.size() < 2) {
            continue;
        }
        // The note number is cast to uint8_t, so out-of-range values wrap: 300 becomes 44.
        keys.append(VirtualMidiKey{parts[0].toInt32(), MidiKey(static_cast<uint8_t>(parts[1].toInt32()))});
    }
    return keys;
}

// Reverses ParseVirtualMidiKeys: the bindings {90,60} and {83,61} give "90,60;83,61", and an empty
// list gives an empty string.
Orv::U8String UserConfig::FormatVirtualMidiKeys(const Orv::SArray<VirtualMidiKey>& keys) {
    Orv::U8String text;
    for (const VirtualMidiKey& binding : keys) {
        // A separator goes before every binding but the first.
        if (!text.empty()) {
            text += ';';
        }
        text += Orv::U8String::FromInt32(binding.vk);
        text += ',';
        text += Orv::U8String::FromUInt32(binding.key.number());
    }
    return text;
}

} // namespace Qvk
