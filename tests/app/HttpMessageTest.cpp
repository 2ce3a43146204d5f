// The client's byte-level pieces without a network: URI splitting, request bytes, the status line and
// header field parsers, and the response reader fed in pieces of every size.
#include "app/http/ErrorCategory.h"
#include "app/http/HttpError.h"
#include "app/http/RequestEncoding.h"
#include "app/http/ResponseParser.h"
#include "app/http/Uri.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <netdb.h>
#include <string>
#include <system_error>
#include <vector>

namespace {

using http::HeaderField;

// Copies the response's byte body into a string for comparison.
std::string messageBodyText(const http::Response& response) {
    return std::string(response.body.begin(), response.body.end());
}

// The error text of `action`, or "" when it throws nothing.
template <typename Error, typename Action> std::string errorOf(Action&& action) {
    // Only Error is caught. Another exception type escapes and fails the test instead of being
    // matched, and a call that throws nothing yields "".
    try {
        action();
    } catch (const Error& error) {
        return error.what();
    }
    return "";
}

TEST(HttpUri, SplitsIntoItsParts) {
    struct Case {
        const char* text;
        http::Uri expected;
    };
    // Absent parts become empty strings, and an absent path becomes "/". The scheme keeps its
    // case. "u@h" gives user "u" with an empty password. A '?' after '#' stays in the fragment,
    // and a '/' after '?' stays in the query.
    const Case cases[] = {
        {"http://h:8080/a/b?x=1#top", {"http", "", "", "h", "8080", "/a/b", "x=1", "top"}},
        {"http://h", {"http", "", "", "h", "", "/", "", ""}},
        {"http://h?q", {"http", "", "", "h", "", "/", "q", ""}},
        {"https://u:p@h/x", {"https", "u", "p", "h", "", "/x", "", ""}},
        {"https://u@h", {"https", "u", "", "h", "", "/", "", ""}},
        {"HTTP://Host/P", {"HTTP", "", "", "Host", "", "/P", "", ""}},
        {"a+b.c-d://h/#?", {"a+b.c-d", "", "", "h", "", "/", "", "?"}},
        {"http://h/p?a=1/2#f?g", {"http", "", "", "h", "", "/p", "a=1/2", "f?g"}},
        {"http://[::1]:80/", {"http", "", "", "[", ":1]:80", "/", "", ""}}, // no IPv6 literals
    };
    for (const Case& c : cases) {
        const http::Uri uri = http::splitUri(c.text);
        const http::Uri& e = c.expected;
        EXPECT_EQ(uri.scheme, e.scheme) << c.text;
        EXPECT_EQ(uri.user, e.user) << c.text;
        EXPECT_EQ(uri.password, e.password) << c.text;
        EXPECT_EQ(uri.host, e.host) << c.text;
        EXPECT_EQ(uri.port, e.port) << c.text;
        EXPECT_EQ(uri.path, e.path) << c.text;
        EXPECT_EQ(uri.query, e.query) << c.text;
        EXPECT_EQ(uri.fragment, e.fragment) << c.text;
    }
    // Each of these fails as "Invalid scheme": an empty text, a scheme starting with a digit or
    // '-', a space inside the scheme, a single slash after the colon, or no "://" at all.
    for (const char* bad : {"", "1http://h/", "http:/h", "ht tp://h", "http", "-://h"}) {
        EXPECT_EQ(errorOf<http::RequestError>([&] { http::splitUri(bad); }), "Invalid scheme") << bad;
    }
}

TEST(HttpRequestBytes, RequestLineAndFieldsInOrder) {
    const http::Uri uri = http::splitUri("http://h:8080/a/b?x=1#top");
    // Caller fields keep their order and name case, then Host and Content-Length follow. Host
    // carries the host only, without ":8080", and the fragment never reaches the request.
    EXPECT_EQ(http::encodeRequest(uri, "POST", {'h', 'i'}, {{"X-One", "1"}, {"x-two", "a\tb"}}),
              "POST /a/b?x=1 HTTP/1.1\r\nX-One: 1\r\nx-two: a\tb\r\nHost: h\r\nContent-Length: 2\r\n\r\nhi");
    EXPECT_EQ(http::encodeRequest(http::splitUri("http://h"), "GET", {}, {}),
              "GET / HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\n\r\n");
    // Authorization is appended after Content-Length for https user information. "u:p" encodes to
    // dTpw. A user without a password still gets the colon, so "u:" gives dTo=.
    EXPECT_EQ(http::encodeRequest(http::splitUri("https://u:p@h/"), "GET", {}, {}),
              "GET / HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\nAuthorization: Basic dTpw\r\n\r\n");
    EXPECT_EQ(http::encodeRequest(http::splitUri("https://u@h/"), "GET", {}, {}),
              "GET / HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\nAuthorization: Basic dTo=\r\n\r\n");
}

TEST(HttpRequestBytes, RefusesWhatCannotBeSentSafely) {
    struct Case {
        const char* uri;
        std::vector<HeaderField> fields;
        const char* error;
    };
    // Field names must be non-empty tokens with no space or colon. Values may not hold CR, LF, NUL
    // or DEL, but tabs are allowed. Targets may not hold spaces, tabs, line breaks or DEL. The
    // host's CR LF is caught as a Host value.
    const Case cases[] = {
        {"HTTP://h/", {}, "Only HTTP scheme is supported"},
        {"ftp://h/", {}, "Only HTTP scheme is supported"},
        {"http://h/", {{"", "v"}}, "Invalid header field name"},
        {"http://h/", {{"Bad Name", "v"}}, "Invalid header field name"},
        {"http://h/", {{"Bad:Name", "v"}}, "Invalid header field name"},
        {"http://h/", {{"X", "a\r\nInjected: 1"}}, "Invalid header field value"},
        {"http://h/", {{"X", std::string("a\0b", 3)}}, "Invalid header field value"},
        {"http://h/", {{"X", "a\x7f"}}, "Invalid header field value"},
        {"http://h/a b", {}, "Invalid request target"},
        {"http://h/a\r\nX: 1", {}, "Invalid request target"},
        {"http://h/a?x=\n", {}, "Invalid request target"},
        {"http://h/a\t", {}, "Invalid request target"},
        {"http://h/a\x7f", {}, "Invalid request target"},
        {"http://h\r\nX: 1/", {}, "Invalid header field value"}, // the host goes into the Host field
        {"http://u:p@h/", {}, "User information is sent over https only"},
        {"http://u@h/", {}, "User information is sent over https only"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf<http::RequestError>([&] { http::encodeRequest(http::splitUri(c.uri), "GET", {}, c.fields); }),
                  c.error)
            << c.uri;
    }
    // Bytes of 128 and above are allowed in values (and left to the service in targets).
    EXPECT_NO_THROW(http::encodeRequest(http::splitUri("http://h/\xe4\xb8\xad"), "GET", {}, {{"X", "\xe4\xb8\xad"}}));
}

// Standard base64 with '=' padding: 1, 2 and 3 input bytes give "==", "=" and no padding.
TEST(HttpRequestBytes, Base64) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"u:p", "dTpw"},
        {"\xff\xfe\xfd", "//79"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(http::encodeBase64(bytes), text) << bytes;
    }
}

