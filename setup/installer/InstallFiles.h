#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Setup {

class CArchive;

// Whether an archive entry's name can be joined to the install folder: not empty, not absolute, no ".."
// part, no backslash, no control character, and not a folder (a trailing "/").
bool IsSafeEntryName(std::string_view name);

// Creates every folder along `path`; the ones it made are appended to `created` (when given), outermost
// first. Existing folders are fine; failures are left to whoever uses the folder.
void CreateDirectoryChain(const std::string& path, std::vector<std::string>* created = nullptr);
// Removes the folders of `created` that are empty, innermost first.
void RemoveCreatedFolders(const std::vector<std::string>& created);

// The room for this user on the file system of `path`, or of its nearest existing parent folder.
struct CFreeSpace {
    std::uint64_t freeBytes = 0;
    std::uint64_t blockSize = 0; // the unit files are given space in
};
std::optional<CFreeSpace> FreeSpaceAt(const std::string& path);

// The bytes an install of `archive` takes on a file system giving space in `blockSize` units: every entry
// in whole blocks, a block for each folder, and a margin for the largest entry (a file being replaced is
// there twice until its new copy is renamed over it) and the registration's small files.
std::uint64_t BytesNeededOnDisk(const CArchive& archive, std::uint64_t blockSize);

// The CRC-32 of ZIP (IEEE 802.3) of the file from its current position to its end; empty on a read error.
std::optional<std::uint32_t> FileCrc32(std::FILE* file);
// Whether every entry of `archive` is a file below `folder` with the entry's CRC-32 ("check... <name>" for
// each on standard output).
bool VerifyInstalledFiles(const CArchive& archive, const std::string& folder);

// Writes `bytes` to `path` through a temporary file beside it, synced and renamed into place, so a reader
// (or a program running from the old file) sees the old file or the new one, never a part. The file gets
// `mode`. Whether the file is in place.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, unsigned mode = 0644);
// Extracts the entry `index` the same way: into a temporary file beside `target`, renamed over it once
// whole and right. Executable entries get mode 0755, the others 0644.
bool InstallEntry(CArchive& archive, std::size_t index, const std::string& target);

} // namespace Setup
