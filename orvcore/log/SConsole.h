#pragma once

#include "orvcore/reflect/NonCopyable.h"
#include "orvcore/string/U16String.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace Orv {

class U8String;
class SFileWriteStream;

// Level of a log line; its word replaces "&e" in the line format.
enum class ELogType : int32_t {
    Log = 0,     // "Log"
    Info = 1,    // "Info"
    Warning = 2, // "Warning", always bright yellow
    Error = 3,   // "Error", always bright red
    // any other value: an empty level word
};

// Colour of a console line.
enum class ELogColor : int32_t {
    DarkRed = 0,
    Red = 1,
    Yellow = 2,
    Gold = 3,
    DarkGreen = 4,
    Green = 5,
    Aqua = 6,
    DarkAqua = 7,
    DarkBlue = 8,
    Blue = 9,
    Purple = 10,
    DarkPurple = 11,
    White = 12,
    Gray = 13,
    DarkGray = 14,
    Black = 15,   // leaves the console colour as it is
    Default = 16, // the logger's default colour
};

// The one logger of the system. A line goes to standard output (coloured on a terminal) and, once a log
// file name is set, also to that file as UTF-8. The file is created anew by the first line logged while a
// name is set and stays open until the process ends. Message texts are inserted as they are: they are
// never used as a format. Safe to call from any thread; lines do not interleave.
class SConsole : public NonCopyable {
public:
    // The single instance, made on first use, destroyed (closing the log file) at process exit.
    static SConsole* Get();

    // Writes one line built from the line format: every "&t" becomes the local time ("%Y.%m.%d-%X"), then
    // every "&e" the level word, then every "&c" the message (so codes inside the message stay literal).
    void log(const U16String& message, ELogType type = ELogType::Log, ELogColor colour = ELogColor::Default);
    void log(const U8String& message, ELogType type = ELogType::Log, ELogColor colour = ELogColor::Default);

    // The colour of lines that ask for Default (White at start).
    void setDefaultColor(ELogColor colour);
    // Only records the name (empty: no file output). An open log file stays open and keeps receiving
    // lines while the name is not empty; a new name takes effect in the next process.
    void setLogFileName(const U16String& fileName);
    U16String getLogFileName() const;
    // "[&t]&e: &c" at start.
    void setLogFormat(const U16String& format);
    // Sets "[&t]&e &c" (the start format without its colon).
    void resetLogFormat();

private:
    enum class FileOutput { No, Yes };

    SConsole();
    ~SConsole() override;

    // Callers hold m_mutex.
    void writeLine(const U16String& message, ELogType type, ELogColor colour, FileOutput fileOutput);

    U16String m_logFileName;
    U16String m_logFormat;
    ELogColor m_defaultColor = ELogColor::White;
    std::unique_ptr<SFileWriteStream> m_logStream;
    mutable std::mutex m_mutex;
};

// One error line of the system's log, in the default colour (the same as
// SConsole::Get()->log(message, ELogType::Error)). Any thread.
void LogError(const U8String& message);
// One warning line of the system's log, in the default colour. Any thread.
void LogWarning(const U8String& message);

} // namespace Orv
