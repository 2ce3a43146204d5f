#pragma once

// A JACK server with its dummy driver (a sound card without hardware, driven by a timer) for the device
// tests. JACK servers that start or stop at the same moment can race on JACK's shared registry, so the
// tests that use one take turns through a file lock, whatever ctest runs beside them.

#include "tests/support/TestFiles.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace QvkTesting {

class JackTestServer {
public:
    // synchronous (-S): each cycle waits for every client, so a slow buffer delays the timer instead of
    // being dropped. The generous client time-out keeps a slow (sanitized) build connected.
    JackTestServer(const std::string& name, int rate, int period, bool synchronous) : m_name(name) {
        m_lock = open("/tmp/qvk-jack-tests.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666);
        if (m_lock >= 0) {
            flock(m_lock, LOCK_EX);
        }
        std::vector<std::string> arguments = {"jackd", "--no-realtime", "-t", "5000", "-n", m_name};
        if (synchronous) {
            arguments.push_back("-S");
        }
        for (const std::string& argument : {std::string("-d"), std::string("dummy"), std::string("-r"),
                                            std::to_string(rate), std::string("-p"), std::to_string(period)}) {
            arguments.push_back(argument);
        }
        m_pid = TestSupport::Spawn(arguments, {});
        if (m_pid < 0) {
            m_problem = "jackd is not installed (Debian package jackd2)";
            return;
        }
        // jack_wait blocks until the server answers, bounded by its own time-out.
        const pid_t waiter = TestSupport::Spawn({"jack_wait", "-w", "-t", "15", "-s", m_name}, {});
        if (waiter < 0 || TestSupport::WaitExit(waiter) != 0) {
            m_problem = "jackd did not come up within 15 s";
        }
    }

    ~JackTestServer() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            TestSupport::WaitExit(m_pid);
        }
        if (m_lock >= 0) {
            close(m_lock); // releases the lock
        }
    }

    JackTestServer(const JackTestServer&) = delete;
    JackTestServer& operator=(const JackTestServer&) = delete;

    const std::string& name() const { return m_name; }
    // Empty while the server runs; else why the test must be skipped.
    const std::string& problem() const { return m_problem; }

private:
    std::string m_name;
    std::string m_problem;
    pid_t m_pid = -1;
    int m_lock = -1;
};

} // namespace QvkTesting
