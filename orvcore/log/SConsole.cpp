/*
 * Formats log lines and sends each one to the console and, while a file name is set, to a log file
 * opened on first need. Both log overloads end in writeLine under the one mutex, and every setter
 * takes the same mutex, so format, colour and file name change only between lines. writeLine picks
 * a console attribute, expands the format codes, writes the UTF-8 bytes to the console, then
 * appends them with a newline to the file.
 */
#include "orvcore/log/SConsole.h"

#include "orvcore/io/SFileWriteStream.h"
#include "orvcore/platform/PlatformConsole.h"
#include "orvcore/platform/PlatformText.h"
#include "orvcore/string/U8String.h"

#include <string>

namespace Orv {

namespace {

// Console text attributes: 1 blue, 2 green, 4 red, 8 bright.
int attributeOf(ELogColor colour) {
    // Indexed by ELogColor, so Red (1) gives 12, which is red plus bright. Values from Black (15)
    // up, including an unresolved Default, leave the console colour unchanged.
    static constexpr int Attributes[] = {4, 12, 14, 6, 2, 10, 11, 3, 1, 9, 13, 5, 15, 7, 7};
    const int index = static_cast<int>(colour);
    if (index < 0 || index > 14) {
        return Platform::ConsoleUnchanged;
    }
    return Attributes[index];
}

const char16_t* levelWord(ELogType type) {
    switch (type) {
    case ELogType::Log:
        return u"Log";
    case ELogType::Info:
        return u"Info";
    case ELogType::Warning:
        return u"Warning";
    case ELogType::Error:
        return u"Error";
    }
    return u"";
}

U16String localTimeText() {
    char buffer[64];
    // A zero result counts as failure and leaves an empty time, so "&t" becomes nothing in the
    // line.
    if (Platform::FormatLocalTime("%Y.%m.%d-%X", buffer, sizeof buffer) == 0) {
        buffer[0] = '\0';
    }
    return U16String::FromANSI(buffer);
}

} // namespace

SConsole::SConsole() : m_logFormat(u"[&t]&e: &c") {}

SConsole::~SConsole() = default;

SConsole* SConsole::Get() {
    // A function-local static, so it is constructed once even when threads race on the first call.
    static SConsole instance;
    return &instance;
}

void SConsole::log(const U16String& message, ELogType type, ELogColor colour) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    writeLine(message, type, colour, FileOutput::Yes);
}

void SConsole::log(const U8String& message, ELogType type, ELogColor colour) {
    U16String wide;
    // Converted before the other overload takes the lock, so the conversion itself is not
    // serialised.
    wide.fromString(message);
    log(wide, type, colour);
}

void SConsole::setDefaultColor(ELogColor colour) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_defaultColor = colour;
}

void SConsole::setLogFileName(const U16String& fileName) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_logFileName = fileName;
}

U16String SConsole::getLogFileName() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_logFileName;
}

void SConsole::setLogFormat(const U16String& format) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_logFormat = format;
}

void SConsole::resetLogFormat() {
    setLogFormat(U16String(u"[&t]&e &c"));
}

void SConsole::writeLine(const U16String& message, ELogType type, ELogColor colour, FileOutput fileOutput) {
    // Level outranks colour: Warning forces 14 (red, green, bright) and Error forces 12 (red,
    // bright), whatever colour was asked for.
    int attribute = attributeOf(colour == ELogColor::Default ? m_defaultColor : colour);
    if (type == ELogType::Warning) {
        attribute = 14;
    } else if (type == ELogType::Error) {
        attribute = 12;
    }

    // The message goes in last, so "&t" or "&e" inside it stays as written.
    const U16String line = m_logFormat.replace(U16String(u"&t"), localTimeText(), false)
                               .replace(U16String(u"&e"), U16String(levelWord(type)), false)
                               .replace(U16String(u"&c"), message, false);
    std::string bytes;
    Platform::Utf16ToUtf8(line.data(), line.len(), bytes, false);
    Platform::WriteConsoleLine(bytes.data(), bytes.size(), attribute);

    if (fileOutput == FileOutput::No || m_logFileName.empty()) {
        return;
    }
    // A failed open leaves m_logStream empty, so every later line retries the open and reports the
    // failure again. The report passes FileOutput::No, which keeps it out of the file step. It
    // takes no lock because the caller already holds the mutex.
    if (!m_logStream) {
        auto stream = std::make_unique<SFileWriteStream>();
        std::string path;
        if (!Platform::Utf16ToUtf8(m_logFileName.data(), m_logFileName.len(), path, true) ||
            !stream->open(U8String(path.c_str()))) {
            writeLine(U16String(u"failed to open log file!"), ELogType::Error, ELogColor::Default, FileOutput::No);
            return;
        }
        m_logStream = std::move(stream);
    }
    bytes += '\n';
    m_logStream->write(bytes.data(), static_cast<unsigned>(bytes.size()));
}

void LogError(const U8String& message) {
    SConsole::Get()->log(message, ELogType::Error, ELogColor::Default);
}

void LogWarning(const U8String& message) {
    SConsole::Get()->log(message, ELogType::Warning, ELogColor::Default);
}

} // namespace Orv