TEST(HttpParse, StatusLine) {
    // The reason phrase keeps a tab and a byte of 128 or more. The returned pointer lies just past
    // the CRLF, at "rest".
    const std::string line = "HTTP/1.1 404 Not \tFound\x80\r\nrest";
    const auto [after, status] = http::parseStatusLine(line.data(), line.data() + line.size());
    EXPECT_EQ(std::string(after), "rest");
    EXPECT_EQ(status.version.major, 1);
    EXPECT_EQ(status.version.minor, 1);
    EXPECT_EQ(status.code, 404);
    EXPECT_EQ(status.reason, "Not \tFound\x80");

    // The version must be "HTTP/" with one digit, a dot and one digit, followed by a space. The
    // code must be exactly three digits. The line must end in CR LF, and control bytes other than
    // tab are refused in the reason.
    const std::pair<const char*, const char*> bad[] = {
        {"HTTP/1.1 200 \r\n", ""}, // the reason may be empty
        {"HTTQ/1.1 200 OK\r\n", "Invalid HTTP version"},
        {"HTTP/1,1 200 OK\r\n", "Invalid HTTP version"},
        {"HTTP/", "Invalid digit"},
        {"HTTP/x.1 200 OK\r\n", "Invalid digit"},
        {"HTTP/1.x 200 OK\r\n", "Invalid digit"},
        {"HTTP/1.10 200 OK\r\n", "Invalid status line"},
        {"HTTP/1.1 2000 OK\r\n", "Invalid status code"},
        {"HTTP/1.1 20 OK\r\n", "Invalid status code"},
        {"HTTP/1.1 OK\r\n", "Invalid status code"},
        {"HTTP/1.1 200\r\n", "Invalid status line"},
        {"HTTP/1.1 200 OK\n", "Invalid status line"},
        {"HTTP/1.1 200 OK\r", "Invalid status line"},
        {"HTTP/1.1 200 O\x01K\r\n", "Invalid status line"},
    };
    for (const auto& [text, error] : bad) {
        // Each text is copied so the parser gets an end pointer at the text's real length.
        const std::string bytes = text;
        EXPECT_EQ(
            errorOf<http::ResponseError>([&] { http::parseStatusLine(bytes.data(), bytes.data() + bytes.size()); }),
            error)
            << text;
    }
}

