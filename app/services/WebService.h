#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/string/U8String.h"
#include "qvkver/Version.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace http {
struct HeaderField;
}

namespace Qvk {

class Config;

// Where the program's web service is and what it tells it, from the "WebService" section of config.ini.
struct WebServiceSettings {
    // An http or https address ending in "/"; every service path is appended to it. Empty: the program
    // never goes on the network (no launch check, no close report, no pages).
    Orv::U8String baseUrl;
    // Mixed into the close report so that casual readers of the traffic see no plain text. Obfuscation,
    // not protection: the same key sits in the program and in the service.
    Orv::U8String reportKey;
    Orv::U8String contactAddress;
    Orv::U8String webSite;
    // Trusted roots for https in place of the system's (a private service); empty for the system's.
    std::string certificateAuthorityFile;

    // Reads the settings; a base address that is not http(s) or does not end in "/" is logged and left
    // empty, so a wrong setting keeps the program off the network instead of sending to a broken address.
    static WebServiceSettings Read(const Config& config);
    bool isOnline() const { return !baseUrl.empty(); }
};

// One notice of the launch check.
struct NoticeInfo {
    Orv::U8String title;
    int32_t width = 200;
    int32_t height = 200;
    Orv::U8String contentUrl; // a page path relative to the base address
    bool allowDisable = false;
    int32_t showCount = 0;
    Orv::U8String hash; // the notice's identity in the usage record
};

// What a successful launch check returned.
struct LaunchCheckReply {
    Version latestVersion;
    bool obsoleted = false;
    Orv::U8String obsoletedText; // escapes converted; the default text when the reply has none
    Orv::SArray<NoticeInfo> notices;
    Orv::U8String helpUrl;
    Orv::U8String updateLogUrl;
    Orv::U8String latestUpdateLogUrl;
};

struct LaunchCheckOutcome {
    enum class Kind {
        Offline,       // no service address: nothing was sent
        Replied,       // `reply` holds the service's answer
        ReplyFailure,  // the reply was no usable answer; `error` says why
        RequestFailure // the exchange failed; `error` holds the client's text
    };
    Kind kind = Kind::Offline;
    LaunchCheckReply reply;
    Orv::U8String error;
    // The reply came over https with a verified certificate: only then may it retire this version.
    bool verified = false;
};

// What the launch check tells the service about this copy.
struct LaunchCheckQuery {
    Version version;
    uint32_t launchCount = 0;
    int32_t daysSinceFirstLaunch = 0;
    Orv::U8String clientId;
};

// Writes standard base64 (with "=" padding) of `length` bytes and a terminating zero into `output`, which
// holds at least (length + 2) / 3 * 4 + 1 bytes.
void base64Encode(const uint8_t* data, size_t length, char* output);
// The bytes combined by exclusive or with the key (repeated), then base64; without a key, only base64.
Orv::U8String encodeReport(const uint8_t* data, size_t length, const Orv::U8String& key);

class WebService {
public:
    explicit WebService(WebServiceSettings settings) : m_settings(std::move(settings)) {}

    const WebServiceSettings& getSettings() const { return m_settings; }

    // GET api/app/launch-check with the query's header fields; waits up to 6 s.
    LaunchCheckOutcome requestLaunchCheck(const LaunchCheckQuery& query) const;
    // POST api/app/close-report with the encoded report; waits up to 5 s; the reply is not looked at.
    // Never throws: "" when sent, else the error's text. Offline it sends nothing and returns "".
    Orv::U8String sendCloseReport(const Version& version, const Orv::U8String& clientId, int32_t averageFps,
                                  const Orv::U8String& cpu, const Orv::SArray<Orv::U8String>& gpus) const;
    // GET of a page (a path relative to the base address, or a whole http(s) link) for the notice window: its body, or
    // throws the client's error. Offline it throws "No web service address is set".
    std::string fetchPage(const Orv::U8String& path) const;
    // GET api/app/help with the header "v" (the version) for the help page's address; waits up to 5 s: the
    // reply's body, or throws the client's error. Offline it throws "No web service address is set".
    std::string fetchHelpReply(const Version& version) const;

    // The reply body read as the launch check's answer: true with `reply` filled, or false with `error`
    // set to the service's "msg" or the JSON reader's text.
    bool parseLaunchCheckReply(const std::string& body, LaunchCheckReply& reply, Orv::U8String& error) const;
    // The close report's JSON text, written indented.
    static Orv::U8String MakeCloseReport(int32_t averageFps, const Orv::U8String& cpu,
                                         const Orv::SArray<Orv::U8String>& gpus);
    static std::vector<http::HeaderField> LaunchCheckHeaders(const LaunchCheckQuery& query);

    // The messages the program shows for the service.
    Orv::U8String defaultObsoletedText() const;
    Orv::U8String replyFailureText(const Orv::U8String& error) const;
    Orv::U8String requestFailureText(const Orv::U8String& error) const;
    Orv::U8String updateLogFailureText() const;

private:
    std::string address(const Orv::U8String& path) const;

    WebServiceSettings m_settings;
};

// The obsolete text's escapes: a backslash marks the next character; a marked "n" is a line break, any
// other marked character is dropped with it.
Orv::U8String ConvertServiceEscapes(const Orv::U8String& text);

} // namespace Qvk
