/*
 * Tests SConsole, the process-wide logger reached through SConsole::Get(): each line is built from
 * a format whose codes &t, &e and &c become time, level word and message, goes to standard output,
 * is coloured only when that output is a terminal, and can also go to a log file. The logger is
 * shared, so the fixture restores format, default colour and file name after every test. Colour is
 * checked through a pseudo-terminal, and log files in forked children so that process exit ends
 * the logger as at the end of a run.
 */
#include "orvcore/log/SConsole.h"
#include "orvcore/string/U8String.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <poll.h>
#include <pty.h>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Orv::ELogColor;
using Orv::ELogType;
using Orv::SConsole;
using Orv::U16String;
using Orv::U8String;

// "[YYYY.MM.DD-time]" with the C locale's time form.
const std::string TimePattern = R"(\[\d{4}\.\d{2}\.\d{2}-\d{2}:\d{2}:\d{2}\])";

// Converts UTF-8 test text to the UTF-16 strings the logger's setters take.
U16String wide(const std::string& utf8) {
    U16String text;
    text.fromString(U8String(utf8.c_str()));
    return text;
}

// Splits on '\n' with no entry after a final newline; a last line without one is still kept.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        result.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ConsoleTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The values written back are the start state the tests assume: format "[&t]&e: &c", white
        // as default colour and no log file.
        SConsole* console = SConsole::Get();
        console->setLogFormat(U16String(u"[&t]&e: &c"));
        console->setDefaultColor(ELogColor::White);
        console->setLogFileName(U16String());
    }

    // Runs `body` in a child process that then exits normally, so that the logger is destroyed and its
    // file closed as at the end of a run. Standard output goes to `consoleFile`. Returns the exit code.
    static int runInChild(const fs::path& consoleFile, const std::function<int()>& body) {
        // Flushing first keeps output buffered in the parent from being written again by the
        // child.
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            // Exit code 100 marks a failed redirect; std::exit runs static destructors, so the
            // logger is torn down as in a normal run.
            std::FILE* console = std::freopen(consoleFile.c_str(), "w", stdout);
            std::exit(console != nullptr ? body() : 100);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    TestSupport::TempDir m_temp;
    // Must stay declared after m_temp: members initialise in declaration order and this one reads
    // m_temp.path().
    const fs::path m_folder = m_temp.path();
};

TEST_F(ConsoleTest, StartFormatShowsTimeLevelWordAndMessage) {
    struct Case {
        ELogType type;
        const char* word;
    };
    const Case cases[] = {
        {ELogType::Log, "Log"},     {ELogType::Info, "Info"},       {ELogType::Warning, "Warning"},
        {ELogType::Error, "Error"}, {static_cast<ELogType>(7), ""},
    };
    // An out-of-range level prints an empty level word; the rest of the line is unchanged.
    for (const Case& c : cases) {
        const std::string out = TestSupport::CapturedLog(
            [&] { SConsole::Get()->log(U8String("bitmap load failed!"), c.type, ELogColor::Default); });
        EXPECT_TRUE(std::regex_match(out, std::regex(TimePattern + c.word + ": bitmap load failed!\n"))) << out;
        EXPECT_EQ(out.find('\x1b'), std::string::npos) << "no colour codes when the output is not a terminal";
    }
}

TEST_F(ConsoleTest, FormatCodesAreReplacedTimeFirstAndMessageLast) {
    struct Case {
        const char16_t* format;
        const char* message;
        const char* expected; // after the time text has been replaced by "T"
    };
    const Case cases[] = {
        {u"no codes at all", "lost", "no codes at all"},
        {u"&c|&c", "twice", "twice|twice"},
        {u"&e-&c", "&t and &e stay", "Info-&t and &e stay"},
        // Log text is never a format: percent signs come out as written.
        {u"&c", "100% done %s %d %n %%", "100% done %s %d %n %%"},
        {u"<&t>", "", "<T>"},
        {u"&&c&", "x", "&x&"},
    };
    // Codes inside the message stay as written because it is substituted last; an "&" not followed
    // by a code is copied, so "&&c&" becomes "&x&".
    for (const Case& c : cases) {
        SConsole::Get()->setLogFormat(U16String(c.format));
        std::string out = TestSupport::CapturedLog([&] { SConsole::Get()->log(U8String(c.message), ELogType::Info); });
        // Dropping the pattern's first two and last two characters removes the escaped brackets,
        // so only the time text becomes "T".
        out = std::regex_replace(out, std::regex(TimePattern.substr(2, TimePattern.size() - 4)), "T");
        EXPECT_EQ(out, std::string(c.expected) + "\n") << "format case " << c.expected;
    }
}

