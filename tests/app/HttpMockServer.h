#pragma once

// Starts tests/app/HttpMockServer.py (plain, or TLS with a given certificate) on 127.0.0.1 and a free port,
// hands it one script per connection and reads back what it received.
#include "tests/support/TestData.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace HttpTest {

inline std::string Hex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const char c : bytes) {
        text += kDigits[uint8_t(c) >> 4];
        text += kDigits[uint8_t(c) & 15];
    }
    return text;
}

inline std::string Unhex(const std::string& text) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        bytes += char(std::stoi(text.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

// What the mock saw of one connection.
struct Record {
    std::string request;  // the bytes it read
    std::string tlsError; // why its TLS handshake failed, or empty
};

// How the mock plays one connection.
struct Script {
    std::string reply;          // raw bytes
    bool byteBySend = false;    // one send per byte
    bool hold = false;          // keep the connection open until the client closes
    double trickleSeconds = -1; // >= 0: one reply byte per interval until the client closes
    bool readRequest = true;
};

class MockServer {
public:
    // `certificate` and `key`: PEM files for a TLS mock; empty for plain HTTP.
    explicit MockServer(const std::string& certificate = "", const std::string& key = "") {
        int toChild[2] = {-1, -1};
        int fromChild[2] = {-1, -1};
        if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "cannot make pipes";
            return;
        }
        const std::string python = TestSupport::Python3();
        std::vector<std::string> arguments = {python.empty() ? "python3" : python,
                                              std::string(QVK_TEST_DATA_DIR) + "/../app/HttpMockServer.py"};
        if (!certificate.empty()) {
            arguments.insert(arguments.end(), {"--cert", certificate, "--key", key});
        }
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
        const int spawned = posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(toChild[0]);
        close(fromChild[1]);
        m_toChild = toChild[1];
        m_fromChild = fromChild[0];
        if (spawned != 0) {
            m_pid = -1;
            ADD_FAILURE() << "cannot start python3";
            return;
        }
        // The mock prints its port once it listens: from then on the port accepts.
        const std::string line = readLine();
        if (line.rfind("port ", 0) == 0) {
            m_port = std::stoi(line.substr(5));
        } else {
            ADD_FAILURE() << "mock server did not start: " << line;
        }
    }

    ~MockServer() {
        if (m_toChild >= 0) {
            close(m_toChild);
        }
        if (m_pid > 0) {
            kill(m_pid, SIGTERM); // it may wait in accept for a connection the test never made
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
        if (m_fromChild >= 0) {
            close(m_fromChild);
        }
    }

    MockServer(const MockServer&) = delete;
    MockServer& operator=(const MockServer&) = delete;

    int port() const { return m_port; }
    std::string address(const std::string& scheme = "http", const std::string& rest = "/") const {
        return scheme + "://127.0.0.1:" + std::to_string(m_port) + rest;
    }

    // The script for the next connection.
    void expect(const Script& script) {
        std::string line = "{\"reply\": \"" + Hex(script.reply) + "\", \"split\": \"" +
                           (script.byteBySend ? "bytes" : "whole") + "\", \"after\": \"" +
                           (script.hold ? "hold" : "close") +
                           "\", \"read\": " + (script.readRequest ? "true" : "false");
        if (script.trickleSeconds >= 0) {
            line += ", \"trickle\": " + std::to_string(script.trickleSeconds);
        }
        line += "}\n";
        if (write(m_toChild, line.data(), line.size()) != ssize_t(line.size())) {
            ADD_FAILURE() << "cannot script the mock server";
        }
    }

    // What the mock read on the last connection, once that connection is over.
    Record record() {
        const std::string line = readLine();
        return {Unhex(field(line, "request")), field(line, "tls_error")};
    }

private:
    // A text field of the mock's one-line JSON records (their texts hold no quotes or escapes we need).
    static std::string field(const std::string& line, const std::string& name) {
        const std::string key = "\"" + name + "\": \"";
        const std::size_t start = line.find(key);
        if (start == std::string::npos) {
            ADD_FAILURE() << "no " << name << " in " << line;
            return "";
        }
        const std::size_t begin = start + key.size();
        return line.substr(begin, line.find('"', begin) - begin);
    }

    // One line of the mock's output; a bounded wait, so that a broken mock fails the test instead of hanging.
    std::string readLine() {
        for (;;) {
            const std::size_t newline = m_pending.find('\n');
            if (newline != std::string::npos) {
                std::string line = m_pending.substr(0, newline);
                m_pending.erase(0, newline + 1);
                return line;
            }
            pollfd entry{m_fromChild, POLLIN, 0};
            const int ready = poll(&entry, 1, 60000);
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            char block[4096];
            const ssize_t count = ready > 0 ? read(m_fromChild, block, sizeof block) : -1;
            if (count <= 0) {
                ADD_FAILURE() << "no answer from the mock server";
                return "";
            }
            m_pending.append(block, std::size_t(count));
        }
    }

    pid_t m_pid = -1;
    int m_toChild = -1;
    int m_fromChild = -1;
    int m_port = 0;
    std::string m_pending;
};

// A port on 127.0.0.1 that is bound but not listening: it refuses connections while this lives, and
// nobody else can take it meanwhile.
class ClosedPort {
public:
    ClosedPort() : m_socket(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "cannot bind a port on 127.0.0.1";
            return;
        }
        m_port = ntohs(address.sin_port);
    }
    ~ClosedPort() {
        if (m_socket >= 0) {
            close(m_socket);
        }
    }
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    std::string address() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

private:
    int m_socket;
    int m_port = 0;
};

} // namespace HttpTest
