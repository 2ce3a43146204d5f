// Feeds arbitrary reply bytes to the HTTP client's status line, header field and response readers. The
// reader must give the same outcome whether the bytes come at once or in pieces, stay within its input, and
// never hold a body beyond its cap.
#include "app/http/HttpError.h"
#include "app/http/ResponseParser.h"

#include "fuzz/FuzzSupport.h"

#include <cstdint>
#include <string>

namespace {

struct Outcome {
    std::string error;
    http::Response response;
};

// Reads the reply in pieces of `step` bytes (0: whole), then tells of the close.
Outcome readAll(const char* data, std::size_t size, std::size_t step) {
    Outcome outcome;
    try {
        http::detail::ResponseReader reader;
        bool done = false;
        for (std::size_t at = 0; at < size && !done;) {
            const std::size_t count = step == 0 ? size - at : std::min(step, size - at);
            done = reader.feed(data + at, count);
            at += count;
        }
        if (!done) {
            reader.finishAtClose();
        }
        outcome.response = reader.take();
    } catch (const http::ResponseError& error) {
        outcome.error = error.what();
    }
    return outcome;
}

bool same(const Outcome& a, const Outcome& b) {
    if (a.error != b.error) {
        return false;
    }
    const http::Response& x = a.response;
    const http::Response& y = b.response;
    if (x.status.code != y.status.code || x.status.reason != y.status.reason || x.body != y.body ||
        x.headerFields.size() != y.headerFields.size()) {
        return false;
    }
    for (std::size_t i = 0; i < x.headerFields.size(); ++i) {
        if (x.headerFields[i].name != y.headerFields[i].name || x.headerFields[i].value != y.headerFields[i].value) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* const begin = reinterpret_cast<const char*>(data);
    const char* const end = begin + size;

    try {
        const auto [after, status] = http::parseStatusLine(begin, end);
        FuzzSupport::Check(after > begin && after <= end && status.code <= 999);
    } catch (const http::ResponseError&) {
    }
    try {
        const auto [after, field] = http::parseHeaderField(begin, end);
        FuzzSupport::Check(after > begin && after <= end && !field.name.empty());
    } catch (const http::ResponseError&) {
    }

    const Outcome whole = readAll(begin, size, 0);
    FuzzSupport::Check(whole.response.body.size() <= http::detail::kMaxBody);
    // The piece size comes from the input, so the fuzzer explores how replies are cut.
    const std::size_t step = size == 0 ? 1 : 1 + data[0] % 13;
    FuzzSupport::Check(same(whole, readAll(begin, size, step)));
    FuzzSupport::Check(same(whole, readAll(begin, size, 1)));
    return 0;
}
