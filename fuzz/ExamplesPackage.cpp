// Feeds arbitrary bytes to the examples package reader. Every listed entry must lie inside the input, open to
// exactly its size, and scramble back to the bytes stored in the input.
#include "app/services/ExamplesPackage.h"
#include "app/services/ExampleProjectReader.h"
#include "app/services/ExampleProjectsPkgReader.h"

#include "FuzzSupport.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> input(data, data + size);
    Qvk::ExampleProjectsPkgReader reader(std::make_unique<Qvk::ExampleProjectReader>(input));
    for (const Qvk::ExampleProjectsPkgReader::File& file : reader.getFiles()) {
        FuzzSupport::Check(!file.displayText.empty());
        FuzzSupport::Check(file.dataOffset <= size && file.dataSize <= size - file.dataOffset);
        std::unique_ptr<Qvk::ExampleProjectReader> entry = reader.openFile(file);
        FuzzSupport::Check(entry != nullptr && entry->size() == file.dataSize);
        std::vector<uint8_t> bytes = entry->bytes();
        Qvk::ExamplesPackage::Scramble(bytes.data(), bytes.size(),
                                       std::string_view(file.displayText.data(), file.displayText.size() - 1));
        FuzzSupport::Check(bytes.empty() || std::memcmp(bytes.data(), data + file.dataOffset, bytes.size()) == 0);
        // Reads stop at the end of the entry.
        uint8_t buffer[64];
        entry->seek(file.dataSize, false);
        FuzzSupport::Check(entry->read(buffer, sizeof buffer) == 0);
    }
    return 0;
}
