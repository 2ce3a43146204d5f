// Reads arbitrary bytes as a binary project file. A file that reads is written again; that output must
// read back and write out byte for byte the same.
#include "orvcore/error/SException.h"
#include "qvkeditor/files/ByteArrayReadStream.h"
#include "qvkeditor/files/ByteArrayWriteStream.h"
#include "qvkeditor/files/QvpProjectFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Qvk::ByteArrayReadStream input(data, size);
    Qvk::QvpProjectFile file;
    Orv::SException error;
    if (!file.read(&input, &error)) {
        if (error.code() == 0) {
            std::abort(); // a failure must say why
        }
        return 0;
    }
    Qvk::ByteArrayWriteStream first;
    if (!file.write(&first, &error)) {
        // Only a metadata key cut to nothing by a zero byte can be read but not written back.
        if (error.code() != Qvk::QvpProjectFile::ErrorFieldTooLarge) {
            std::abort();
        }
        return 0;
    }
    Qvk::ByteArrayReadStream again(first.bytes().data(), first.bytes().size());
    Qvk::QvpProjectFile reread;
    if (!reread.read(&again, &error)) {
        std::abort();
    }
    Qvk::ByteArrayWriteStream second;
    if (!reread.write(&second, &error) || second.bytes() != first.bytes()) {
        std::abort();
    }
    return 0;
}
