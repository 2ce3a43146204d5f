/*
 * Talks to the program's web service over HTTP. WebServiceSettings::Read turns the "WebService"
 * config section into settings, and an empty base address there keeps every request method
 * offline. The launch check sends version and usage counts as header fields, then
 * parseLaunchCheckReply reads the JSON body into a LaunchCheckReply, and requestLaunchCheck sorts
 * the result into the outcome kinds. The close report is built as JSON, mixed with the report key
 * by exclusive or, base64-encoded and posted. The remaining methods fetch pages and the help
 * reply, and build the message texts shown to the user.
 */
#include "app/services/WebService.h"

#include "app/http/HttpError.h"
#include "app/http/Request.h"
#include "app/http/RequestEncoding.h"
#include "app/services/JsonValues.h"
#include "orvcore/error/SException.h"
#include "orvcore/json/SJsonArray.h"
#include "orvcore/json/SJsonObject.h"
#include "orvcore/json/SJsonValue.h"
#include "orvcore/log/SConsole.h"
#include "orvcore/string/SUtf8.h"
#include "qvkeditor/config/Config.h"

#include <ctime>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace Qvk {

namespace {

// Each request passes its own limit to http::Request::send, in milliseconds.
constexpr int64_t LaunchCheckTimeoutMs = 6000;
constexpr int64_t CloseReportTimeoutMs = 5000;
constexpr int64_t PageTimeoutMs = 5000;
constexpr int64_t HelpTimeoutMs = 5000;

// Lets a unique_ptr own a parsed or built JSON tree, so destroyTree runs on every return path,
// including the early failure return in parseLaunchCheckReply.
struct JsonTreeDeleter {
    void operator()(Orv::SJson* tree) const {
        if (tree != nullptr) {
            tree->destroyTree();
        }
    }
};
using JsonTree = std::unique_ptr<Orv::SJson, JsonTreeDeleter>;

// A missing key reads as "", so an absent base_url leaves the settings offline.
Orv::U8String ConfigText(const Config& config, const char* key) {
    const char* value = config.getConfig("WebService", key);
    return Orv::U8String(value != nullptr ? value : "");
}

bool StartsWith(const std::string_view text, const std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

Orv::U8String Text(const std::string& bytes) {
    return Orv::U8String(bytes.c_str()); // text ends at a zero byte, as the service's replies are read
}

// The text of an error thrown by the HTTP client or on the way to it.
Orv::U8String ErrorText(const std::exception& error) {
    return Orv::U8String(error.what());
}

// Contact address and web site, joined into the help text that the failure messages append.
Orv::U8String Help(const WebServiceSettings& settings) {
    return Orv::U8String("可向开发者发送邮件(") + settings.contactAddress + Orv::U8String(")寻求帮助\n官网：") +
           settings.webSite;
}

NoticeInfo ReadNotice(const Orv::SJson* node) {
    NoticeInfo notice;
    Json::read(node, "title", notice.title);
    Json::read(node, "width", notice.width);
    Json::read(node, "height", notice.height);
    Json::read(node, "content_url", notice.contentUrl);
    Json::read(node, "allow_disable", notice.allowDisable);
    Json::read(node, "show_count", notice.showCount);
    Json::read(node, "hash", notice.hash);
    return notice;
}

} // namespace

WebServiceSettings WebServiceSettings::Read(const Config& config) {
    WebServiceSettings settings;
    settings.reportKey = ConfigText(config, "report_key");
    settings.contactAddress = ConfigText(config, "contact");
    settings.webSite = ConfigText(config, "website");
    const Orv::U8String base = ConfigText(config, "base_url");
    const std::string_view text(base.data());
    // No base address is not an error: the service simply stays off, and nothing is logged.
    if (text.empty()) {
        return settings;
    }
    // Both conditions are required: a value ending in "api" without the slash is refused, because
    // address() only concatenates and the paths would run into the last segment.
    if ((!StartsWith(text, "http://") && !StartsWith(text, "https://")) || text.back() != '/') {
        Orv::SConsole::Get()->log(
            Orv::U8String::Format("config.ini: WebService base_url \"%s\" is not an http or https address ending "
                                  "in \"/\"; the web service stays off",
                                  base.data()),
            Orv::ELogType::Error);
        return settings;
    }
    settings.baseUrl = base;
    return settings;
}

// A null pointer encodes as zero bytes, so the output is just the terminating zero.
void base64Encode(const uint8_t* data, size_t length, char* output) {
    const std::string text =
        http::encodeBase64(std::string_view(reinterpret_cast<const char*>(data), data != nullptr ? length : 0));
    // The caller sized `output` for the padded text plus one, so the zero written after the copy
    // stays inside it.
    text.copy(output, text.size());
    output[text.size()] = '\0';
}

// With the key "ab", byte 0 is combined with 'a', byte 1 with 'b', byte 2 with 'a' again, and so
// on. An empty key leaves the bytes unchanged.
Orv::U8String encodeReport(const uint8_t* data, size_t length, const Orv::U8String& key) {
    std::string bytes(reinterpret_cast<const char*>(data), length);
    const size_t keyLength = std::string_view(key.data()).size();
    if (keyLength > 0) {
        for (size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<char>(bytes[i] ^ key.data()[i % keyLength]);
        }
    }
    // Room for the base64 text and its zero: 4 bytes give (4 + 2) / 3 * 4 + 1 = 9, that is 8
    // characters and the terminator.
    std::string encoded((length + 2) / 3 * 4 + 1, '\0');
    base64Encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), encoded.data());
    return Orv::U8String(encoded.c_str());
}

