// Feeds arbitrary bytes to the readers of what another program leaves in the clipboard's transfer
// property: TARGETS replies and other properties of any format and item count, INCR sizes, and INCR
// transfers cut into chunks. Nothing may crash, and nothing read may reach beyond the bytes given.
#include "orvapp/platform/ClipboardReplies.h"

#include "FuzzSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr size_t Bound = 4096; // small, so that the fuzzer reaches it

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) {
        return 0;
    }
    const int formats[] = {0, 8, 16, 32};
    const int format = formats[data[0] & 3];
    const bool incr = (data[0] & 4) != 0;
    const unsigned long after = (data[0] & 8) != 0 ? 4 : 0;
    uint32_t count = 0;
    std::memcpy(&count, data + 1, 4);
    // The rest is copied so that the sanitizer sees its true end.
    const std::vector<uint8_t> body(data + 5, data + size);
    const Orv::ClipboardProperty property{body.data(), body.size(), format, count, after};

    if (!incr) {
        if (const auto items = Orv::ReadClipboardItems32(property)) {
            FuzzSupport::Check(format == 32 && after == 0 && items->size() == count &&
                               count * sizeof(long) <= body.size());
        }
        if (const auto bytes = Orv::ReadClipboardBytes(property)) {
            FuzzSupport::Check(format == 8 && after == 0 && bytes->size() == count && count <= body.size());
            FuzzSupport::Check(count == 0 || std::memcmp(bytes->data(), body.data(), count) == 0);
        }
        if (Orv::ReadClipboardIncrSize(property)) {
            FuzzSupport::Check(format == 32 && after == 0);
        }
        return 0;
    }

    // An INCR transfer: the count is the announced size, then each byte of the body is the length of the
    // next chunk, taken from the body's bytes that follow.
    Orv::ClipboardIncrTransfer transfer(Bound);
    Orv::ClipboardIncrTransfer::Step step = transfer.begin(count);
    size_t sent = 0;
    size_t at = 0;
    while (step == Orv::ClipboardIncrTransfer::Step::More && at < body.size()) {
        const size_t length = body[at++] * size_t(8);
        const size_t given = std::min(length, body.size() - at);
        std::vector<uint8_t> chunk(body.begin() + at, body.begin() + at + given);
        at += given;
        step = transfer.add(chunk.data(), chunk.size());
        sent += chunk.size();
    }
    const std::vector<uint8_t> received = transfer.take();
    switch (step) {
    case Orv::ClipboardIncrTransfer::Step::Done:
        FuzzSupport::Check(received.size() == sent && sent <= Bound);
        break;
    case Orv::ClipboardIncrTransfer::Step::TooLarge:
        FuzzSupport::Check(received.empty() && (sent > Bound || count > Bound));
        break;
    case Orv::ClipboardIncrTransfer::Step::More:
        FuzzSupport::Check(received.size() == sent && sent <= Bound);
        break;
    }
    return 0;
}
