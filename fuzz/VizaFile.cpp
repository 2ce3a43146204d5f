// Reads arbitrary bytes as an old text project file. A file that reads is written again, and that text must
// read back with the same tracks and note counts. The file is then loaded into a project and exported again.
#include "orvcore/error/SException.h"
#include "qvkeditor/files/ByteArrayReadStream.h"
#include "qvkeditor/files/ByteArrayWriteStream.h"
#include "qvkeditor/files/VizaProjectFile.h"
#include "qvkeditor/project/Project.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

class FuzzProject : public Qvk::Project {
public:
    FuzzProject() = default;
    ~FuzzProject() = default;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Qvk::ByteArrayReadStream input(data, size);
    Qvk::VizaProjectFile file;
    Orv::SException error;
    if (!file.read(&input, &error)) {
        if (error.code() != 1 && error.code() != 2) {
            std::abort();
        }
        return 0;
    }
    Qvk::ByteArrayWriteStream output;
    if (!file.write(&output, &error)) {
        std::abort();
    }
    Qvk::ByteArrayReadStream again(output.bytes().data(), output.bytes().size());
    Qvk::VizaProjectFile reread;
    if (!reread.read(&again, &error)) {
        std::abort();
    }
    // A file without tracks reads back with the one default track 0.
    if (file.tracks.size() > 0) {
        if (reread.tracks.size() != file.tracks.size()) {
            std::abort();
        }
        for (int i = 0; i < file.tracks.size(); ++i) {
            if (reread.tracks[i].number != file.tracks[i].number ||
                reread.tracks[i].notes.size() != file.tracks[i].notes.size()) {
                std::abort();
            }
        }
    }

    auto project = std::make_unique<FuzzProject>();
    project->loadFromVizaProjectFile(&file);
    Qvk::VizaProjectFile exported;
    project->writeVizaProjectFile(&exported);
    Qvk::ByteArrayWriteStream exportedText;
    if (!exported.write(&exportedText, &error)) {
        std::abort();
    }
    return 0;
}