TEST(HttpParse, HeaderField) {
    struct Case {
        const char* text;
        const char* name;
        const char* value;
        const char* error;
    };
    // Spaces and tabs around a value are trimmed. A continuation line starting with a space or tab
    // is folded in with one space, so "a \r\n\tb \r\n c" becomes "a b c". A space before the
    // colon, a missing CR, or a control byte gives "Invalid header".
    const Case cases[] = {
        {"Name: value\r\n", "Name", "value", ""},
        {"N:\t value \t\r\n", "N", "value", ""},
        {"N:\r\n", "N", "", ""},
        {"N: a\r\n b\r\n", "N", "a b", ""},
        {"N: a \r\n\tb \r\n c\r\n", "N", "a b c", ""},
        {"N: a\r\nb: c\r\n", "N", "a", ""}, // the next line is another field
        {"N: \xe4\xb8\xad\r\n", "N", "\xe4\xb8\xad", ""},
        {": v\r\n", "", "", "Invalid token"},
        {"\r\n", "", "", "Invalid token"},
        {"", "", "", "Invalid token"},
        {"N v\r\n", "", "", "Invalid header"},
        {"N : v\r\n", "", "", "Invalid header"},
        {"N: v", "", "", "Invalid header"},
        {"N: v\n", "", "", "Invalid header"},
        {"N: a\x01z\r\n", "", "", "Invalid header"},
        {"N: a\r\n", "N", "a", ""},
    };
    for (const Case& c : cases) {
        const std::string bytes = c.text;
        const char* const end = bytes.data() + bytes.size();
        // A non-empty error text marks an error case, and the value checks are skipped for it.
        if (*c.error != '\0') {
            EXPECT_EQ(errorOf<http::ResponseError>([&] { http::parseHeaderField(bytes.data(), end); }), c.error)
                << c.text;
            continue;
        }
        const auto [after, field] = http::parseHeaderField(bytes.data(), end);
        EXPECT_EQ(field.name, c.name) << c.text;
        EXPECT_EQ(field.value, c.value) << c.text;
        // Only checks that the returned position lies within the input; where the parser stops is
        // not pinned down.
        EXPECT_LE(after, end) << c.text;
    }
}

