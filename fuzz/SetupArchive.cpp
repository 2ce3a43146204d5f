// Feeds arbitrary bytes to the installer's archive reader as its application archive: opening reads the
// directory, and every entry that claims a small size is inflated (into /dev/null), which checks its CRC-32.
// Nothing may crash or read outside the bytes; an entry inflates only to what it claims.
#include "setup/installer/CArchive.h"

#include "FuzzSupport.h"

#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
    FuzzSupport::Check(sink >= 0);
    Setup::CArchive archive;
    if (!archive.Open(data, size)) {
        FuzzSupport::Check(!archive.IsOpen());
        return 0;
    }
    uint64_t total = 0;
    for (const Setup::CArchive::Entry& entry : archive.Entries()) {
        total += entry.uncompressedSize;
    }
    FuzzSupport::Check(total == archive.TotalUncompressedSize());
    for (size_t i = 0; i < archive.Entries().size(); ++i) {
        // Large claims only slow the search down; the inflater is zlib's.
        if (archive.Entries()[i].uncompressedSize <= (1u << 20)) {
            (void)archive.Extract(i, sink);
        }
    }
    return 0;
}
