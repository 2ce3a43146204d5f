#include "orvcore/platform/PlatformLocale.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <mutex>
#include <string>
#include <vector>

namespace Orv::PlatformLocale {

namespace {

std::mutex g_charsetMutex;
std::string g_charset = "UTF-8";
std::once_flag g_localeOnce;

const char* HostUtf16() {
    return __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? "UTF-16LE" : "UTF-16BE";
}

std::string CurrentCharset() {
    std::lock_guard<std::mutex> lock(g_charsetMutex);
    return g_charset;
}

// Runs iconv over the whole input. On a byte sequence the target cannot take, `skipUnit` input bytes
// are dropped and `replacement` is written in their place, so one bad character never loses the rest.
// Returns false only when the conversion cannot be opened.
bool Convert(const char* to, const char* from, const char* input, size_t inputBytes, size_t skipUnit,
             const char* replacement, size_t replacementBytes, std::vector<char>& output) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    output.assign(inputBytes * 2 + 16, 0);
    char* in = const_cast<char*>(input);
    size_t inLeft = inputBytes;
    size_t written = 0;
    auto ensureRoom = [&output, &written](size_t bytes) {
        if (output.size() - written < bytes) {
            output.resize(output.size() * 2 + bytes);
        }
    };
    while (inLeft > 0) {
        char* out = output.data() + written;
        size_t outLeft = output.size() - written;
        const size_t result = iconv(cd, &in, &inLeft, &out, &outLeft);
        written = static_cast<size_t>(out - output.data());
        if (result != static_cast<size_t>(-1)) {
            break;
        }
        if (errno == E2BIG) {
            ensureRoom(output.size());
            continue;
        }
        // EILSEQ or EINVAL (a truncated sequence at the end): replace one input unit and go on.
        const size_t skip = skipUnit < inLeft ? skipUnit : inLeft;
        in += skip;
        inLeft -= skip;
        ensureRoom(replacementBytes);
        std::memcpy(output.data() + written, replacement, replacementBytes);
        written += replacementBytes;
        iconv(cd, nullptr, nullptr, nullptr, nullptr); // reset any shift state
    }
    // Flush a stateful encoding's return to the initial shift state.
    for (;;) {
        ensureRoom(16);
        char* out = output.data() + written;
        size_t outLeft = output.size() - written;
        const size_t result = iconv(cd, nullptr, nullptr, &out, &outLeft);
        written = static_cast<size_t>(out - output.data());
        if (result != static_cast<size_t>(-1) || errno != E2BIG) {
            break;
        }
        output.resize(output.size() * 2);
    }
    iconv_close(cd);
    output.resize(written);
    return true;
}

} // namespace

void SetDefaultCTypeLocale() {
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    std::string charset = codeset != nullptr && *codeset != '\0' ? codeset : "UTF-8";
    if (charset == "ANSI_X3.4-1968" || charset == "ASCII" || charset == "US-ASCII") {
        // C/POSIX locale: read and write UTF-8 rather than lose every non-ASCII character.
        charset = "UTF-8";
    }
    std::lock_guard<std::mutex> lock(g_charsetMutex);
    g_charset = charset;
}

void EnsureCTypeLocale() {
    std::call_once(g_localeOnce, SetDefaultCTypeLocale);
}

std::string MultibyteCharset() {
    EnsureCTypeLocale();
    return CurrentCharset();
}

SCharBuffer<char16_t> MultibyteToUtf16(const char* text, size_t length) {
    EnsureCTypeLocale();
    std::vector<char> output;
    const char16_t replacement = u'\uFFFD';
    if (!Convert(HostUtf16(), CurrentCharset().c_str(), text, length, 1, reinterpret_cast<const char*>(&replacement),
                 sizeof(replacement), output)) {
        // Unknown charset: fall back to UTF-8, the common form on this platform.
        Convert(HostUtf16(), "UTF-8", text, length, 1, reinterpret_cast<const char*>(&replacement), sizeof(replacement),
                output);
    }
    const size_t units = output.size() / sizeof(char16_t);
    auto* block = static_cast<char16_t*>(SMemory::Malloc((units + 1) * sizeof(char16_t)));
    if (block == nullptr) {
        return {};
    }
    SMemory::Memcpy(block, output.data(), units * sizeof(char16_t));
    block[units] = u'\0';
    return SCharBuffer<char16_t>::Adopt(block, static_cast<uint32_t>(units + 1));
}

SCharBuffer<char> Utf16ToMultibyte(const char16_t* text, size_t length) {
    EnsureCTypeLocale();
    std::vector<char> output;
    if (!Convert(CurrentCharset().c_str(), HostUtf16(), reinterpret_cast<const char*>(text), length * sizeof(char16_t),
                 sizeof(char16_t), "?", 1, output)) {
        Convert("UTF-8", HostUtf16(), reinterpret_cast<const char*>(text), length * sizeof(char16_t), sizeof(char16_t),
                "?", 1, output);
    }
    auto* block = static_cast<char*>(SMemory::Malloc(output.size() + 1));
    if (block == nullptr) {
        return {};
    }
    SMemory::Memcpy(block, output.data(), output.size());
    block[output.size()] = '\0';
    return SCharBuffer<char>::Adopt(block, static_cast<uint32_t>(output.size() + 1));
}

} // namespace Orv::PlatformLocale
