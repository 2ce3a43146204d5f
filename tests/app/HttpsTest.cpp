// https against a TLS peer on 127.0.0.1 whose certificates a private test CA, made here with the openssl
// tool, signed: a good chain and name are verified; a wrong name, an unknown CA or an expired certificate
// end the handshake before any request byte is sent.
#include "app/http/HttpError.h"
#include "app/http/Request.h"

#include "tests/app/HttpMockServer.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using HttpTest::MockServer;

class Https : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (TestSupport::FindTool("openssl").empty()) {
            return;
        }
        s_folder = std::make_unique<TestSupport::TempDir>();
        s_made = makeCertificates();
    }
    static void TearDownTestSuite() { s_folder.reset(); }

    void SetUp() override {
        if (!s_made) {
            // install-deps installs the tool: on CI its absence is a fault, elsewhere a skip.
            if (std::getenv("CI") != nullptr) {
                FAIL() << "the openssl tool is missing or could not make the test certificates";
            }
            GTEST_SKIP() << "the openssl tool is missing or could not make the test certificates";
        }
    }

    static std::string file(const std::string& name) { return s_folder->file(name); }

    static bool run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), TestSupport::FindTool("openssl"));
        const bool ok = TestSupport::RunTool(arguments) == 0;
        if (!ok) {
            ADD_FAILURE() << "openssl " << arguments[1] << " failed";
        }
        return ok;
    }

    static bool makeCertificates() {
        const std::string dir = s_folder->path().string();
        std::ofstream(file("openssl.cnf")) << "[req]\n"
                                              "distinguished_name = dn\n"
                                              "prompt = no\n"
                                              "[dn]\n"
                                              "CN = unused\n"
                                              "[ca_ext]\n"
                                              "basicConstraints = critical,CA:TRUE\n"
                                              "keyUsage = critical,keyCertSign,cRLSign\n"
                                              "subjectKeyIdentifier = hash\n"
                                              "[local]\n"
                                              "basicConstraints = CA:FALSE\n"
                                              "subjectAltName = IP:127.0.0.1,DNS:localhost\n"
                                              "extendedKeyUsage = serverAuth\n"
                                              "[elsewhere]\n"
                                              "basicConstraints = CA:FALSE\n"
                                              "subjectAltName = DNS:other.example\n"
                                              "extendedKeyUsage = serverAuth\n"
                                              "[ca]\n"
                                              "default_ca = testca\n"
                                              "[testca]\n"
                                              "database = "
                                           << dir << "/index.txt\nnew_certs_dir = " << dir << "\nserial = " << dir
                                           << "/serial\n"
                                              "default_md = sha256\n"
                                              "policy = anything\n"
                                              "unique_subject = no\n"
                                              "[anything]\n"
                                              "commonName = supplied\n";
        std::ofstream(file("index.txt")).flush();
        std::ofstream(file("serial")) << "1000\n";
        const std::string config = file("openssl.cnf");
        const std::vector<std::string> ecKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};

        auto makeCa = [&](const std::string& name, const std::string& subject) {
            std::vector<std::string> arguments = {"req", "-x509", "-config", config, "-extensions", "ca_ext"};
            arguments.insert(arguments.end(), ecKey.begin(), ecKey.end());
            arguments.insert(arguments.end(), {"-keyout", file(name + ".key"), "-out", file(name + ".pem"), "-days",
                                               "30", "-subj", subject});
            return run(arguments);
        };
        auto sign = [&](const std::string& out, const std::string& ca, const std::string& extensions) {
            return run({"x509", "-req", "-in", file("server.csr"), "-CA", file(ca + ".pem"), "-CAkey",
                        file(ca + ".key"), "-set_serial", std::to_string(++s_serial), "-days", "30", "-extfile", config,
                        "-extensions", extensions, "-out", file(out)});
        };
        std::vector<std::string> request = {"req", "-new", "-config", config};
        request.insert(request.end(), ecKey.begin(), ecKey.end());
        request.insert(request.end(), {"-keyout", file("server.key"), "-out", file("server.csr"), "-subj", "/CN=mock"});

        return makeCa("ca", "/CN=Quavertonwick Test CA") && makeCa("other-ca", "/CN=Unknown Test CA") && run(request) &&
               sign("local.pem", "ca", "local") && sign("elsewhere.pem", "ca", "elsewhere") &&
               sign("unknown-ca.pem", "other-ca", "local") &&
               // Valid for a month in 2020 only.
               run({"ca",
                    "-batch",
                    "-config",
                    config,
                    "-name",
                    "testca",
                    "-cert",
                    file("ca.pem"),
                    "-keyfile",
                    file("ca.key"),
                    "-in",
                    file("server.csr"),
                    "-startdate",
                    "20200101000000Z",
                    "-enddate",
                    "20200201000000Z",
                    "-extensions",
                    "local",
                    "-extfile",
                    config,
                    "-notext",
                    "-out",
                    file("expired.pem")});
    }

    static std::unique_ptr<TestSupport::TempDir> s_folder;
    static bool s_made;
    static int s_serial;
};

std::unique_ptr<TestSupport::TempDir> Https::s_folder;
bool Https::s_made = false;
int Https::s_serial = 100;

TEST_F(Https, VerifiedChainAndName) {
    for (const char* host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        MockServer server(file("local.pem"), file("server.key"));
        server.expect({"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", false, true});
        http::Request request(std::string("https://u:p@") + host + ":" + std::to_string(server.port()) + "/a?b=1#c",
                              http::InternetProtocol::V4);
        request.setCertificateAuthorityFile(file("ca.pem"));
        try {
            const http::Response response = request.send("GET", std::vector<uint8_t>(), {{"X", "1"}}, 20000);
            EXPECT_TRUE(response.verifiedTls);
            EXPECT_EQ(response.status.code, 200);
            EXPECT_EQ(std::string(response.body.begin(), response.body.end()), "hello");
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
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
        server.expect({"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"});
        http::Request request(std::string("https://") + c.host + ":" + std::to_string(server.port()) + "/",
                              http::InternetProtocol::V4);
        if (*c.authorities != '\0') {
            request.setCertificateAuthorityFile(file(c.authorities));
        }
        try {
            request.send("POST", std::string_view("secret"), {}, 20000);
            ADD_FAILURE() << "accepted";
        } catch (const http::ResponseError& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
        const HttpTest::Record record = server.record();
        EXPECT_EQ(record.request, "");
        EXPECT_NE(record.tlsError, "");
    }
}

TEST_F(Https, UnreadableAuthorityFileIsARequestError) {
    MockServer server(file("local.pem"), file("server.key"));
    server.expect({"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, false, -1, false});
    http::Request request(server.address("https"), http::InternetProtocol::V4);
    request.setCertificateAuthorityFile(file("missing.pem"));
    EXPECT_THROW(request.send("GET", std::vector<uint8_t>(), {}, 20000), http::RequestError);
}

} // namespace
