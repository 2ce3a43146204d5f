#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Setup {

// The application archive, a ZIP read from memory through minizip.
class CArchive {
public:
    struct Entry {
        std::string name; // UTF-8, "/" between folders
        std::uint64_t uncompressedSize = 0;
        std::uint32_t crc32 = 0;
        bool executable = false; // a Unix entry with an execute bit
        // Where the entry's directory record lies (minizip's unz64_file_pos).
        std::uint64_t directoryOffset = 0;
        std::uint64_t fileNumber = 0;
    };

    CArchive() = default;
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    // Opens the archive over `data` (which must outlive this object) and reads its directory. False, with
    // the archive closed, when the bytes are missing or not a readable ZIP.
    bool Open(const unsigned char* data, std::size_t size);
    bool IsOpen() const { return m_handle != nullptr; }
    const std::vector<Entry>& Entries() const { return m_entries; }
    std::uint64_t TotalUncompressedSize() const { return m_total; }
    // Inflates the entry `index` into the open file `fd`. False on a damaged entry, a CRC-32 that does not
    // match or a failed write. Not to be called from two threads at once.
    bool Extract(std::size_t index, int fd);

    // The bytes minizip reads through the archive's file hooks.
    struct Memory {
        const unsigned char* data = nullptr;
        std::size_t size = 0;
        std::size_t position = 0;
    };

private:
    void Close();

    void* m_handle = nullptr; // unzFile
    Memory m_memory;
    std::vector<Entry> m_entries;
    std::uint64_t m_total = 0;
};

} // namespace Setup
