/*
 * Generates a set of TLS test files in a temporary folder by running the openssl command-line
 * tool. The constructor runs the generation only when the tool can be found, and made() reports
 * whether every step succeeded. makeCertificates first writes a config file, an empty index file
 * and a serial file. It then creates two self-signed CAs and one key with its signing request, and
 * from that request issues four server certificates that all share one key. Each tool call goes
 * through run(), which reports a failure to gtest. The && chain stops at the first failure, so any
 * files after it are never written.
 */
#pragma once

// Certificates for TLS tests, made with the openssl tool in a private folder: a test CA ("ca.pem") and
// another unknown one ("other-ca.pem"); server certificates for one key ("server.key"): "local.pem" for
// 127.0.0.1 and localhost, "elsewhere.pem" for another name, "unknown-ca.pem" signed by the unknown CA and
// "expired.pem", valid for a month in 2020 only.

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace HttpTest {

class TestCertificates {
public:
    // Makes them; made() tells whether that worked (false without the openssl tool).
    TestCertificates() {
        // An empty result means openssl is absent, so m_made stays false and no files are written.
        // Tests can then check made() and skip.
        if (!TestSupport::FindTool("openssl").empty()) {
            m_made = makeCertificates();
        }
    }

    bool made() const { return m_made; }
    // Only builds a path inside the folder; it does not check whether the file exists.
    std::string file(const std::string& name) const { return m_folder.file(name); }

private:
    // Takes the arguments by value so the tool path can be put in front without changing the
    // caller's vector. ADD_FAILURE is non-fatal, so the test keeps running and relies on the
    // returned false.
    bool run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), TestSupport::FindTool("openssl"));
        const bool ok = TestSupport::RunTool(arguments) == 0;
        if (!ok) {
            // After the insert, index 0 is the tool path and index 1 is the subcommand, such as
            // "req", "x509" or "ca".
            ADD_FAILURE() << "openssl " << arguments[1] << " failed";
        }
        return ok;
    }

    bool makeCertificates() {
        const std::string dir = m_folder.path().string();
        // The [dn] section's fixed CN together with prompt = no stops openssl from asking for
        // input; the -subj argument then sets the real name. The two server sections differ only
        // in subjectAltName. The testca section is read only by the "ca" command and points its
        // database, serial and output folder into this folder. The temporary stream closes at the
        // end of the statement, before openssl reads the file.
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
        // The "ca" command needs its database file to exist, so an empty one is created here.
        std::ofstream(file("index.txt")).flush();
        // This serial is used only by the "ca" step, so the expired certificate gets serial 1000.
        // The sign() steps set their serials explicitly.
        std::ofstream(file("serial")) << "1000\n";
        const std::string config = file("openssl.cnf");
        // Every key is an unencrypted P-256 EC key, so no later command needs a passphrase.
        const std::vector<std::string> ecKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};

        // Creates a self-signed certificate with CA extensions, writing <name>.key and <name>.pem.
        // It is valid for 30 days from the time of the run.
        auto makeCa = [&](const std::string& name, const std::string& subject) {
            std::vector<std::string> arguments = {"req", "-x509", "-config", config, "-extensions", "ca_ext"};
            arguments.insert(arguments.end(), ecKey.begin(), ecKey.end());
            arguments.insert(arguments.end(), {"-keyout", file(name + ".key"), "-out", file(name + ".pem"), "-days",
                                               "30", "-subj", subject});
            return run(arguments);
        };
        auto sign = [&](const std::string& out, const std::string& ca, const std::string& extensions) {
            // The serial is pre-incremented from 100, so local.pem gets 101, elsewhere.pem gets
            // 102 and unknown-ca.pem gets 103. Certificates signed by the same CA therefore never
            // share a serial.
            return run({"x509", "-req", "-in", file("server.csr"), "-CA", file(ca + ".pem"), "-CAkey",
                        file(ca + ".key"), "-set_serial", std::to_string(++m_serial), "-days", "30", "-extfile", config,
                        "-extensions", extensions, "-out", file(out)});
        };
        // There is only one request, so every server certificate carries the key in server.key.
        std::vector<std::string> request = {"req", "-new", "-config", config};
        request.insert(request.end(), ecKey.begin(), ecKey.end());
        request.insert(request.end(), {"-keyout", file("server.key"), "-out", file("server.csr"), "-subj", "/CN=mock"});

        // The order matters: both CAs and the request must exist before any signing step reads
        // them.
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

    TestSupport::TempDir m_folder;
    bool m_made = false;
    // This is the starting point for sign(); the "ca" step uses the serial file instead.
    int m_serial = 100;
};

} // namespace HttpTest
