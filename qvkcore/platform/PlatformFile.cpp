#include "qvkcore/platform/PlatformFile.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Qvk {

FILE* PlatformFile::Open(const Orv::U8String& path, const char* mode) {
    if (path.empty()) {
        return nullptr;
    }
    // "e": close-on-exec, so helper processes started later do not keep the file open.
    const std::string fullMode = std::string(mode) + "e";
    FILE* stream = std::fopen(path.data(), fullMode.c_str());
    // A folder opens for reading here but holds no file content: treat it as a file that cannot be opened.
    struct stat info {};
    if (stream != nullptr && fstat(fileno(stream), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(stream);
        errno = EISDIR;
        return nullptr;
    }
    return stream;
}

namespace {

constexpr size_t HugePage = size_t{2} << 20;

// size bytes of memory for a file's content: from mmap, aligned to huge pages and advised to use them, for
// files of a huge page and more; else from the heap. Null when there is no memory.
std::shared_ptr<uint8_t> Allocate(size_t size) {
    if (size >= HugePage) {
        const size_t length = (size + HugePage - 1) / HugePage * HugePage + HugePage;
        void* const base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base != MAP_FAILED) {
            const auto start = (reinterpret_cast<uintptr_t>(base) + HugePage - 1) / HugePage * HugePage;
            auto* const aligned = reinterpret_cast<uint8_t*>(start);
            madvise(aligned, length - (start - reinterpret_cast<uintptr_t>(base)), MADV_HUGEPAGE);
            return std::shared_ptr<uint8_t>(aligned, [base, length](uint8_t*) { munmap(base, length); });
        }
    }
    auto block = std::make_shared<std::vector<uint8_t>>();
    block->resize(size != 0 ? size : 1);
    return std::shared_ptr<uint8_t>(block, block->data());
}

} // namespace

PlatformFile::Content PlatformFile::ReadWhole(const Orv::U8String& path) {
    Content content;
    if (path.empty()) {
        return content;
    }
    const int descriptor = open(path.data(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return content;
    }
    struct stat info {};
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<uint64_t>(info.st_size) > SIZE_MAX / 2) {
        close(descriptor);
        return content;
    }
    const auto size = static_cast<size_t>(info.st_size);
    std::shared_ptr<uint8_t> bytes = Allocate(size);
    size_t filled = 0;
    bool failed = false;
    while (filled < size) {
        const ssize_t got = read(descriptor, bytes.get() + filled, size - filled);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            failed = true;
            break;
        }
        if (got == 0) {
            break; // the file got shorter since it was opened
        }
        filled += static_cast<size_t>(got);
    }
    close(descriptor);
    if (failed) {
        return content;
    }
    content.data = bytes.get();
    content.size = filled;
    content.owner = std::move(bytes);
    return content;
}

} // namespace Qvk
