// The web service's requests against a scripted peer on 127.0.0.1: the launch check's exact request, its
// replies and failures, the close report's encoding, and an empty address that keeps everything offline.
#include "app/services/WebService.h"

#include "app/http/Response.h"
#include "qvkeditor/config/Config.h"
#include "tests/app/HttpMockServer.h"
#include "tests/app/TestCertificates.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using HttpTest::MockServer;
using Qvk::LaunchCheckOutcome;

// Copies the U8String's bytes into a std::string so the tests can compare against plain literals
// and gtest prints both sides; the copy ends at the first NUL byte.
std::string Str(const Orv::U8String& text) {
    return text.data();
}

// Builds a service for the base address `base`; the fixed report key, contact address and web site
// come back later in the close report's XOR, the failure text and the default obsolete text.
Qvk::WebService ServiceAt(const std::string& base, const std::string& authorities = "") {
    Qvk::WebServiceSettings settings;
    settings.baseUrl = Orv::U8String(base.c_str());
    settings.reportKey = Orv::U8String("k3y");
    settings.contactAddress = Orv::U8String("team@example.org");
    settings.webSite = Orv::U8String("https://www.example.org/");
    settings.certificateAuthorityFile = authorities;
    return Qvk::WebService(settings);
}

// Wraps a body in a 200 reply whose Content-Length matches it exactly, e.g. body "{}" gives
// "Content-Length: 2"; cases that need another status or a length that lies are written by hand.
std::string Reply(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A fixed query whose four fields turn up as the v, lc, ld and cid headers of the launch check.
Qvk::LaunchCheckQuery Query() {
    Qvk::LaunchCheckQuery query;
    query.version = Qvk::Version(1, 0, 0);
    query.launchCount = 7;
    query.daysSinceFirstLaunch = 12;
    query.clientId = Orv::U8String("abc123");
    return query;
}

// Standard base64 decoder for checking what the service sent: it stops at the first '=' padding
// and turns any character outside the alphabet into a test failure with an empty result.
std::string Base64Decode(const std::string& text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    int bits = 0;
    unsigned value = 0;
    for (char c : text) {
        if (c == '=') {
            break;
        }
        const size_t index = alphabet.find(c);
        if (index == std::string::npos) {
            ADD_FAILURE() << "not base64: " << int(c);
            return "";
        }
        // Each character adds 6 bits, and a byte is emitted once 8 are pending. For "YWI=": Y (24)
        // then W (22) give 1558 with 12 bits, 4 are left and 1558 >> 4 = 97 ('a'); I (8) brings 10
        // bits, 2 are left and the low byte of 99720 >> 2 is 0x62 ('b').
        value = (value << 6) | unsigned(index);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char((value >> bits) & 0xFF);
        }
    }
    return out;
}

