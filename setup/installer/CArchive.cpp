/*
 * Reads a ZIP archive that lies in memory, using minizip with file hooks that read and seek inside
 * a caller-owned byte block. Open walks the central directory once and checks that each entry's
 * local header opens. For each entry it keeps the name, size, CRC, execute bit and directory
 * position, and it requires an entry named files.list. Extract later jumps straight to a saved
 * position and inflates that entry into a file descriptor. The hooks keep a pointer to m_memory,
 * so the unzip handle depends on this object staying where it is.
 */
#include "setup/installer/CArchive.h"

#include <minizip/unzip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace Setup {

namespace {

using MemoryStream = CArchive::Memory;

// minizip's file hooks over a block of memory: the archive is read where it lies, without a copy.
voidpf OpenMemory(voidpf opaque, const void*, int mode) {
    // The hooks are read-only: an open for writing fails.
    if ((mode & ZLIB_FILEFUNC_MODE_WRITE) != 0) {
        return nullptr;
    }
    auto* stream = static_cast<MemoryStream*>(opaque);
    stream->position = 0;
    return stream;
}

uLong ReadMemory(voidpf, voidpf handle, void* buffer, uLong count) {
    auto* stream = static_cast<MemoryStream*>(handle);
    const std::size_t left = stream->size - stream->position;
    // A read is clipped to what remains. With size 100, position 90 and count 64, it copies 10
    // bytes, and minizip sees a short read.
    const std::size_t n = count < left ? count : left;
    std::memcpy(buffer, stream->data + stream->position, n);
    stream->position += n;
    return static_cast<uLong>(n);
}

uLong WriteMemory(voidpf, voidpf, const void*, uLong) {
    return 0;
}

ZPOS64_T TellMemory(voidpf, voidpf handle) {
    return static_cast<MemoryStream*>(handle)->position;
}

long SeekMemory(voidpf, voidpf handle, ZPOS64_T offset, int origin) {
    auto* stream = static_cast<MemoryStream*>(handle);
    ZPOS64_T base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        base = 0;
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        base = stream->position;
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        base = stream->size;
        break;
    default:
        return -1;
    }
    // The new position must stay within 0..size, and the check is written so it cannot overflow.
    // Example with size 100: SEEK_CUR from 40 by 70 gives 70 ≤ 100, but 40 > 100 − 70 = 30, so it
    // fails. SEEK_END by 0 lands on 100 and succeeds.
    if (offset > stream->size || base > stream->size - offset) {
        return -1;
    }
    stream->position = static_cast<std::size_t>(base + offset);
    return 0;
}

int CloseMemory(voidpf, voidpf) {
    return 0;
}
int ErrorMemory(voidpf, voidpf) {
    return 0;
}

} // namespace

CArchive::~CArchive() {
    Close();
}

void CArchive::Close() {
    if (m_handle != nullptr) {
        unzClose(static_cast<unzFile>(m_handle));
        m_handle = nullptr;
    }
    m_entries.clear();
    m_total = 0;
}

bool CArchive::Open(const unsigned char* data, std::size_t size) {
    // Close runs first, so a failed or repeated Open never leaves entries from an earlier archive.
    Close();
    if (data == nullptr || size == 0) {
        return false;
    }
    m_memory = {data, size, 0};
    zlib_filefunc64_def hooks{};
    hooks.zopen64_file = OpenMemory;
    hooks.zread_file = ReadMemory;
    hooks.zwrite_file = WriteMemory;
    hooks.ztell64_file = TellMemory;
    hooks.zseek64_file = SeekMemory;
    hooks.zclose_file = CloseMemory;
    hooks.zerror_file = ErrorMemory;
    hooks.opaque = &m_memory;
    // The name is only a label: OpenMemory ignores it and reads from m_memory.
    unzFile file = unzOpen2_64("IDR_APPZIP", &hooks);
    if (file == nullptr) {
        return false;
    }
    m_handle = file;
    for (int status = unzGoToFirstFile(file); status != UNZ_END_OF_LIST_OF_FILE; status = unzGoToNextFile(file)) {
        unz_file_info64 info{};
        // Any directory error closes the whole archive rather than keeping a partial list.
        if (status != UNZ_OK || unzGetCurrentFileInfo64(file, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
            Close();
            return false;
        }
        Entry entry;
        // The first call reports the name length; the second call fills a string of exactly that
        // size.
        entry.name.resize(info.size_filename);
        if (unzGetCurrentFileInfo64(file, &info, entry.name.data(), info.size_filename, nullptr, 0, nullptr, 0) !=
            UNZ_OK) {
            Close();
            return false;
        }
        unz64_file_pos position{};
        if (unzGetFilePos64(file, &position) != UNZ_OK) {
            Close();
            return false;
        }
        entry.directoryOffset = position.pos_in_zip_directory;
        entry.fileNumber = position.num_of_file;
        // The entry's local header must be where the directory says: an archive whose directory was moved
        // or cut would otherwise open and only fail while unpacking.
        if (unzOpenCurrentFile(file) != UNZ_OK) {
            Close();
            return false;
        }
        unzCloseCurrentFile(file);
        entry.uncompressedSize = info.uncompressed_size;
        entry.crc32 = static_cast<std::uint32_t>(info.crc);
        // Made on Unix: the upper half of the external attributes is the file mode.
        entry.executable = (info.version >> 8) == 3 && ((info.external_fa >> 16) & 0111) != 0;
        // m_total sums the uncompressed sizes of all entries.
        m_total += entry.uncompressedSize;
        std::printf("%s [%lld]\n", entry.name.c_str(), static_cast<long long>(entry.uncompressedSize));
        m_entries.push_back(std::move(entry));
    }
    // The archive carries its own list of entries; without it nothing can be installed or removed.
    bool hasList = false;
    for (const Entry& entry : m_entries) {
        hasList = hasList || entry.name == "files.list";
    }
    if (!hasList) {
        Close();
        return false;
    }
    return true;
}

bool CArchive::Extract(std::size_t index, int fd) {
    if (m_handle == nullptr || index >= m_entries.size()) {
        return false;
    }
    auto file = static_cast<unzFile>(m_handle);
    // The entry is reached through its saved directory position, not by scanning the archive
    // again.
    unz64_file_pos position{m_entries[index].directoryOffset, m_entries[index].fileNumber};
    if (unzGoToFilePos64(file, &position) != UNZ_OK || unzOpenCurrentFile(file) != UNZ_OK) {
        return false;
    }
    bool ok = true;
    std::vector<unsigned char> buffer(64 * 1024);
    for (;;) {
        const int n = unzReadCurrentFile(file, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) {
            break;
        }
        // The inner loop keeps writing until the whole chunk is out. A write cut off by a signal
        // is retried, and a write that returns 0 counts as a failure.
        for (int written = 0; written < n;) {
            const ssize_t w = write(fd, buffer.data() + written, static_cast<size_t>(n - written));
            if (w < 0 && errno == EINTR) {
                continue;
            }
            if (w <= 0) {
                ok = false;
                break;
            }
            written += static_cast<int>(w);
        }
        if (!ok) {
            break;
        }
    }
    // Reports a CRC-32 that does not match once the whole entry was read.
    if (unzCloseCurrentFile(file) != UNZ_OK) {
        ok = false;
    }
    return ok;
}

} // namespace Setup
