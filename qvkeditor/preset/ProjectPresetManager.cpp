/*
 * Reads new-project presets from JSON files and keeps them in an array for lookup by id. The
 * constructor finds the folder's json files and hands each path to load. load default-constructs a
 * preset, lets parse fill it and appends it only when parse succeeds. parse reads the whole file
 * through ReadText, builds a JSON tree owned by a unique_ptr whose deleter frees the tree, and
 * copies each key it finds, so absent keys keep the ProjectPreset defaults. Counts and keys are
 * clamped into range rather than refused.
 */
#include "qvkeditor/preset/ProjectPresetManager.h"

#include "orvcore/io/SFile.h"
#include "orvcore/io/SFileInfo.h"
#include "orvcore/io/SFileReadStream.h"
#include "orvcore/json/SJson.h"
#include "orvcore/json/SJsonValue.h"
#include "orvcore/log/SConsole.h"
#include "qvkcore/util/Util.h"
#include "qvkeditor/config/Config.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace Qvk {

namespace {

// Far beyond any real preset; a larger file is taken as damaged rather than read into memory.
constexpr unsigned MaxPresetFileSize = 1u << 20;

// Lets unique_ptr free a parsed tree through its own destroyTree; unique_ptr never hands a null
// root to it.
struct JsonTreeDeleter {
    void operator()(Orv::SJson* root) const { root->destroyTree(); }
};

// The scalar under `key` of `node`; null when the key is absent or holds an object or array.
const Orv::SJsonValue* ValueOf(const Orv::SJson* node, const char* key) {
    return dynamic_cast<const Orv::SJsonValue*>(node->getKey(key));
}

// Clamps in 64 bits before narrowing to T, so out-of-range values land on the nearest bound
// instead of wrapping: 100 tracks become 64, and -3 become 0.
template <typename T> T Clamp(int64_t value, T low, T high) {
    return static_cast<T>(std::clamp<int64_t>(value, low, high));
}

// The whole file as text; false when it cannot be opened or read, or is too large to be a preset.
bool ReadText(const Orv::U8String& path, Orv::U8String& text) {
    Orv::SFileReadStream stream;
    if (!stream.open(path)) {
        return false;
    }
    // Checked before allocating, so a huge file costs no memory; the buffer gets one extra byte
    // for the terminator.
    const unsigned size = stream.size();
    if (size > MaxPresetFileSize) {
        return false;
    }
    auto bytes = std::make_unique<char[]>(static_cast<size_t>(size) + 1);
    // An empty file skips the read and gives the empty text.
    if (size > 0 && stream.read(bytes.get(), size) != size) {
        return false;
    }
    bytes[size] = '\0'; // a zero byte inside the file ends the text there, like a break in the JSON
    text = Orv::U8String(bytes.get());
    return true;
}

void ReadInstrument(const Orv::SJson* node, ProjectPreset::InstrumentConfig& instrument) {
    // The timbre text is split at the colon into sound-font name and preset index; the literal
    // text null leaves both defaults.
    if (const auto* timbre = ValueOf(node, "timbre")) {
        const Orv::U8String text = timbre->getString();
        if (text != Orv::U8String("null")) {
            Orv::U8String index;
            text.cut(Orv::U8String(":"), &instrument.timbreName, &index);
            instrument.timbrePresetIndex = index.toInt32();
        }
    }
    if (const auto* transpose = ValueOf(node, "transpose")) {
        instrument.transpose = static_cast<int16_t>(transpose->getNumber());
    }
    // A present range replaces the default all-playable one: every key is cleared, then each
    // listed number marks one key, so an empty list leaves no key playable. Non-scalar elements
    // are skipped, and numbers outside 0 to 127 mark the nearest end key, so 200 marks key 127.
    if (const Orv::SJson* range = node->getKey("range")) {
        std::memset(instrument.range, 0, sizeof(instrument.range));
        for (const Orv::SJson* element : range->getChildren()) {
            if (const auto* key = dynamic_cast<const Orv::SJsonValue*>(element)) {
                instrument.range[Clamp<int>(key->getNumber(), 0, 127)] = 1;
            }
        }
    }
    if (const auto* mode = ValueOf(node, "note_trigger_mode")) {
        // Only the exact text pizzicato gives 1; any other text gives 2, sustain.
        instrument.noteTriggerMode = mode->getString() == Orv::U8String("pizzicato") ? 1 : 2;
    }
    if (const auto* spacing = ValueOf(node, "note_effective_trigger_spacing")) {
        instrument.noteEffectiveTriggerSpacing = static_cast<float>(spacing->getFloat());
    }
    if (const auto* generator = ValueOf(node, "drawing_generator")) {
        const Orv::U8String name = generator->getString();
        if (name != Orv::U8String("null")) {
            instrument.drawingGenerator = name;
        }
    }
    if (const auto* unitLength = ValueOf(node, "unit_lenght")) {
        instrument.unitLength = static_cast<float>(unitLength->getFloat());
    }
}

} // namespace

