// Whole exchanges with a scripted peer on 127.0.0.1: the bytes the client sends, replies as they arrive
// over a real socket, the deadline, and the socket errors' texts.
#include "app/http/HttpError.h"
#include "app/http/Request.h"

#include "tests/app/HttpMockServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

using HttpTest::MockServer;
using HttpTest::Script;

// Copies the response's byte body into a string for comparison.
std::string bodyText(const http::Response& response) {
    return std::string(response.body.begin(), response.body.end());
}

// The text of what `action` throws, or "" when it succeeds.
template <typename Action> std::string failureOf(Action&& action) {
    // Only std::exception and its subclasses are caught. A call that should fail but succeeds
    // returns "", which then differs from the expected text.
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

// Used wherever a test is not about the deadline, so timing does not decide those results.
constexpr int64_t kGenerous = 20000; // ms: only a broken client ever waits this long

// The expected bytes show how send builds a request. Path and query form the target and the
// fragment is dropped. Caller fields come first, in their order, followed by Host without the port
// and Content-Length from the body, which is 7 for {"k":1}.
TEST(HttpExchange, SendsExactlyTheRequestBytes) {
    MockServer server;
    server.expect({"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhi"});
    const http::Request request(server.address("http", "/a/b?x=1#top"), http::InternetProtocol::V4);
    const http::Response response = request.send("POST", std::string_view("{\"k\":1}"),
                                                 {{"Content-Type", "application/json"}, {"X-B", "2"}}, kGenerous);
    EXPECT_EQ(server.record().request, "POST /a/b?x=1 HTTP/1.1\r\nContent-Type: application/json\r\nX-B: 2\r\n"
                                       "Host: 127.0.0.1\r\nContent-Length: 7\r\n\r\n{\"k\":1}");
    EXPECT_EQ(response.status.code, 200);
    EXPECT_EQ(response.status.reason, "OK");
    EXPECT_EQ(bodyText(response), "hi");
    // Plain http, so the TLS flag stays false.
    EXPECT_FALSE(response.verifiedTls);

    server.expect({"HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n\r\n"});
    // An address with no path is sent with "/" as its target, and an empty body still gets
    // "Content-Length: 0".
    const http::Request bare("http://127.0.0.1:" + std::to_string(server.port()), http::InternetProtocol::V4);
    EXPECT_EQ(bare.send("GET", std::vector<uint8_t>(), {}, kGenerous).status.code, 204);
    EXPECT_EQ(server.record().request, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n");
}

TEST(HttpExchange, RepliesOverTheSocket) {
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    struct Case {
        const char* name;
        Script script;
        std::string body;
        std::string error;
    };
    // The same bodies arrive whole, trickled or from a peer that stays open. The capitalised
    // "Chunked" is refused, so the coding name is compared exactly. A close before the framing is
    // complete gives "Incomplete response".
    const Case cases[] = {
        {"chunked, one byte per send",
         {ok + "Transfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n5\r\nefghi\r\n0\r\n\r\n", true},
         "abcdefghi",
         ""},
        {"sized, one byte per send", {ok + "Content-Length: 10\r\n\r\n0123456789", true}, "0123456789", ""},
        // The peer keeps the connection open: the client must stop at the announced length or last chunk.
        {"sized, peer stays", {ok + "Content-Length: 10\r\n\r\n0123456789", false, true}, "0123456789", ""},
        {"chunked, peer stays", {ok + "Transfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\n\r\n", false, true}, "ab", ""},
        {"body until close", {ok + "Server: mock\r\n\r\n" + std::string(10000, 'z')}, std::string(10000, 'z'), ""},
        {"Chunked", {ok + "Transfer-Encoding: Chunked\r\n\r\n"}, "", "Unsupported transfer encoding: Chunked"},
        {"letter in length", {ok + "Content-Length: 1O\r\n\r\n"}, "", "Invalid digit"},
        {"four-digit status", {"HTTP/1.1 2000 OK\r\nA: b\r\n\r\n"}, "", "Invalid status code"},
        {"no field", {ok + "\r\n"}, "", "Invalid token"},
        {"closed before a reply", {""}, "", "Incomplete response"},
        {"closed inside the header", {ok + "Content-Le"}, "", "Incomplete response"},
        {"closed inside the body", {ok + "Content-Length: 10\r\n\r\n01234"}, "", "Incomplete response"},
        {"closed before the last chunk",
         {ok + "Transfer-Encoding: chunked\r\n\r\n2\r\nab\r\n"},
         "",
         "Incomplete response"},
    };
    // One server and one request serve every case; each case gives the server its next script.
    MockServer server;
    const http::Request request(server.address(), http::InternetProtocol::V4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.expect(c.script);
        // Exceptions are caught here so an unexpected throw is reported with its text and the loop
        // goes on to the next case.
        if (c.error.empty()) {
            try {
                EXPECT_EQ(bodyText(request.send("GET", std::vector<uint8_t>(), {}, kGenerous)), c.body);
            } catch (const std::exception& error) {
                ADD_FAILURE() << error.what();
            }
        } else {
            EXPECT_EQ(failureOf([&] { request.send("GET", std::vector<uint8_t>(), {}, kGenerous); }), c.error);
        }
        server.record(); // the connection is over before the next one
    }
}

TEST(HttpExchange, DeadlineEndsAStalledOrEndlessReply) {
    using Clock = std::chrono::steady_clock;
    constexpr int64_t timeout = 300;
    // The header is cut off mid-field and the peer keeps the connection open, so only the deadline
    // can end the wait.
    const Script stalled{"HTTP/1.1 200 OK\r\nContent-Le", false, true};
    Script endless{"HTTP/1.1 200 OK\r\nServer: slow\r\n\r\n" + std::string(5000, 'x')};
    // 5000 bytes at 0.02 s each take about 100 s, far past the 300 ms deadline, so a time-out that
    // restarts on each read would never fire.
    endless.trickleSeconds = 0.02; // every byte comes in time for a per-read time-out, never for the deadline

    MockServer server;
    const http::Request request(server.address(), http::InternetProtocol::V4);
    for (const Script& script : {stalled, endless}) {
        server.expect(script);
        const Clock::time_point start = Clock::now();
        EXPECT_EQ(failureOf([&] { request.send("GET", std::vector<uint8_t>(), {}, timeout); }), "Request timed out");
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        // The elapsed time must be at least the timeout, so send did not give up early, and under
        // one second beyond it, which bounds how late the deadline is noticed.
        EXPECT_GE(elapsed, timeout);
        EXPECT_LT(elapsed, timeout + 1000);
        server.record();
    }
}

TEST(HttpExchange, NegativeTimeOutNeverTimesOut) {
    MockServer server;
    // The reply comes only after the whole request has arrived, so the client is waiting for it.
    server.expect({"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nlater", true});
    const http::Request request(server.address(), http::InternetProtocol::V4);
    // A timeout of -1 means no deadline: send waits for the reply however long it takes.
    EXPECT_EQ(bodyText(request.send("GET", std::vector<uint8_t>(), {}, -1)), "later");
    server.record();
}

TEST(HttpExchange, RequestErrorsBeforeAnyConnection) {
    // The scheme is checked when the Request is built: one starting with a digit throws from the
    // constructor, and the type thrown is RequestError.
    EXPECT_EQ(failureOf([] { http::Request("1http://127.0.0.1/", http::InternetProtocol::V4); }), "Invalid scheme");
    EXPECT_THROW(http::Request("1http://127.0.0.1/", http::InternetProtocol::V4), http::RequestError);

    const struct {
        const char* uri;
        std::vector<http::HeaderField> fields;
        const char* error;
    } cases[] = {
        {"HTTP://127.0.0.1:9/", {}, "Only HTTP scheme is supported"},
        {"ftp://127.0.0.1:9/", {}, "Only HTTP scheme is supported"},
        {"http://127.0.0.1:9/", {{"Bad Name", "v"}}, "Invalid header field name"},
        {"http://127.0.0.1:9/", {{"X", "a\nb"}}, "Invalid header field value"},
        {"http://127.0.0.1:9/a b", {}, "Invalid request target"},
        {"http://u:p@127.0.0.1:9/", {}, "User information is sent over https only"},
    };
    // Each of these URIs constructs without error. The refusal comes from send, and the expected
    // texts are request-encoding errors, not socket errors.
    for (const auto& c : cases) {
        const http::Request request(c.uri, http::InternetProtocol::V4);
        try {
            request.send("GET", std::vector<uint8_t>(), c.fields, kGenerous);
            ADD_FAILURE() << c.uri << " was sent";
        } catch (const http::RequestError& error) {
            EXPECT_STREQ(error.what(), c.error) << c.uri;
        }
    }
    // A value outside the named InternetProtocol enumerators is refused by send.
    const http::Request request("http://127.0.0.1:9/", static_cast<http::InternetProtocol>(2));
    EXPECT_EQ(failureOf([&] { request.send("GET", std::vector<uint8_t>(), {}, kGenerous); }), "Unsupported protocol");
}

TEST(HttpExchange, SocketErrorsKeepTheirTexts) {
    const HttpTest::ClosedPort closed;
    const std::string uri = closed.address();
    try {
        http::Request(uri, http::InternetProtocol::V4).send("GET", std::vector<uint8_t>(), {}, kGenerous);
        ADD_FAILURE() << "connected";
    } catch (const std::system_error& error) {
        // A refused connection is reported under the Windows Sockets category as code 10061, with
        // the message appended to the "Failed to connect" prefix.
        EXPECT_STREQ(error.what(), "Failed to connect: Connection refused");
        EXPECT_EQ(error.code().value(), 10061);
        EXPECT_STREQ(error.code().category().name(), "Windows Sockets API");
    }

    // A label longer than 63 characters fails in the resolver itself: no query leaves the machine.
    const std::string host = std::string(70, 'a') + ".invalid";
    // The resolver's failure keeps the host name in the text, followed by the category message
    // "Host not found".
    try {
        http::Request("http://" + host + "/", http::InternetProtocol::V4)
            .send("GET", std::vector<uint8_t>(), {}, kGenerous);
        ADD_FAILURE() << "resolved";
    } catch (const std::system_error& error) {
        EXPECT_EQ(std::string(error.what()), "Failed to get address info of " + host + ": Host not found");
    }
}

} // namespace