Orv::U8String ConvertServiceEscapes(const Orv::U8String& text) {
    std::string out;
    const char* p = text.data();
    const char* end = p + std::string_view(p).size();
    bool marked = false;
    // Advances by the byte count SUtf8::Decode reports, so a multi-byte character is copied or
    // dropped whole. Input "a\\nb" gives "a", a line break, then "b", and "\\t" gives nothing.
    while (p < end) {
        uint8_t size = 1;
        Orv::SUtf8::Decode(p, end, &size);
        if (marked) {
            // Only a one-byte 'n' becomes a line break. Any other marked character is skipped
            // together with its backslash.
            if (size == 1 && *p == 'n') {
                out += '\n';
            }
            marked = false;
        } else if (*p == '\\') {
            marked = true;
        } else {
            out.append(p, size);
        }
        p += size;
    }
    return Text(out);
}

// Plain concatenation. The base ends in "/", so paths are given without a leading slash, as in
// "api/app/help".
std::string WebService::address(const Orv::U8String& path) const {
    return std::string(m_settings.baseUrl.data()) + path.data();
}

// The counts are sent as decimal text. The version goes in its toString form.
std::vector<http::HeaderField> WebService::LaunchCheckHeaders(const LaunchCheckQuery& query) {
    return {
        {"v", query.version.toString().data()},
        {"lc", std::to_string(query.launchCount)},
        {"ld", std::to_string(query.daysSinceFirstLaunch)},
        {"cid", query.clientId.data()},
    };
}

bool WebService::parseLaunchCheckReply(const std::string& body, LaunchCheckReply& reply, Orv::U8String& error) const {
    Orv::SException parseError;
    const JsonTree root(Orv::SJson::CreateFromString(Text(body), &parseError));
    const Orv::SJsonValue* code = Json::valueOf(root.get(), "code");
    const Orv::SJson* data = root != nullptr ? root->getKey("data") : nullptr;
    // Four failures share one path: unparsable text, a missing "code", a non-zero "code", or a
    // missing "data" object. The service's "msg" is preferred. Otherwise the reader's message is
    // used, which may be empty when the JSON parsed but the code was non-zero.
    if (!parseError.success() || code == nullptr || code->getNumber() != 0 || data == nullptr) {
        if (const Orv::SJsonValue* message = Json::valueOf(root.get(), "msg")) {
            error = message->getString();
        } else {
            error = Orv::U8String(parseError.message());
        }
        return false;
    }

    Orv::U8String latest;
    Json::read(data, "latest_version", latest);
    // An empty or missing "latest_version" leaves a default Version instead of parsing "".
    reply.latestVersion = latest.empty() ? Version() : Version::fromString(latest);
    Json::read(data, "obsoleted", reply.obsoleted);
    if (const Orv::SJsonValue* text = Json::valueOf(data, "obsoleted_text")) {
        reply.obsoletedText = ConvertServiceEscapes(text->getString());
    } else {
        reply.obsoletedText = defaultObsoletedText();
    }
    if (const Orv::SJson* notices = data->getKey("notices")) {
        // Each child of "notices" becomes one NoticeInfo, appended after any notices already in
        // `reply`.
        for (const Orv::SJson* notice : notices->getChildren()) {
            reply.notices.append(ReadNotice(notice));
        }
    }
    Json::read(data, "help_url", reply.helpUrl);
    Json::read(data, "update_log_url", reply.updateLogUrl);
    Json::read(data, "latest_update_log_url", reply.latestUpdateLogUrl);
    return true;
}

LaunchCheckOutcome WebService::requestLaunchCheck(const LaunchCheckQuery& query) const {
    LaunchCheckOutcome outcome;
    // Offline, the outcome keeps its default kind Offline and nothing is sent.
    if (!m_settings.isOnline()) {
        return outcome;
    }
    try {
        http::Request request(address(Orv::U8String("api/app/launch-check")), http::InternetProtocol::V4);
        request.setCertificateAuthorityFile(m_settings.certificateAuthorityFile);
        const http::Response response =
            request.send("GET", std::string_view(), LaunchCheckHeaders(query), LaunchCheckTimeoutMs);
        // Recorded before parsing, so a ReplyFailure outcome also says whether the exchange was
        // verified.
        outcome.verified = response.verifiedTls;
        const std::string body(response.body.begin(), response.body.end());
        outcome.kind = parseLaunchCheckReply(body, outcome.reply, outcome.error)
                           ? LaunchCheckOutcome::Kind::Replied
                           : LaunchCheckOutcome::Kind::ReplyFailure;
    } catch (const std::exception& error) {
        outcome.kind = LaunchCheckOutcome::Kind::RequestFailure;
        outcome.error = ErrorText(error);
    }
    return outcome;
}

