/*
 * Keeps drawing-style presets as JSON files in one folder and finds, writes and applies them.
 * Names pass IsValidName and PathOf before they become paths, and PathOf also checks that the file
 * would sit directly in the folder. List and Load read files through ReadSmallFile and Parse, and
 * List keeps only files whose "class" and "instrument" strings equal the classes asked for. Save
 * writes the style's serialized tree with an added "instrument" member. Load resets the style to
 * its defaults before applying the file.
 */
#include "app/generator/GeneratorStylePresets.h"

#include "app/services/ProgramHost.h"
#include "app/services/UserDataFolder.h"
#include "orvcore/error/SException.h"
#include "orvcore/json/SJson.h"
#include "orvcore/json/SJsonValue.h"
#include "orvcore/log/SConsole.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SDynamicObject.h"
#include "qvkeditor/generator/GeneratorProgram.h"
#include "qvkeditor/generator/GeneratorStyle.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

namespace Qvk::GeneratorStylePresets {

namespace {

constexpr const char* FolderName = "GeneratorStylePresets";

// The whole file, or nothing when it cannot be read or is too large to be a preset.
std::optional<std::string> ReadSmallFile(const std::string& path) {
    // The error_code overload reports a missing file or a folder through `error` rather than
    // throwing, and either case gives nullopt.
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > MaxFileSize) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // Reads up to end of file in binary mode, so line endings reach the parser unchanged.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // bad() is checked rather than fail(), because reaching end of file sets failbit on a read
    // that succeeded.
    if (in.bad()) {
        return std::nullopt;
    }
    return text;
}

// The parsed tree (the caller destroys it), or null when the text is no JSON.
Orv::SJson* Parse(const std::string& text) {
    Orv::SException error;
    Orv::SJson* root = Orv::SJson::CreateFromString(Orv::U8String(text.c_str()), &error);
    // A non-zero code means the text did not parse; any partial tree is destroyed so that the
    // caller gets either a whole tree or null.
    if (error.code() != 0) {
        if (root != nullptr) {
            root->destroyTree();
        }
        return nullptr;
    }
    return root;
}

const Orv::SJsonValue* StringMember(const Orv::SJson& root, const char* key) {
    // Null when the key is absent or names a node that is not a plain value, such as an object or
    // array.
    return dynamic_cast<const Orv::SJsonValue*>(root.getKey(key));
}

} // namespace

std::string Folder(const std::string& dataFolder) {
    // With no data folder there is no preset folder, and every caller treats "" as "nowhere".
    if (dataFolder.empty()) {
        return {};
    }
    return (std::filesystem::path(dataFolder) / FolderName).string();
}

std::string Folder() {
    const ProgramHost* application = ProgramHost::Get();
    // Null host gives "" just as an empty data path does, through the overload above.
    return application != nullptr ? Folder(application->getAppDataPath().data()) : std::string();
}

bool IsValidName(const Orv::U8String& name) {
    const std::string text = name.data();
    // Rejects "..", which would climb out of the folder, as well as any name that merely contains
    // two dots, such as "a..b".
    if (text.empty() || text.find("..") != std::string::npos) {
        return false;
    }
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Separators, C0 control bytes and DEL are refused byte by byte; bytes of 0x80 and above
        // pass, so UTF-8 names are kept.
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) {
            return false;
        }
    }
    const auto edge = [](char c) { return c == '.' || c == ' '; };
    // A leading or trailing dot or ASCII space is refused, for example ".hidden" or "name ".
    if (edge(text.front()) || edge(text.back())) {
        return false;
    }
    // Blanks beyond ASCII at either end as well: no-break, ideographic and the other Unicode spaces.
    const auto blank = [](char16_t unit) {
        return unit == 0x00A0 || unit == 0x1680 || (unit >= 0x2000 && unit <= 0x200B) || unit == 0x202F ||
               unit == 0x205F || unit == 0x3000 || unit == 0xFEFF;
    };
    char16_t first = 0;
    char16_t last = 0;
    // Walks the decoded characters once: `first` is set on the first pass, and `last` ends as the
    // final character.
    for (const auto character : name) {
        if (first == 0) {
            first = character.to_char16();
        }
        last = character.to_char16();
    }
    return !blank(first) && !blank(last);
}