TEST(WebServiceSettings, OnlyAnHttpAddressEndingInASlashTurnsTheServiceOn) {
    struct Case {
        const char* value;
        const char* base;
    };
    const Case cases[] = {
        {"", ""},
        {"http://service.example/", "http://service.example/"},
        {"https://service.example/v1/", "https://service.example/v1/"},
        {"https://service.example", ""},
        {"ftp://service.example/", ""},
        {"service.example/", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // A minimal INI text with just the service's section, parsed from memory rather than from
        // a file.
        const std::string text = std::string("[WebService]\nbase_url = ") + c.value + "\nreport_key = K\n";
        const auto config = Qvk::Config::FromMemory(text.data(), text.size());
        const Qvk::WebServiceSettings settings = Qvk::WebServiceSettings::Read(*config);
        EXPECT_EQ(Str(settings.baseUrl), c.base);
        EXPECT_EQ(settings.isOnline(), *c.base != '\0');
        EXPECT_EQ(Str(settings.reportKey), "K");
    }
}

// Reads the config file that ships with the program, two directories above the test data, and
// checks only its shape: offline, a 58-character key of printable non-space ASCII, a contact
// address and an https web site.
TEST(WebServiceSettings, TheShippedFileKeepsTheProgramOffline) {
    const Qvk::Config config(Orv::U8String((std::string(QVK_TEST_DATA_DIR) + "/../../resources/config.ini").c_str()));
    const Qvk::WebServiceSettings settings = Qvk::WebServiceSettings::Read(config);
    EXPECT_FALSE(settings.isOnline());
    const std::string key = Str(settings.reportKey);
    EXPECT_EQ(key.size(), 58u);
    for (const char c : key) {
        EXPECT_TRUE(c > ' ' && c < 127) << int(c);
    }
    EXPECT_FALSE(settings.contactAddress.empty());
    EXPECT_EQ(Str(settings.webSite).rfind("https://", 0), 0u);
}

// expect queues one reply for the next connection; record returns the bytes the client sent. The
// headers must come in the order v, lc, ld, cid, then Host without a port and a zero
// Content-Length.
TEST(WebServiceLaunchCheck, SendsTheQueryInOrderAndReadsTheReply) {
    MockServer server;
    server.expect({Reply(R"({"code":0,"msg":"","data":{"latest_version":"1.1.0","obsoleted":false,)"
                         R"("notices":[{"title":"N1","width":640,"content_url":"n/1","allow_disable":true,)"
                         R"("show_count":3,"hash":"h1"},{"hash":"h2"}],"help_url":"help",)"
                         R"("update_log_url":"log","latest_update_log_url":"latest"}})")});
    const LaunchCheckOutcome outcome = ServiceAt(server.address()).requestLaunchCheck(Query());
    EXPECT_EQ(server.record().request, "GET /api/app/launch-check HTTP/1.1\r\nv: 1.0.0\r\nlc: 7\r\nld: 12\r\n"
                                       "cid: abc123\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n");
    ASSERT_EQ(outcome.kind, LaunchCheckOutcome::Kind::Replied) << Str(outcome.error);
    // The peer speaks plain http, so the outcome is never marked verified.
    EXPECT_FALSE(outcome.verified);
    const Qvk::LaunchCheckReply& reply = outcome.reply;
    EXPECT_EQ(reply.latestVersion, Qvk::Version(1, 1, 0));
    ASSERT_EQ(reply.notices.size(), 2u);
    EXPECT_EQ(Str(reply.notices[0].title), "N1");
    EXPECT_EQ(reply.notices[0].width, 640);
    // Fields missing from a notice take defaults: height and width 200, allowDisable false.
    EXPECT_EQ(reply.notices[0].height, 200);
    EXPECT_EQ(Str(reply.notices[0].contentUrl), "n/1");
    EXPECT_TRUE(reply.notices[0].allowDisable);
    EXPECT_EQ(reply.notices[0].showCount, 3);
    EXPECT_EQ(Str(reply.notices[1].hash), "h2");
    EXPECT_EQ(reply.notices[1].width, 200);
    EXPECT_FALSE(reply.notices[1].allowDisable);
    EXPECT_EQ(Str(reply.helpUrl), "help");
    EXPECT_EQ(Str(reply.updateLogUrl), "log");
    EXPECT_EQ(Str(reply.latestUpdateLogUrl), "latest");
}

// A body with code 0 and data counts as Replied even under an HTTP 500. A non-zero code is a
// ReplyFailure that carries msg as its error, and so is a missing code or data. A Content-Length
// larger than the bytes sent is a RequestFailure.
TEST(WebServiceLaunchCheck, RepliesAndTheirOutcomes) {
    struct Case {
        const char* name;
        std::string reply;
        LaunchCheckOutcome::Kind kind;
        const char* error; // "" where any text will do
    };
    const Case cases[] = {
        {"empty data", Reply(R"({"code":0,"data":{}})"), LaunchCheckOutcome::Kind::Replied, ""},
        {"service error", Reply(R"({"code":3,"msg":"维护中"})"), LaunchCheckOutcome::Kind::ReplyFailure, "维护中"},
        {"no data", Reply(R"({"code":0})"), LaunchCheckOutcome::Kind::ReplyFailure, ""},
        {"no code", Reply(R"({"data":{}})"), LaunchCheckOutcome::Kind::ReplyFailure, ""},
        {"error status, good body", "HTTP/1.1 500 Oops\r\nContent-Length: 20\r\n\r\n{\"code\":0,\"data\":{}}",
         LaunchCheckOutcome::Kind::Replied, ""},
        {"cut reply", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n{\"code\":0",
         LaunchCheckOutcome::Kind::RequestFailure, "Incomplete response"},
    };
    // One server serves every case; record() is called after each request so the next case's reply
    // goes to a fresh connection.
    MockServer server; // one connection per case
    const Qvk::WebService service = ServiceAt(server.address());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.expect({c.reply});
        const LaunchCheckOutcome outcome = service.requestLaunchCheck(Query());
        EXPECT_EQ(outcome.kind, c.kind);
        if (*c.error != '\0') {
            EXPECT_EQ(Str(outcome.error), c.error);
        }
        // The recorded request is not checked here; the call only finishes the case's exchange.
        server.record();
    }

    // Not JSON: the reader's own text.
    server.expect({Reply("<html>not json</html>")});
    const LaunchCheckOutcome outcome = service.requestLaunchCheck(Query());
    server.record();
    EXPECT_EQ(outcome.kind, LaunchCheckOutcome::Kind::ReplyFailure);
    EXPECT_FALSE(outcome.error.empty());
}

// Parses a reply text directly, so the address is never contacted. The default obsolete text ends
// with the configured web site.
TEST(WebServiceLaunchCheck, EmptyDataTakesTheDefaults) {
    const Qvk::WebService service = ServiceAt("http://127.0.0.1:9/");
    Qvk::LaunchCheckReply reply;
    Orv::U8String error;
    ASSERT_TRUE(service.parseLaunchCheckReply(R"({"code":0,"data":{}})", reply, error));
    EXPECT_EQ(reply.latestVersion, Qvk::Version(0, 0, 0));
    EXPECT_FALSE(reply.obsoleted);
    EXPECT_EQ(Str(reply.obsoletedText), "抱歉，当前版本已弃用，请更新至最新版本。\n官网：https://www.example.org/");
    EXPECT_EQ(reply.notices.size(), 0u);
    EXPECT_EQ(Str(reply.helpUrl), "");
}

// A backslash before n becomes a newline. A backslash before anything else is dropped together
// with that whole character, a multi-byte one included, and a lone trailing backslash is dropped
// too.
TEST(WebServiceLaunchCheck, ObsoleteTextEscapes) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"a\\nb", "a\nb"},         {"a\\xb", "ab"},    {"a\\\\b", "ab"},
        {"旧\\n版\\本", "旧\n版"}, {"a\\你b", "ab"}, // a marked character is dropped whole, whatever its length
        {"end\\", "end"},          {"plain", "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Str(Qvk::ConvertServiceEscapes(Orv::U8String(c.in))), c.out);
    }
}

