// Reads arbitrary bytes as a binary project file. A file that reads is written again; that output must
// read back and write out byte for byte the same. The records are then loaded into a project, which must
// save, and whose saved file must load and save again to the same bytes.
#include "orvcore/error/SException.h"
#include "qvkeditor/files/ByteArrayReadStream.h"
#include "qvkeditor/files/ByteArrayWriteStream.h"
#include "qvkeditor/files/QvpProjectFile.h"
#include "qvkeditor/project/Project.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

class FuzzProject : public Qvk::Project {
public:
    FuzzProject() = default;
    ~FuzzProject() = default;
};

bool readBytes(const std::vector<uint8_t>& bytes, Qvk::QvpProjectFile& file) {
    Qvk::ByteArrayReadStream stream(bytes.data(), bytes.size());
    return file.read(&stream, nullptr);
}

// False only when a field is too large for the format (a hostile file can carry such a text).
bool saveProject(Qvk::Project& project, std::vector<uint8_t>& bytes) {
    Qvk::QvpProjectFile file;
    project.writeProjectFile(&file, false);
    Qvk::ByteArrayWriteStream stream;
    Orv::SException error;
    if (!file.write(&stream, &error)) {
        if (error.code() != Qvk::QvpProjectFile::ErrorFieldTooLarge) {
            std::abort();
        }
        return false;
    }
    bytes = stream.bytes();
    return true;
}

} // namespace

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
    Qvk::QvpProjectFile reread;
    if (!readBytes(first.bytes(), reread)) {
        std::abort();
    }
    Qvk::ByteArrayWriteStream second;
    if (!reread.write(&second, &error) || second.bytes() != first.bytes()) {
        std::abort();
    }

    Orv::SArray<Orv::U8String> notices;
    auto project = std::make_unique<FuzzProject>();
    project->loadFromProjectFile(&file, nullptr, &notices);
    std::vector<uint8_t> saved;
    if (!saveProject(*project, saved)) {
        return 0;
    }
    Qvk::QvpProjectFile savedFile;
    if (!readBytes(saved, savedFile)) {
        std::abort();
    }
    auto again = std::make_unique<FuzzProject>();
    again->loadFromProjectFile(&savedFile, nullptr, nullptr);
    std::vector<uint8_t> resaved;
    if (!saveProject(*again, resaved) || resaved != saved) {
        std::abort();
    }
    return 0;
}