std::string PathOf(const std::string& folder, const Orv::U8String& name) {
    if (folder.empty() || !IsValidName(name)) {
        return {};
    }
    const std::filesystem::path path = std::filesystem::path(folder) / (std::string(name.data()) + ".json");
    // The name holds no separator, but the check stands on its own: the file's folder is the preset folder.
    std::error_code error;
    // Both sides are made canonical so that links or "." parts in `folder` do not make equal
    // folders compare unequal. For example, folder "/d/P" and name "a" give "/d/P/a.json", whose
    // parent equals "/d/P".
    const std::filesystem::path parent = std::filesystem::weakly_canonical(path, error).parent_path();
    const std::filesystem::path expected = std::filesystem::weakly_canonical(folder, error);
    if (error || parent != expected) {
        return {};
    }
    return path.string();
}

bool Matches(const Orv::SJson& root, const char* instrumentClass, const char* styleClass) {
    const Orv::SJsonValue* style = StringMember(root, "class");
    const Orv::SJsonValue* instrument = StringMember(root, "instrument");
    // Each of the four pointers must be non-null before either string is compared, so a preset
    // with no "instrument" key never matches.
    return style != nullptr && instrument != nullptr && instrumentClass != nullptr && styleClass != nullptr &&
           style->getString() == Orv::U8String(styleClass) && instrument->getString() == Orv::U8String(instrumentClass);
}

std::vector<std::string> List(const std::string& folder, const char* instrumentClass, const char* styleClass) {
    std::vector<std::string> found;
    std::error_code error;
    // Uses the non-throwing iterator: a folder that is missing or unreadable gives an empty list,
    // and the loop stops at the first increment error.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::filesystem::path& path = it->path();
        std::error_code typeError;
        // is_regular_file returns false when it fails, so entries whose type cannot be read are
        // skipped.
        if (path.extension() != ".json" || !it->is_regular_file(typeError)) {
            continue;
        }
        const std::optional<std::string> text = ReadSmallFile(path.string());
        if (!text) {
            continue;
        }
        Orv::SJson* root = Parse(*text);
        if (root == nullptr) {
            continue;
        }
        if (Matches(*root, instrumentClass, styleClass)) {
            found.push_back(path.string());
        }
        root->destroyTree();
    }
    return found;
}

SaveResult Save(const std::string& folder, const Orv::U8String& name, Orv::SDynamicObject& style,
                const char* instrumentClass) {
    if (!IsValidName(name)) {
        return SaveResult::InvalidName;
    }
    // The name is already valid here, so an empty path means either that there is no folder
    // (WriteFailed) or that the file would land outside it (InvalidName).
    if (PathOf(folder, name).empty()) {
        // Without a data folder nothing is written anywhere.
        return folder.empty() ? SaveResult::WriteFailed : SaveResult::InvalidName;
    }
    // The style's own tree already carries its "class"; the "instrument" member is appended to it
    // before the text is written.
    Orv::SJson* tree = style.serialize(true);
    if (tree == nullptr) {
        return SaveResult::WriteFailed;
    }
    tree->add(Orv::SJsonValue::Create(Orv::U8String("instrument"))->setString(Orv::U8String(instrumentClass)));
    const Orv::U8String text = tree->stringify(true, false, 0);
    // The tree is destroyed once its text is taken, before the write, so no path out of this
    // function leaks it.
    tree->destroyTree();
    const std::string fileName = std::string(name.data()) + ".json";
    Orv::SException error;
    if (!UserDataFolder::WriteFile(Orv::U8String(folder.c_str()), fileName.c_str(), text.data(), text.size() - 1,
                                   &error)) {
        Orv::LogError(Orv::U8String("generator preset: \"") + Orv::U8String(fileName.c_str()) +
                      Orv::U8String("\" write failed: ") + Orv::U8String(error.message()));
        return SaveResult::WriteFailed;
    }
    return SaveResult::Saved;
}

bool Load(const std::string& path, GeneratorProgram& program) {
    const std::optional<std::string> text = ReadSmallFile(path);
    if (!text) {
        Orv::SConsole::Get()->log(Orv::U8String("generator preset: \"") + Orv::U8String(path.c_str()) +
                                      Orv::U8String("\" oepn failed!"),
                                  Orv::ELogType::Log);
        return false;
    }
    Orv::SJson* root = Parse(*text);
    if (root == nullptr) {
        Orv::SConsole::Get()->log(Orv::U8String(" GeneratorStylePreset json load failed!"), Orv::ELogType::Error);
        return false;
    }
    // resetStyle comes first because a preset holds only the fields it changed: any field it
    // leaves out returns to its default instead of keeping the current value.
    if (GeneratorStyle* style = program.getStyle()) {
        program.resetStyle();
        style->unserialize(root);
    }
    root->destroyTree();
    return true;
}

} // namespace Qvk::GeneratorStylePresets
