// https against a TLS peer on 127.0.0.1 whose certificates a private test CA, made here with the openssl
// tool, signed: a good chain and name are verified; a wrong name, an unknown CA or an expired certificate
// end the handshake before any request byte is sent.
#include "app/http/HttpError.h"
#include "app/http/Request.h"

#include "tests/app/HttpMockServer.h"
#include "tests/app/TestCertificates.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using HttpTest::MockServer;

// Every test here needs the certificate files, so the suite makes them once and all tests share
// them.
class Https : public testing::Test {
protected:
    // The test CA and its certificates are made once for the whole suite and released in
    // TearDownTestSuite.
    static void SetUpTestSuite() { s_certificates = std::make_unique<HttpTest::TestCertificates>(); }
    static void TearDownTestSuite() { s_certificates.reset(); }

    void SetUp() override {
        // The certificate files are needed before any mock can start, so a test without them is
        // skipped or failed up front.
        if (!s_certificates->made()) {
            QVK_SKIP_OR_FAIL("the openssl tool is missing or could not make the test certificates");
        }
    }

    static std::string file(const std::string& name) { return s_certificates->file(name); }

    static std::unique_ptr<HttpTest::TestCertificates> s_certificates;
};

std::unique_ptr<HttpTest::TestCertificates> Https::s_certificates;

TEST_F(Https, VerifiedChainAndName) {
    // One certificate is tried both as an IP literal and as a DNS name, so local.pem has to pass
    // both name checks.
    for (const char* host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        MockServer server(file("local.pem"), file("server.key"));
        // With hold set, the mock keeps the connection open. The response must therefore end at
        // the zero-length chunk, not at the peer closing.
        server.expect({"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", false, true});
        // The user information and the fragment are dropped from the request line. The credentials
        // "u:p" come back as "Basic dTpw", their base64 form.
        http::Request request(std::string("https://u:p@") + host + ":" + std::to_string(server.port()) + "/a?b=1#c",
                              http::InternetProtocol::V4);
        request.setCertificateAuthorityFile(file("ca.pem"));
        try {
            // The caller's header X comes before Host, and Content-Length: 0 is sent even for an
            // empty GET body.
            const http::Response response = request.send("GET", std::vector<uint8_t>(), {{"X", "1"}}, 20000);
            EXPECT_TRUE(response.verifiedTls);
            EXPECT_EQ(response.status.code, 200);
            EXPECT_EQ(std::string(response.body.begin(), response.body.end()), "hello");
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
        // record() waits for the mock to report the connection as over, so it must come after send
        // has returned.
        const HttpTest::Record record = server.record();
        EXPECT_EQ(record.tlsError, "");
        // Over a verified channel the user information goes along as Basic credentials.
        EXPECT_EQ(record.request, std::string("GET /a?b=1 HTTP/1.1\r\nX: 1\r\nHost: ") + host +
                                      "\r\nContent-Length: 0\r\nAuthorization: Basic dTpw\r\n\r\n");
    }
}

TEST_F(Https, RefusedPeersGetNoRequestBytes) {
    struct Case {
        const char* certificate;
        const char* host;
        const char* authorities; // "" for the system's trust store
        const char* error;
    };
    // Each case pairs a certificate, host and CA file with the exact message expected. An empty CA
    // file leaves only the system store, where the private CA is unknown.
    const Case cases[] = {
        {"elsewhere.pem", "127.0.0.1", "ca.pem", "Certificate not accepted: IP address mismatch"},
        {"elsewhere.pem", "localhost", "ca.pem", "Certificate not accepted: hostname mismatch"},
        {"unknown-ca.pem", "127.0.0.1", "ca.pem", "Certificate not accepted: unable to get local issuer certificate"},
        {"local.pem", "127.0.0.1", "", "Certificate not accepted: unable to get local issuer certificate"},
        {"expired.pem", "127.0.0.1", "ca.pem", "Certificate not accepted: certificate has expired"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.certificate) + " at " + c.host);
        MockServer server(file(c.certificate), file("server.key"));
        // The mock reads by default, so any byte the client sent would show up in the record.
        server.expect({"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"});
        http::Request request(std::string("https://") + c.host + ":" + std::to_string(server.port()) + "/",
                              http::InternetProtocol::V4);
        if (*c.authorities != '\0') {
            request.setCertificateAuthorityFile(file(c.authorities));
        }
        try {
            // A POST body is sent so that a leak of the body before verification would show in
            // record.request.
            request.send("POST", std::string_view("secret"), {}, 20000);
            ADD_FAILURE() << "accepted";
        } catch (const http::ResponseError& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
        const HttpTest::Record record = server.record();
        // An empty request together with a TLS error means the handshake failed before any request
        // byte left.
        EXPECT_EQ(record.request, "");
        EXPECT_NE(record.tlsError, "");
    }
}

TEST_F(Https, UnreadableAuthorityFileIsARequestError) {
    MockServer server(file("local.pem"), file("server.key"));
    // readRequest is false and no record is read back, so nothing here waits on a request the
    // client may never send.
    server.expect({"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, false, -1, false});
    http::Request request(server.address("https"), http::InternetProtocol::V4);
    request.setCertificateAuthorityFile(file("missing.pem"));
    // An unreadable local CA file is a RequestError, unlike the ResponseError that a refusing peer
    // raises.
    EXPECT_THROW(request.send("GET", std::vector<uint8_t>(), {}, 20000), http::RequestError);
}

} // namespace
