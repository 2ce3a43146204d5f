// Fuzz target for the WAV/AIFF reader behind Qvk::Wave.
#include "qvkeditor/audio/SampleFileCodec.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Qvk::SampleFileCodec codec;
    codec.setLogErrors(false);
    if (codec.decode(data, size)) {
        std::vector<uint8_t> bytes;
        codec.encode(bytes);
    }
    return 0;
}
