#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace Orv::Platform {

// Files and folders on POSIX. Paths handed to these functions are native: UTF-8 bytes with "/"
// separators (see NativePath). Positions and sizes are 32-bit; every function that returns one gives
// FileInvalid (all 32 bits set) for a null file, on failure, or when the value does not fit.

inline constexpr unsigned FileInvalid = 0xFFFFFFFFu;

enum class FileOpenMode {
    Read,      // "rb": the file must exist
    Write,     // "wb": creates the file or truncates it to length 0
    ReadWrite, // "wb+": as Write, and the file can be read back
};

// The system's text is written for a platform on which "\" also separates folders, so callers may
// build paths with either separator; both mean a folder boundary here.
std::string NativePath(const char* utf8Path);
// Fails when the text holds a lone surrogate, which no file name can carry.
bool NativePath(const char16_t* units, size_t count, std::string& out);

// Opens a buffered file, close-on-exec. A folder is never opened as a file. Null on failure.
std::FILE* FileOpen(const std::string& nativePath, FileOpenMode mode);
// Closes the file; false when it had a write error or the final flush or close failed.
bool FileClose(std::FILE* file);
unsigned FileRead(std::FILE* file, void* buffer, unsigned count);
unsigned FileWrite(std::FILE* file, const void* data, unsigned count);
// `offset` must fit in 32 signed bits, else the position is left unchanged. Returns FileTell.
unsigned FileSeek(std::FILE* file, int64_t offset, bool relative);
unsigned FileTell(std::FILE* file);
// The length in bytes; the position is restored afterwards.
unsigned FileSize(std::FILE* file);
// Must be called between a write and a following read (or the reverse) on a read-write file:
// C streams need a positioning call between the two directions.
void FileChangeDirection(std::FILE* file);

enum class ReadWholeResult {
    Ok,
    CannotOpen,     // errno tells why
    NotRegularFile, // a folder, device, pipe...
    ReadFailed,     // a read error, or too little memory for the content
};
// Reads a regular file's whole content into `content` (replaced). errno is kept from the failing call.
ReadWholeResult ReadWholeFile(const std::string& nativePath, std::vector<uint8_t>& content);

bool IsFile(const std::string& nativePath);          // exists and is not a folder
bool IsDirectory(const std::string& nativePath);     // a folder exists here
bool DeleteFile(const std::string& nativePath);      // a file, never a folder
bool MakeDirectory(const std::string& nativePath);   // this one folder; false when it exists already
bool RemoveDirectory(const std::string& nativePath); // must be empty

struct DirectoryEntry {
    std::string name;          // UTF-8 bytes as stored on disk
    bool readOnly = false;     // the owner may not write it
    bool hidden = false;       // the name starts with "."
    bool system = false;       // neither a regular file nor a folder (device, socket, pipe, dangling link)
    bool directory = false;    // a folder, or a link to one
    bool symbolicLink = false; // the entry itself is a symbolic link
    int64_t accessTime = 0;    // seconds since 1970-01-01 UTC
    int64_t createTime = 0;    // birth time where the file system records it, else the last write
    int64_t writeTime = 0;
};

// Lists a folder without "." and "..", sorted by name (ASCII letters compared without case, then by
// byte), so that results are the same on every file system. An empty path means the root folder.
// False (and no entries) when the folder cannot be opened.
bool ListDirectory(const std::string& nativeFolder, std::vector<DirectoryEntry>& entries);

} // namespace Orv::Platform