// ClosedPort gives an address that refuses connections; the socket error passes through unchanged.
// requestFailureText puts a fixed heading first, the contact and web site lines in the middle and
// the error text last.
TEST(WebServiceLaunchCheck, ARefusedConnectionIsARequestFailure) {
    const HttpTest::ClosedPort closed;
    const LaunchCheckOutcome outcome = ServiceAt(closed.address()).requestLaunchCheck(Query());
    EXPECT_EQ(outcome.kind, LaunchCheckOutcome::Kind::RequestFailure);
    EXPECT_EQ(Str(outcome.error), "Failed to connect: Connection refused");
    const std::string text = Str(ServiceAt("http://x/").requestFailureText(outcome.error));
    EXPECT_EQ(text.rfind("请求版本信息失败", 0), 0u);
    EXPECT_NE(text.find("可向开发者发送邮件(team@example.org)寻求帮助\n官网：https://www.example.org/\n"),
              std::string::npos);
    EXPECT_EQ(text.substr(text.size() - std::strlen("错误信息：Failed to connect: Connection refused")),
              "错误信息：Failed to connect: Connection refused");
}

// With an empty base address the launch check reports Offline and the close report returns an
// empty string without any connection; fetchPage throws instead.
TEST(WebServiceLaunchCheck, OfflineSendsNothing) {
    const Qvk::WebService service = ServiceAt("");
    EXPECT_EQ(service.requestLaunchCheck(Query()).kind, LaunchCheckOutcome::Kind::Offline);
    EXPECT_EQ(Str(service.sendCloseReport(Qvk::Version(1, 0, 0), Orv::U8String("c"), 60, Orv::U8String("cpu"), {})),
              "");
    EXPECT_THROW(service.fetchPage(Orv::U8String("page")), std::exception);
}

