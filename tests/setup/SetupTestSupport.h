#pragma once

// Small application archives for the installer's tests, written with minizip's zip writer, and a reader of
// desktop entries' Exec lines.

#include "setup/installer/SetupResources.h"

#include <minizip/zip.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

struct ArchiveEntry {
    std::string name;
    std::string bytes;
    bool executable = false;
};

// A ZIP made on Unix with the entries in order (and files.list naming them all, itself last, when
// `withList`), written to `path`; its bytes.
inline std::vector<unsigned char> MakeArchive(const std::string& path, std::vector<ArchiveEntry> entries,
                                              bool withList = true) {
    if (withList) {
        std::string list;
        for (const ArchiveEntry& entry : entries) {
            list += entry.name + "\r\n";
        }
        list += "files.list\r\n";
        entries.push_back({"files.list", list});
    }
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(zip, nullptr) << path;
    for (const ArchiveEntry& entry : entries) {
        zip_fileinfo info{};
        info.external_fa = static_cast<uLong>(0100000 | (entry.executable ? 0755 : 0644)) << 16;
        EXPECT_EQ(zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                          6, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                          (3 << 8) | 20, 0, 0),
                  ZIP_OK)
            << entry.name;
        EXPECT_EQ(zipWriteInFileInZip(zip, entry.bytes.data(), static_cast<unsigned>(entry.bytes.size())), ZIP_OK);
        EXPECT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    EXPECT_EQ(zipClose(zip, nullptr), ZIP_OK);
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The installer's own resources with `archive` in place of the application archive (which must outlive
// the result).
inline Setup::CSetupResources WithArchive(const std::vector<unsigned char>& archive) {
    Setup::CSetupResources resources = Setup::EmbeddedSetupResources();
    resources.appZip = {archive.data(), archive.size()};
    return resources;
}

// Splits a desktop entry's Exec value as a launcher does: the string value's escapes first, then the
// quoting rules, then the field codes ("%%" is a percent sign; a lone "%f" stays a field code).
inline std::vector<std::string> ParseExec(const std::string& value) {
    std::string unescaped;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            unescaped += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
        } else {
            unescaped += value[i];
        }
    }
    std::vector<std::string> arguments;
    size_t i = 0;
    while (i < unescaped.size()) {
        if (unescaped[i] == ' ') {
            ++i;
            continue;
        }
        std::string argument;
        if (unescaped[i] == '"') {
            for (++i; i < unescaped.size() && unescaped[i] != '"'; ++i) {
                if (unescaped[i] == '\\' && i + 1 < unescaped.size()) {
                    ++i;
                }
                argument += unescaped[i];
            }
            EXPECT_LT(i, unescaped.size()) << "unterminated quote in " << value;
            ++i;
        } else {
            while (i < unescaped.size() && unescaped[i] != ' ') {
                argument += unescaped[i++];
            }
        }
        if (argument != "%f") {
            std::string literal;
            for (size_t k = 0; k < argument.size(); ++k) {
                literal += argument[k];
                if (argument[k] == '%') {
                    EXPECT_TRUE(k + 1 < argument.size() && argument[k + 1] == '%') << "stray field code in " << value;
                    ++k;
                }
            }
            argument = literal;
        }
        arguments.push_back(argument);
    }
    return arguments;
}

inline std::string ExecLine(const std::string& entry) {
    const size_t start = entry.find("\nExec=");
    const size_t end = entry.find('\n', start + 1);
    return start == std::string::npos ? "" : entry.substr(start + 6, end - start - 6);
}

} // namespace TestSupport