// Feeds the reply in pieces of `step` bytes (0: all at once), then tells of the close when `close`.
http::Response readReply(const std::string& reply, std::size_t step, bool close) {
    http::detail::ResponseReader reader;
    bool done = false;
    // Feeding stops once feed reports a complete reply, so in piecewise runs bytes past the end
    // are never handed to the reader.
    for (std::size_t at = 0; at < reply.size() && !done;) {
        // A step of 0 feeds everything at once. Otherwise the last piece is cut to what remains,
        // so 10 bytes in steps of 4 go as 4, 4 and 2.
        const std::size_t count = step == 0 ? reply.size() : std::min(step, reply.size() - at);
        done = reader.feed(reply.data() + at, count);
        at += count;
    }
    // Input ran out before the reply was complete. If the peer stays open, the logic_error is not
    // a ResponseError, so errorOf lets it fail the test. If the peer closes, finishAtClose either
    // ends a close-delimited body or throws "Incomplete response".
    if (!done) {
        if (!close) {
            throw std::logic_error("waiting for more");
        }
        reader.finishAtClose();
    }
    return reader.take();
}

// One reply for the reader, run at several piece sizes by the assembling test.
struct ReplyCase {
    const char* name;
    std::string reply;
    bool closes;       // the peer closes after the reply
    std::string body;  // expected body, when no error
    std::string error; // expected ResponseError text
};

std::vector<ReplyCase> replyCases() {
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    // Status line and header shared by every chunked case; chunk data follows directly.
    const std::string chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
    // The body cap is 8 MiB (8388608). "8388609" and hex "800001" are both one byte over. Chunks
    // of 0x400000 and 0x400001 pass one by one but add up to one over. The 99999999999 length
    // passes only because chunked framing takes precedence and the length is ignored. After the
    // zero-size chunk, nothing more is read, so trailer junk is harmless.
    return {
        {"chunks of 4 and 5", chunked + "4\r\nabcd\r\n5\r\nefghi\r\n0\r\n\r\n", false, "abcdefghi", ""},
        {"hex sizes both cases", chunked + "A\r\n0123456789\r\na\r\n0123456789\r\n0\r\n", false, "01234567890123456789",
         ""},
        {"trailers are not read", chunked + "1\r\nx\r\n0\r\nTrailer: junk", false, "x", ""},
        {"empty size line ends", chunked + "1\r\nx\r\n\r\n", false, "x", ""},
        {"length ignored when chunked",
         ok + "Content-Length: 99999999999\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\n\r\n", false, "ab", ""},
        {"sized", ok + "Content-Length: 10\r\n\r\n0123456789", false, "0123456789", ""},
        {"sized, surplus dropped", ok + "Content-Length: 3\r\n\r\nabcdef", false, "abc", ""},
        {"sized zero", ok + "Content-Length: 0\r\n\r\n", false, "", ""},
        {"body until close", ok + "Server: x\r\n\r\nuntil the end", true, "until the end", ""},
        {"empty body until close", ok + "Server: x\r\n\r\n", true, "", ""},
        {"Chunked", ok + "Transfer-Encoding: Chunked\r\n\r\n", false, "", "Unsupported transfer encoding: Chunked"},
        {"gzip, chunked", ok + "Transfer-Encoding: gzip, chunked\r\n\r\n", false, "",
         "Unsupported transfer encoding: gzip, chunked"},
        {"letter in length", ok + "Content-Length: 1x\r\n\r\n", false, "", "Invalid digit"},
        {"sign in length", ok + "Content-Length: +1\r\n\r\n", false, "", "Invalid digit"},
        {"no field", ok + "\r\n", false, "", "Invalid token"},
        {"four-digit status", "HTTP/1.1 2000 OK\r\nA: b\r\n\r\n", false, "", "Invalid status code"},
        {"status line ends after code", "HTTP/1.1 200\r\nA: b\r\n\r\n", false, "", "Invalid status line"},
        {"chunk extension", chunked + "4;x=y\r\nabcd\r\n0\r\n\r\n", false, "", "Invalid hex digit"},
        {"chunk size sign", chunked + "-4\r\n", false, "", "Invalid hex digit"},
        {"lone CR in size", chunked + "4\rx\n", false, "", "Invalid hex digit"},
        {"chunk longer than its size", chunked + "2\r\nabc\r\n0\r\n\r\n", false, "", "Invalid chunk"},
        {"chunk without its line break", chunked + "2\r\nab\n\r0\r\n\r\n", false, "", "Invalid chunk"},
        // Sizes the peer announces are checked before anything is reserved or read.
        {"length over the cap", ok + "Content-Length: 8388609\r\n\r\n", false, "", "Response body too large"},
        {"length overflows 64 bits", ok + "Content-Length: 184467440737095516160\r\n\r\n", false, "",
         "Response body too large"},
        {"chunk over the cap", chunked + "800001\r\n", false, "", "Response body too large"},
        {"chunk size overflows", chunked + "10000000000000000\r\n", false, "", "Response body too large"},
        {"chunks add up over the cap", chunked + "400000\r\n" + std::string(0x400000, 'a') + "\r\n400001\r\n", false,
         "", "Response body too large"},
        {"open body over the cap", ok + "A: b\r\n\r\n" + std::string(8 * 1024 * 1024 + 1, 'a'), true, "",
         "Response body too large"},
        {"header section over 64 KiB", ok + "A: " + std::string(64 * 1024, 'a') + "\r\n\r\n", false, "",
         "Header section too large"},
        // A reply cut short by the close is no success.
        {"nothing", "", true, "", "Incomplete response"},
        {"header cut", ok + "A: b\r\n", true, "", "Incomplete response"},
        {"sized body cut", ok + "Content-Length: 10\r\n\r\n01234", true, "", "Incomplete response"},
        {"last chunk missing", chunked + "4\r\nabcd\r\n", true, "", "Incomplete response"},
        {"chunk cut", chunked + "4\r\nab", true, "", "Incomplete response"},
    };
}

