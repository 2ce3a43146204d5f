#pragma once

#include "orvcore/string/U8String.h"

#include <cstddef>
#include <memory>

namespace Qvk {

// The program's fixed settings from config.ini (an INI text file shipped beside the program), read once
// and answered from memory. The file is never written. Keys and values are bytes (UTF-8 passes through).
//
// Grammar, by line (up to a line feed): blanks are skipped; ";" starts a comment line; "[name]" opens a
// section (text after "]" is read as a new line); anything else is "key = value", where a value in double
// quotes understands \n, \r, \t and \<char>, and a plain value loses its trailing blanks. Lines without
// "=", without a key or without a value define nothing. Duplicates stay; lookups find the first.
//
// Lookups only read, so any thread may look up once the configuration exists.
class Config {
public:
    // The process-wide configuration: "config.ini" in the configuration folder (the program's own folder
    // unless SetFolder named another), loaded by the first call on any thread, released at exit.
    static Config* Get();
    // Names the folder from which Get loads (tests); only calls made before the first Get take effect.
    static void SetFolder(const Orv::U8String& folder);
    // The folder holding the running executable (UTF-8, no trailing "/"); "." when it cannot be found.
    static Orv::U8String ProgramFolder();

    // Loads "config.ini" from the configuration folder.
    Config();
    // Loads the file at `path` (UTF-8).
    explicit Config(const Orv::U8String& path);
    // A configuration read from `size` bytes of file content (tests, fuzzing).
    static std::unique_ptr<Config> FromMemory(const void* content, size_t size);

    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;
    ~Config();

    // The value of the first key `key` in section `section` (any section when null); section names and
    // keys compare without ASCII letter case. Null when there is none or no file was loaded. The text
    // lives as long as the configuration.
    const char* getConfig(const char* section, const char* key) const;

private:
    struct Data;

    struct NoFile {};
    explicit Config(NoFile);

    void loadFile(const Orv::U8String& path);

    std::unique_ptr<Data> m_data; // null when nothing was loaded
};

} // namespace Qvk