TEST_F(ConsoleTest, ResetFormatDropsTheColon) {
    // The reset format is the start format without the colon after the level word.
    SConsole::Get()->resetLogFormat();
    const std::string out =
        TestSupport::CapturedLog([] { SConsole::Get()->log(U8String("bitmap load failed!"), ELogType::Error); });
    EXPECT_TRUE(std::regex_match(out, std::regex(TimePattern + "Error bitmap load failed!\n"))) << out;
}

TEST_F(ConsoleTest, Utf8AndUtf16MessagesReachTheConsoleAsUtf8) {
    SConsole::Get()->setLogFormat(U16String(u"&c"));
    const std::string out = TestSupport::CapturedLog([] {
        // Both forms must give the same UTF-8 bytes; the code point above U+FFFF, a surrogate pair
        // in UTF-16, must become one four-byte sequence.
        SConsole::Get()->log(U8String("\xE4\xB8\xAD\xC3\xA9"));
        SConsole::Get()->log(U16String(u"\u4E2D\u00E9 \U0001F3B5"));
    });
    EXPECT_EQ(out, "\xE4\xB8\xAD\xC3\xA9\n\xE4\xB8\xAD\xC3\xA9 \xF0\x9F\x8E\xB5\n");
}

TEST_F(ConsoleTest, TerminalLinesAreColouredByLevelThenColour) {
    int master = -1;
    int slave = -1;
    // Output written to the slave end sees a terminal; the master end reads what arrived.
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);

    struct Case {
        ELogType type;
        ELogColor colour;
        const char* escape; // null: no colour change
    };
    // Warning and Error force yellow and red whatever colour is asked for; Black and an
    // out-of-range colour give no escape; Default uses the colour set below.
    const Case cases[] = {
        {ELogType::Log, ELogColor::DarkRed, "\x1b[31m"},
        {ELogType::Log, ELogColor::Red, "\x1b[91m"},
        {ELogType::Log, ELogColor::Yellow, "\x1b[93m"},
        {ELogType::Log, ELogColor::Gold, "\x1b[33m"},
        {ELogType::Log, ELogColor::DarkGreen, "\x1b[32m"},
        {ELogType::Log, ELogColor::Green, "\x1b[92m"},
        {ELogType::Log, ELogColor::Aqua, "\x1b[96m"},
        {ELogType::Log, ELogColor::DarkAqua, "\x1b[36m"},
        {ELogType::Log, ELogColor::DarkBlue, "\x1b[34m"},
        {ELogType::Log, ELogColor::Blue, "\x1b[94m"},
        {ELogType::Log, ELogColor::Purple, "\x1b[95m"},
        {ELogType::Log, ELogColor::DarkPurple, "\x1b[35m"},
        {ELogType::Log, ELogColor::White, "\x1b[97m"},
        {ELogType::Log, ELogColor::Gray, "\x1b[37m"},
        {ELogType::Log, ELogColor::DarkGray, "\x1b[37m"},
        {ELogType::Log, ELogColor::Black, nullptr},
        {ELogType::Info, static_cast<ELogColor>(40), nullptr},
        {ELogType::Log, ELogColor::Default, "\x1b[92m"}, // the default colour set below
        {ELogType::Warning, ELogColor::DarkBlue, "\x1b[93m"},
        {ELogType::Error, ELogColor::Green, "\x1b[91m"},
        {ELogType::Error, ELogColor::Black, "\x1b[91m"},
    };
    SConsole::Get()->setDefaultColor(ELogColor::Green);
    SConsole::Get()->setLogFormat(U16String(u"&c"));
    for (const Case& c : cases) {
        std::fflush(stdout);
        // Standard output points at the terminal only for this call, then is restored so gtest
        // output still reaches the real console.
        const int saved = dup(STDOUT_FILENO);
        dup2(slave, STDOUT_FILENO);
        SConsole::Get()->log(U8String("tone"), c.type, c.colour);
        std::fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);

        // The terminal hands the bytes over asynchronously: wait for the end of the line.
        std::string out;
        pollfd ready{master, POLLIN, 0};
        // Each wait allows 5 seconds, so a missing line ends the loop instead of hanging the test.
        while (out.find('\n') == std::string::npos && poll(&ready, 1, 5000) > 0 && (ready.revents & POLLIN) != 0) {
            char buffer[256];
            const ssize_t got = read(master, buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            out.append(buffer, static_cast<size_t>(got));
        }
        if (c.escape != nullptr) {
            EXPECT_EQ(out.rfind(c.escape, 0), 0u) << "colour " << static_cast<int>(c.colour) << ": " << out;
            // The shell must not be left coloured.
            EXPECT_NE(out.find("tone\x1b[0m"), std::string::npos) << out;
        } else {
            EXPECT_EQ(out.rfind("tone", 0), 0u) << "colour " << static_cast<int>(c.colour) << ": " << out;
        }
    }
    close(slave);
    close(master);
}