TEST(HttpResponseReader, AssemblesRepliesInPiecesOfAnySize) {
    for (const ReplyCase& c : replyCases()) {
        // Whole, one byte per read (slow for the 8 MiB cases, so they run whole and in blocks only), blocks.
        std::vector<std::size_t> steps = {0, 4096, 7};
        // Replies of 100000 bytes or more are not fed one byte at a time.
        if (c.reply.size() < 100000) {
            steps.push_back(1);
        }
        for (const std::size_t step : steps) {
            SCOPED_TRACE(std::string(c.name) + ", step " + std::to_string(step));
            if (!c.error.empty()) {
                EXPECT_EQ(errorOf<http::ResponseError>([&] { readReply(c.reply, step, c.closes); }), c.error);
                continue;
            }
            try {
                const http::Response response = readReply(c.reply, step, c.closes);
                EXPECT_EQ(messageBodyText(response), c.body);
                // Every success case uses the same "200 OK" status line.
                EXPECT_EQ(response.status.code, 200);
            } catch (const std::exception& error) {
                ADD_FAILURE() << error.what();
            }
        }
    }
}

TEST(HttpResponseReader, HeaderNamesLowerCaseValuesKept) {
    const http::Response response =
        readReply("HTTP/1.0 201 Made\r\nX-Mixed-CASE: Keep Case\r\nFold: one\r\n two\r\nx-mixed-case: again\r\n"
                  "Content-Length: 2\r\n\r\nok",
                  1, false);
    EXPECT_EQ(response.status.version.major, 1);
    EXPECT_EQ(response.status.version.minor, 0);
    EXPECT_EQ(response.status.code, 201);
    EXPECT_EQ(response.status.reason, "Made");
    // Both spellings of X-Mixed-CASE remain separate entries in arrival order, so fields are not
    // merged by name, and the folded Fold value is joined with a space.
    ASSERT_EQ(response.headerFields.size(), 4u);
    EXPECT_EQ(response.headerFields[0].name, "x-mixed-case");
    EXPECT_EQ(response.headerFields[0].value, "Keep Case");
    EXPECT_EQ(response.headerFields[1].name, "fold");
    EXPECT_EQ(response.headerFields[1].value, "one two");
    EXPECT_EQ(response.headerFields[2].value, "again");
    EXPECT_EQ(response.headerFields[3].name, "content-length");
    EXPECT_EQ(messageBodyText(response), "ok");
    EXPECT_FALSE(response.verifiedTls);
}

