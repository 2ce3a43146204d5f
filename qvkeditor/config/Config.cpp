#include "qvkeditor/config/Config.h"

#include "orvcore/log/SConsole.h"
#include "orvcore/platform/PlatformFile.h"

#include <climits>
#include <cstring>
#include <mutex>
#include <string>
#include <unistd.h>

namespace Qvk {

namespace {

// Far beyond any real config.ini; a larger file is treated as damaged rather than read into memory.
constexpr unsigned MaxFileSize = 1u << 20;

std::mutex& FolderMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& FolderOverride() {
    static std::string folder;
    return folder;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// A zero byte in the file ends a line like a line feed: the lookup walk separates strings by zero
// bytes, so none may stay inside a section name, key or value.
bool IsLineEnd(char c) {
    return c == '\n' || c == '\0';
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (LowerAscii(*a) != LowerAscii(*b)) {
            return false;
        }
    }
    return *a == *b;
}

void Zero(char* from, char* to) {
    if (to > from) {
        std::memset(from, 0, static_cast<size_t>(to - from));
    }
}

char* LineEnd(char* at, char* end) {
    while (at < end && !IsLineEnd(*at)) {
        ++at;
    }
    return at;
}

// Rewrites [begin, end) in place so that every section name (with its "["), key and value becomes a
// non-empty zero-terminated string, each key followed by its value, and every other byte is zero.
void Parse(char* begin, char* end) {
    char* at = begin;
    while (at < end) {
        const char c = *at;
        if (IsBlank(c) || IsLineEnd(c)) {
            *at++ = '\0';
            continue;
        }
        if (c == ';') {
            char* const stop = LineEnd(at, end);
            Zero(at, stop);
            at = stop;
            continue;
        }
        if (c == '[') {
            char* stop = at + 1;
            while (stop < end && *stop != ']' && !IsLineEnd(*stop)) {
                ++stop;
            }
            if (stop < end) {
                *stop++ = '\0'; // text after "]" is read as a new line
            }
            at = stop;
            continue;
        }

        // A key line: key up to "=", then the value.
        char* const lineStop = LineEnd(at, end);
        char* equals = at;
        while (equals < lineStop && *equals != '=') {
            ++equals;
        }
        char* keyEnd = equals;
        while (keyEnd > at && IsBlank(keyEnd[-1])) {
            --keyEnd;
        }
        char* value = equals + 1;
        while (value < lineStop && IsBlank(*value)) {
            ++value;
        }
        // No "=", an empty key (it would vanish among the zero bytes and pair the value with the next
        // string), or nothing after "=": the line defines nothing.
        if (equals == lineStop || keyEnd == at || value >= lineStop) {
            Zero(at, lineStop);
            at = lineStop;
            continue;
        }

        char* valueEnd = value;
        if (*value == '"') {
            const char* read = value + 1;
            while (read < lineStop && *read != '"' && *read != '\r') {
                char out = *read++;
                if (out == '\\') {
                    if (read >= lineStop || *read == '\r') {
                        break;
                    }
                    const char escaped = *read++;
                    out = escaped == 'n' ? '\n' : escaped == 'r' ? '\r' : escaped == 't' ? '\t' : escaped;
                }
                *valueEnd++ = out; // never ahead of `read`
            }
            if (valueEnd == value) {
                Zero(at, lineStop);
                at = lineStop;
                continue;
            }
        } else {
            valueEnd = lineStop;
            while (IsBlank(valueEnd[-1])) {
                --valueEnd;
            }
        }
        Zero(keyEnd, value);
        Zero(valueEnd, lineStop);
        at = lineStop;
    }
}

} // namespace

// The whole file content plus one zero byte, rewritten by Parse.
struct Config::Data {
    std::unique_ptr<char[]> buffer;
    char* end = nullptr; // end of the content, before the final zero byte
};

Config* Config::Get() {
    static Config config;
    return &config;
}

void Config::SetFolder(const Orv::U8String& folder) {
    const std::lock_guard<std::mutex> lock(FolderMutex());
    FolderOverride() = folder.data();
}

Orv::U8String Config::ProgramFolder() {
    char path[PATH_MAX + 1];
    const ssize_t length = readlink("/proc/self/exe", path, PATH_MAX);
    if (length <= 0) {
        return Orv::U8String(".");
    }
    path[length] = '\0';
    char* const slash = std::strrchr(path, '/');
    if (slash == nullptr) {
        return Orv::U8String(".");
    }
    if (slash == path) {
        return Orv::U8String("/");
    }
    *slash = '\0';
    return Orv::U8String(path);
}

Config::Config() {
    std::string folder;
    {
        const std::lock_guard<std::mutex> lock(FolderMutex());
        folder = FolderOverride();
    }
    if (folder.empty()) {
        folder = ProgramFolder().data();
    }
    if (folder.back() != '/') {
        folder += '/';
    }
    loadFile(Orv::U8String((folder + "config.ini").c_str()));
}

Config::Config(const Orv::U8String& path) {
    loadFile(path);
}

Config::Config(NoFile) {}

Config::~Config() = default;

std::unique_ptr<Config> Config::FromMemory(const void* content, size_t size) {
    std::unique_ptr<Config> config(new Config(NoFile{}));
    auto data = std::make_unique<Data>();
    data->buffer = std::make_unique<char[]>(size + 1);
    if (size > 0) {
        std::memcpy(data->buffer.get(), content, size);
    }
    data->buffer[size] = '\0';
    data->end = data->buffer.get() + size;
    Parse(data->buffer.get(), data->end);
    config->m_data = std::move(data);
    return config;
}

void Config::loadFile(const Orv::U8String& path) {
    const auto fail = [&path](const char* why) {
        Orv::SConsole::Get()->log(Orv::U8String::Format("Config: %s \"%s\"; no settings loaded", why, path.data()),
                                  Orv::ELogType::Warning);
    };

    const std::string nativePath = Orv::Platform::NativePath(path.data());
    std::FILE* const file = Orv::Platform::FileOpen(nativePath, Orv::Platform::FileOpenMode::Read);
    if (file == nullptr) {
        fail("cannot open");
        return;
    }
    const unsigned size = Orv::Platform::FileSize(file);
    if (size == Orv::Platform::FileInvalid || size > MaxFileSize) {
        Orv::Platform::FileClose(file);
        fail(size == Orv::Platform::FileInvalid ? "cannot read" : "file too large:");
        return;
    }
    auto data = std::make_unique<Data>();
    data->buffer = std::make_unique<char[]>(static_cast<size_t>(size) + 1);
    const unsigned read = size > 0 ? Orv::Platform::FileRead(file, data->buffer.get(), size) : 0;
    Orv::Platform::FileClose(file);
    if (read != size) {
        fail("cannot read");
        return;
    }
    data->buffer[size] = '\0';
    data->end = data->buffer.get() + size;
    Parse(data->buffer.get(), data->end);
    m_data = std::move(data);
}

const char* Config::getConfig(const char* section, const char* key) const {
    if (m_data == nullptr || key == nullptr) {
        return nullptr;
    }
    const char* current = ""; // keys before the first header belong to the empty-named section
    const char* at = m_data->buffer.get();
    const char* const end = m_data->end;
    const auto nextString = [&at, end]() -> const char* {
        while (at < end && *at == '\0') {
            ++at;
        }
        if (at >= end) {
            return nullptr;
        }
        const char* const text = at;
        at += std::strlen(text);
        return text;
    };
    while (const char* text = nextString()) {
        if (*text == '[') {
            current = text + 1;
            continue;
        }
        const char* const value = nextString();
        if (value == nullptr) {
            return nullptr;
        }
        if ((section == nullptr || EqualsNoCase(section, current)) && EqualsNoCase(key, text)) {
            return value;
        }
    }
    return nullptr;
}

} // namespace Qvk