Orv::U8String WebService::MakeCloseReport(int32_t averageFps, const Orv::U8String& cpu,
                                          const Orv::SArray<Orv::U8String>& gpus) {
    // The result has "average_fps", then "cpu", then the "gpu" array of unnamed strings, one per
    // entry in `gpus`. An empty list gives an empty array.
    const JsonTree root(Orv::SJsonObject::Create(Orv::U8String("root")));
    Orv::SJson* names = Orv::SJsonArray::Create(Orv::U8String("gpu"));
    for (const Orv::U8String& gpu : gpus) {
        (*names)[Json::text("", gpu)];
    }
    (*root)[Json::number("average_fps", averageFps)][Json::text("cpu", cpu)][names];
    return root->stringify(true, false, 0);
}

Orv::U8String WebService::sendCloseReport(const Version& version, const Orv::U8String& clientId, int32_t averageFps,
                                          const Orv::U8String& cpu, const Orv::SArray<Orv::U8String>& gpus) const {
    if (!m_settings.isOnline()) {
        return Orv::U8String();
    }
    try {
        http::Request request(address(Orv::U8String("api/app/close-report")), http::InternetProtocol::V4);
        request.setCertificateAuthorityFile(m_settings.certificateAuthorityFile);
        const Orv::U8String report = MakeCloseReport(averageFps, cpu, gpus);
        // The report's length is measured up to its first zero byte, which is also where the
        // encoded body ends when sent.
        const Orv::U8String body = encodeReport(reinterpret_cast<const uint8_t*>(report.data()),
                                                std::string_view(report.data()).size(), m_settings.reportKey);
        const std::vector<http::HeaderField> fields = {
            {"Content-Type", "application/json"},
            {"v", version.toString().data()},
            {"cid", clientId.data()},
        };
        // The response is discarded: reaching the end without an exception counts as sent.
        request.send("POST", std::string_view(body.data()), fields, CloseReportTimeoutMs);
    } catch (const std::exception& error) {
        return ErrorText(error);
    }
    return Orv::U8String();
}

std::string WebService::fetchPage(const Orv::U8String& path) const {
    if (!m_settings.isOnline()) {
        throw std::runtime_error("No web service address is set");
    }
    // A full http(s) link (the help page) is fetched as it is; anything else lies below the base address.
    const std::string_view given(path.data());
    const bool absolute = StartsWith(given, "http://") || StartsWith(given, "https://");
    http::Request request(absolute ? std::string(given) : address(path), http::InternetProtocol::V4);
    request.setCertificateAuthorityFile(m_settings.certificateAuthorityFile);
    const http::Response response = request.send("GET", std::string_view(), {}, PageTimeoutMs);
    return std::string(response.body.begin(), response.body.end());
}

std::string WebService::fetchHelpReply(const Version& version) const {
    if (!m_settings.isOnline()) {
        throw std::runtime_error("No web service address is set");
    }
    http::Request request(address(Orv::U8String("api/app/help")), http::InternetProtocol::V4);
    request.setCertificateAuthorityFile(m_settings.certificateAuthorityFile);
    const std::vector<http::HeaderField> fields = {{"v", version.toString().data()}};
    const http::Response response = request.send("GET", std::string_view(), fields, HelpTimeoutMs);
    return std::string(response.body.begin(), response.body.end());
}

// Used when the launch-check reply carries no "obsoleted_text". The configured web site is
// appended.
Orv::U8String WebService::defaultObsoletedText() const {
    return Orv::U8String("抱歉，当前版本已弃用，请更新至最新版本。\n官网：") + m_settings.webSite;
}

Orv::U8String WebService::replyFailureText(const Orv::U8String& error) const {
    return Orv::U8String("解析版本信息失败，您将无法及时收到更新提示！") + Help(m_settings) +
           Orv::U8String("\n错误信息：") + error;
}

Orv::U8String WebService::requestFailureText(const Orv::U8String& error) const {
    return Orv::U8String("请求版本信息失败，您将无法及时收到更新提示！请检查网络状态是否正常，也可能是服务器已停机或暂"
                         "时停机维护中，也可能是延迟过高、网络封锁，\n") +
           Help(m_settings) + Orv::U8String("\n错误信息：") + error;
}

Orv::U8String WebService::updateLogFailureText() const {
    return Orv::U8String("日志加载失败，请尝试重启\n") + Help(m_settings);
}

} // namespace Qvk