TEST(HttpResponseReader, LargestHeaderSectionAndBodyAreAccepted) {
    // The header section, blank line included, may take exactly 64 KiB; the body exactly 8 MiB.
    std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 8388608\r\nA: ";
    // The filler is sized so the whole head, including the final "\r\n\r\n" (4 bytes), is exactly
    // 65536 bytes; one byte more is refused as "Header section too large".
    head += std::string(64 * 1024 - head.size() - 4, 'a') + "\r\n\r\n";
    ASSERT_EQ(head.size(), 64u * 1024u);
    const http::Response response = readReply(head + std::string(8 * 1024 * 1024, 'b'), 4096, false);
    EXPECT_EQ(response.body.size(), 8u * 1024u * 1024u);
    // The capacity must stay within 8 MiB as well, not just the size.
    EXPECT_LE(response.body.capacity(), 8u * 1024u * 1024u);
}

TEST(HttpErrorCategory, KeepsTheSocketApiTexts) {
    namespace ws = http::detail::winsock;
    EXPECT_STREQ(ws::category().name(), "Windows Sockets API");
    // Known codes give their texts, while codes outside the table, including negative ones, give
    // "Unknown error (n)".
    EXPECT_EQ(ws::category().message(10061), "Connection refused");
    EXPECT_EQ(ws::category().message(10110), "No more results");
    EXPECT_EQ(ws::category().message(6), "Specified event object handle is invalid");
    EXPECT_EQ(ws::category().message(11031), "Reserved policy QoS element type");
    EXPECT_EQ(ws::category().message(12345), "Unknown error (12345)");
    EXPECT_EQ(ws::category().message(-7), "Unknown error (-7)");

    // POSIX errno values map to Windows Sockets codes; 10061 is the code the connect test expects
    // for a refused connection.
    EXPECT_EQ(ws::codeFromErrno(ECONNREFUSED), 10061);
    EXPECT_EQ(ws::codeFromErrno(ECONNRESET), 10054);
    EXPECT_EQ(ws::codeFromErrno(ETIMEDOUT), 10060);
    EXPECT_EQ(ws::codeFromErrno(EINPROGRESS), 10036);
    // Resolver results are mapped separately. For EAI_SYSTEM the second argument, an errno value,
    // decides the code, here EMFILE.
    EXPECT_EQ(ws::codeFromAddressInfo(EAI_NONAME, 0), 11001);
    EXPECT_EQ(ws::codeFromAddressInfo(EAI_AGAIN, 0), 11002);
    EXPECT_EQ(ws::codeFromAddressInfo(EAI_SYSTEM, EMFILE), 10024);

    const std::error_code code(10061, ws::category());
    // A condition of the same category with the same value compares equal, and a different value
    // does not.
    EXPECT_TRUE(code == std::error_condition(10061, ws::category()));
    EXPECT_FALSE(code == std::error_condition(10060, ws::category()));
    EXPECT_FALSE(code == std::errc::connection_refused); // another category
    // system_error's text is the prefix, ": ", then the category's message, the form the socket
    // tests expect.
    EXPECT_EQ(std::system_error(code, "Failed to connect").what(),
              std::string("Failed to connect: Connection refused"));
}

} // namespace