// Concurrent first callers wait until the single construction finishes, as C++ guarantees for
// function-local statics.
ProjectPresetManager* ProjectPresetManager::Get() {
    // Run-time data lies beside the program, not in the working directory.
    static ProjectPresetManager manager(Config::ProgramFolder() + Orv::U8String("/presets"));
    return &manager;
}

ProjectPresetManager::ProjectPresetManager(const Orv::U8String& folder) {
    Orv::U16String folderText;
    folderText.fromString(folder);
    Orv::U16String extensions;
    extensions.fromString(Orv::U8String("json"));
    const Orv::SArray<Orv::SFileInfo> files =
        Orv::SFile::FindFiles(folderText, false, extensions, Orv::U16String(), false, false);
    // Each found file goes through load, so an unreadable file is skipped without stopping the
    // scan.
    for (const Orv::SFileInfo& file : files) {
        load(file.path.toString());
    }
}

// Linear search that returns the first match; the empty id is refused first, so presets without an
// id stay in the list but are never returned here.
const ProjectPreset* ProjectPresetManager::getProjectPreset(const Orv::U8String& id) const {
    if (id.empty()) {
        return nullptr;
    }
    for (const ProjectPreset& preset : m_presets) {
        if (preset.id == id) {
            return &preset;
        }
    }
    return nullptr;
}

void ProjectPresetManager::load(const Orv::U8String& path) {
    // Starts from the defaults, so every key the file lacks keeps its default value.
    ProjectPreset preset;
    if (parse(preset, path)) {
        m_presets.append(preset);
    }
}

bool ProjectPresetManager::parse(ProjectPreset& preset, const Orv::U8String& path) {
    const Orv::U8String name = Util::ExtractFileNameFromPath(path, false);
    Orv::U8String text;
    // An unreadable file is logged and refused, and load then appends nothing.
    if (!ReadText(path, text)) {
        Orv::SConsole::Get()->log(Orv::U8String("Read preset.. ") + name + Orv::U8String("failed!"),
                                  Orv::ELogType::Error);
        return false;
    }
    // A text that breaks off still gives the tree read up to the fault (the parser logs the fault).
    const std::unique_ptr<Orv::SJson, JsonTreeDeleter> root(Orv::SJson::CreateFromString(text, nullptr));
    Orv::SConsole::Get()->log(Orv::U8String("Read preset.. ") + name, Orv::ELogType::Log);
    // No tree at all still counts as success: the preset is kept with every default and an empty
    // id.
    if (root == nullptr) {
        return true;
    }

    if (const auto* title = ValueOf(root.get(), "title")) {
        preset.title = title->getString();
    }
    if (const auto* id = ValueOf(root.get(), "id")) {
        preset.id = id->getString();
    }
    if (const Orv::SJson* instrument = root->getKey("instrument")) {
        ReadInstrument(instrument, preset.instrument);
    }
    if (const Orv::SJson* initial = root->getKey("initial_config")) {
        if (const auto* tracks = ValueOf(initial, "tracks")) {
            preset.initialTrackCount = Clamp<int32_t>(tracks->getNumber(), 0, 64);
        }
        if (const auto* channels = ValueOf(initial, "channels")) {
            preset.initialChannelCount = Clamp<int32_t>(channels->getNumber(), 0, 16);
        }
    }
    return true;
}

} // namespace Qvk
