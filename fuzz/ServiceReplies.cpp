// Feeds arbitrary bytes to the readers of what the web service sends: the launch check's reply (version,
// notices, page addresses), the help reply, version texts, the service's text escapes and addresses split
// as the client splits them. The first byte picks the reader. Nothing may crash, and what is taken must be
// what the program can use.
#include "app/http/HttpError.h"
#include "app/http/Uri.h"
#include "app/mainwindow/HelpRequest.h"
#include "app/services/WebService.h"
#include "qvkver/Version.h"

#include "FuzzSupport.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

const Qvk::WebService& Service() {
    static const Qvk::WebService service = [] {
        Qvk::WebServiceSettings settings;
        settings.baseUrl = Orv::U8String("https://service.example.org/");
        settings.reportKey = Orv::U8String("key");
        return Qvk::WebService(settings);
    }();
    return service;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    const Orv::U8String text(body.c_str());
    switch (data[0] % 5) {
    case 0: {
        Qvk::LaunchCheckReply reply;
        Orv::U8String error;
        if (Service().parseLaunchCheckReply(body, reply, error)) {
            FuzzSupport::Check(!reply.obsoleted || !reply.obsoletedText.empty());
        }
        break;
    }
    case 1: {
        const Qvk::HelpAddressReply reply = Qvk::ParseHelpReply(body);
        // Only a link the program may open is handed on.
        FuzzSupport::Check(reply.address.empty() || Qvk::IsAcceptableHelpAddress(reply.address));
        break;
    }
    case 2: {
        const Qvk::Version version = Qvk::Version::fromString(text);
        // A version written out reads back as itself.
        FuzzSupport::Check(Qvk::Version::fromString(version.toString()) == version);
        break;
    }
    case 3: {
        const Orv::U8String converted = Qvk::ConvertServiceEscapes(text);
        FuzzSupport::Check(converted.size() <= text.size());
        break;
    }
    default:
        try {
            const http::Uri uri = http::splitUri(body);
            FuzzSupport::Check(!uri.path.empty());
        } catch (const http::RequestError&) {
        }
        break;
    }
    return 0;
}