TEST_F(ConsoleTest, UnopenableLogFileIsReportedForEveryLine) {
    const fs::path missing = m_folder / "no-such-folder" / "run.log";
    SConsole::Get()->setLogFileName(wide(missing.string()));
    EXPECT_EQ(SConsole::Get()->getLogFileName(), wide(missing.string()));
    SConsole::Get()->setLogFormat(U16String(u"&e: &c"));
    const std::string out = TestSupport::CapturedLog([] {
        SConsole::Get()->log(U8String("first"));
        SConsole::Get()->log(U8String("second"), ELogType::Warning);
    });
    // Each logged line is followed by its own error line, and no folder is created on the way.
    EXPECT_EQ(lines(out), (std::vector<std::string>{"Log: first", "Error: failed to open log file!", "Warning: second",
                                                    "Error: failed to open log file!"}));
    EXPECT_FALSE(fs::exists(m_folder / "no-such-folder"));
}

TEST_F(ConsoleTest, LogFileIsCreatedAnewByTheFirstLineAndKeptForTheRun) {
    const fs::path logFile = m_folder / "run.log";
    const fs::path otherFile = m_folder / "other.log";
    // A line from an earlier run that the first logged line must wipe out.
    std::ofstream(logFile) << "line of an earlier run\n";

    const int code = runInChild(m_folder / "console1.txt", [&] {
        SConsole* console = SConsole::Get();
        console->setLogFileName(wide(logFile.string()));
        // Setting the name alone opens nothing.
        if (readFile(logFile) != "line of an earlier run\n") {
            // Exit code 2 tells the parent that setting the name alone already touched the file.
            return 2;
        }
        console->log(U8String("first"), ELogType::Log);
        console->log(U16String(u"second"), ELogType::Info, ELogColor::Aqua);
        // Percent signs and format codes in a message reach the file as plain text.
        console->log(U8String("third 100% %s %n &t"), ELogType::Warning);
        console->log(U8String("\xE4\xB8\xAD"), ELogType::Error);
        // Another name changes nothing while the file is open.
        console->setLogFileName(wide(otherFile.string()));
        console->log(U8String("still the first file"));
        // An empty name stops file output but keeps the file open.
        console->setLogFileName(U16String());
        console->log(U8String("console only"));
        console->setLogFileName(wide(otherFile.string()));
        console->log(U8String("back in the file"));
        return 0;
    });
    ASSERT_EQ(code, 0);
    // The second name never took effect, so that file was never created.
    EXPECT_FALSE(fs::exists(otherFile));

    const std::vector<std::string> written = lines(readFile(logFile));
    const std::vector<std::string> expected = {"Log: first",
                                               "Info: second",
                                               "Warning: third 100% %s %n &t",
                                               "Error: \xE4\xB8\xAD",
                                               "Log: still the first file",
                                               "Log: back in the file"};
    ASSERT_EQ(written.size(), expected.size()) << readFile(logFile);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(std::regex_match(written[i], std::regex(TimePattern + expected[i]))) << written[i];
    }
    // All seven lines reach the console, including the one logged while file output was off.
    EXPECT_EQ(lines(readFile(m_folder / "console1.txt")).size(), 7u);

    // A second run with the same name keeps only its own lines.
    ASSERT_EQ(runInChild(m_folder / "console2.txt",
                         [&] {
                             SConsole::Get()->setLogFileName(wide(logFile.string()));
                             SConsole::Get()->resetLogFormat();
                             SConsole::Get()->log(U8String("second run"), ELogType::Info);
                             return 0;
                         }),
              0);
    // The second run truncates the file, and its reset format drops the colon.
    const std::vector<std::string> secondRun = lines(readFile(logFile));
    ASSERT_EQ(secondRun.size(), 1u);
    EXPECT_TRUE(std::regex_match(secondRun[0], std::regex(TimePattern + "Info second run"))) << secondRun[0];
}

} // namespace