// HTTPS against a server certificate signed by a test authority; the reply counts as verified only
// with that authority file. The JSON "\\n" becomes a backslash-n, which ConvertServiceEscapes then
// turns into a newline.
TEST(WebServiceLaunchCheck, OnlyAVerifiedHttpsReplyIsMarkedVerified) {
    const HttpTest::TestCertificates certificates;
    if (!certificates.made()) {
        QVK_SKIP_OR_FAIL("the openssl tool is missing or could not make the test certificates");
    }
    MockServer server(certificates.file("local.pem"), certificates.file("server.key"));
    server.expect({Reply(R"({"code":0,"data":{"obsoleted":true,"obsoleted_text":"old\\nnew"}})")});
    const LaunchCheckOutcome outcome =
        ServiceAt(server.address("https"), certificates.file("ca.pem")).requestLaunchCheck(Query());
    server.record();
    ASSERT_EQ(outcome.kind, LaunchCheckOutcome::Kind::Replied) << Str(outcome.error);
    EXPECT_TRUE(outcome.verified);
    EXPECT_TRUE(outcome.reply.obsoleted);
    EXPECT_EQ(Str(outcome.reply.obsoletedText), "old\nnew");
}

// The close report is a POST whose Content-Type comes before v and cid. Its body is the base64 of
// the JSON with each byte XORed by the report key, repeated; the test undoes both steps and
// compares the result with MakeCloseReport.
TEST(WebServiceCloseReport, PostsTheEncodedReport) {
    MockServer server;
    server.expect({Reply("")});
    Orv::SArray<Orv::U8String> gpus;
    gpus.append(Orv::U8String("llvmpipe"));
    const Qvk::WebService service = ServiceAt(server.address());
    EXPECT_EQ(Str(service.sendCloseReport(Qvk::Version(1, 0, 0), Orv::U8String("abc123"), 60, Orv::U8String("Test CPU"),
                                          gpus)),
              "");
    const std::string request = server.record().request;
    const std::string head = "POST /api/app/close-report HTTP/1.1\r\nContent-Type: application/json\r\nv: 1.0.0\r\n"
                             "cid: abc123\r\nHost: 127.0.0.1\r\nContent-Length: ";
    ASSERT_EQ(request.substr(0, head.size()), head);
    // The body starts right after the blank line that ends the headers.
    const std::string body = request.substr(request.find("\r\n\r\n") + 4);
    std::string decoded = Base64Decode(body);
    const std::string key = "k3y";
    for (size_t i = 0; i < decoded.size(); ++i) {
        decoded[i] = char(decoded[i] ^ key[i % key.size()]);
    }
    const std::string json = Str(Qvk::WebService::MakeCloseReport(60, Orv::U8String("Test CPU"), gpus));
    EXPECT_EQ(decoded, json);
    // The JSON keeps its fields in the order average_fps, cpu, gpu.
    EXPECT_LT(json.find("\"average_fps\""), json.find("\"cpu\""));
    EXPECT_LT(json.find("\"cpu\""), json.find("\"gpu\""));
    EXPECT_NE(json.find("60"), std::string::npos);
    EXPECT_NE(json.find("\"llvmpipe\""), std::string::npos);
}

// Unlike the offline case, an unreachable service gives back the connection error as text.
TEST(WebServiceCloseReport, AnUnreachableServiceGivesTheErrorText) {
    const HttpTest::ClosedPort closed;
    const Qvk::WebService service = ServiceAt(closed.address());
    EXPECT_EQ(Str(service.sendCloseReport(Qvk::Version(1, 0, 0), Orv::U8String("c"), 0, Orv::U8String(""), {})),
              "Failed to connect: Connection refused");
}

// XOR keeps the length, so the decoded output is as long as the input. An empty key leaves the
// bytes as they are, and empty input gives an empty string.
TEST(WebServiceCloseReport, Encoding) {
    const std::string data = "{\"average_fps\": 60}";
    const std::string encoded =
        Str(Qvk::encodeReport(reinterpret_cast<const uint8_t*>(data.data()), data.size(), Orv::U8String("KEY")));
    EXPECT_EQ(encoded.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    EXPECT_EQ(Base64Decode(encoded).size(), data.size());
    const std::string plain =
        Str(Qvk::encodeReport(reinterpret_cast<const uint8_t*>(data.data()), data.size(), Orv::U8String("")));
    EXPECT_EQ(Base64Decode(plain), data);
    EXPECT_EQ(Str(Qvk::encodeReport(nullptr, 0, Orv::U8String("KEY"))), "");

    // base64Encode writes a NUL-terminated string, as EXPECT_STREQ requires; the 2 input bytes
    // give 4 characters including one '=' pad.
    char out[16];
    Qvk::base64Encode(reinterpret_cast<const uint8_t*>("ab"), 2, out);
    EXPECT_STREQ(out, "YWI=");
}

} // namespace
