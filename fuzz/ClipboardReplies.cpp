// Feeds arbitrary bytes to the readers of what another program leaves in the clipboard's transfer
// property: TARGETS replies and other properties of any format and item count, properties read in pieces,
// INCR sizes, and INCR transfers cut into chunks. Nothing may crash, and nothing read may reach beyond the bytes given.
#include "orvapp/platform/ClipboardReplies.h"

#include "FuzzSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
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
        // A property of `count` bytes read in pieces of 8, each piece cut from the body in turn: what comes
        // out is the body's bytes, never more than the room, and a piece that does not fit ends the read.
        Orv::ClipboardPropertyPieces pieces(8);
        std::string into;
        Orv::ClipboardPropertyPieces::Step step = pieces.begin(format, count, Bound, into);
        size_t at = 0;
        while (step == Orv::ClipboardPropertyPieces::Step::More) {
            const size_t length = std::min<size_t>(static_cast<size_t>(pieces.lengthUnits()) * 4, body.size() - at);
            const std::vector<uint8_t> piece(body.begin() + at, body.begin() + at + length);
            at += length;
            const unsigned long left = count - std::min<unsigned long>(count, at);
            step = pieces.add(Orv::ClipboardProperty{piece.data(), piece.size(), format, piece.size(), left}, into);
        }
        FuzzSupport::Check(into.size() <= Bound && into.size() <= count);
        FuzzSupport::Check(into.empty() || std::memcmp(into.data(), body.data(), into.size()) == 0);
        if (step == Orv::ClipboardPropertyPieces::Step::Done) {
            FuzzSupport::Check(format == 8 && into.size() == count);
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
    const std::string received = transfer.take();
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
