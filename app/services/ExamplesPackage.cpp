/*
 * Builds the examples package in memory and holds the reversible byte scrambling that reading the
 * package also uses. Write lays out the fixed header, the entry count and, per entry, the
 * length-prefixed name, display text and data, all little-endian, and scrambles each entry's data
 * right after copying it in. Scrambling uses the build-time key from Key. When a check fails,
 * Write returns false through Fail and `bytes` keeps what was written before the failing entry.
 */
#include "app/services/ExamplesPackage.h"

#include "app/services/ExamplesKey.h"

#include <array>

namespace Qvk::ExamplesPackage {

namespace {

// Keeps only the low 16 bits, low byte first: 0x1234 is written as 34 12.
void Put16(std::vector<uint8_t>& bytes, size_t value) {
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// Low half first, so 0x01020304 is written as 04 03 02 01.
void Put32(std::vector<uint8_t>& bytes, size_t value) {
    Put16(bytes, value & 0xFFFF);
    Put16(bytes, (value >> 16) & 0xFFFF);
}

// Lets each check set the reason and return false in one statement; with a null `error` the reason
// is dropped.
bool Fail(std::string* error, const std::string& why) {
    if (error != nullptr) {
        *error = why;
    }
    return false;
}

// The header's text is not read back; it only names the file for someone looking at it.
constexpr std::array<uint8_t, HeaderSize> Header = {'Q', 'v', 'k', 'E', 'x', 'a', 'm', 'p',
                                                    'l', 'e', 's', 0,   1,   0,   0,   0};

} // namespace

std::string_view Key() {
    // sizeof counts the literal's terminating null, hence the minus one.
    static_assert(sizeof(QVK_EXAMPLES_KEY) - 1 == KeyLength, "QVK_EXAMPLES_KEY must have 89 characters");
    return std::string_view(QVK_EXAMPLES_KEY, KeyLength);
}

void Scramble(uint8_t* data, size_t size, std::string_view displayText, std::string_view key) {
    if (displayText.empty() || key.size() != KeyLength) {
        return;
    }
    // With display text "ab" the mask is a^key[0], b^key[1], a^key[2] and so on, so the text
    // repeats across all KeyLength bytes.
    std::array<uint8_t, KeyLength> mask{};
    for (size_t i = 0; i < KeyLength; ++i) {
        mask[i] = static_cast<uint8_t>(displayText[i % displayText.size()] ^ key[i]);
    }
    // Applying the same mask a second time restores the data, so one function both scrambles and
    // unscrambles.
    for (size_t j = 0; j < size; ++j) {
        data[j] ^= mask[j % KeyLength];
    }
}

bool Write(const std::vector<Entry>& entries, std::vector<uint8_t>& bytes, std::string* error) {
    if (entries.size() > 0xFFFF) {
        return Fail(error, "more than 65535 examples");
    }
    // assign drops anything `bytes` held before.
    bytes.assign(Header.begin(), Header.end());
    Put16(bytes, entries.size());
    for (const Entry& entry : entries) {
        if (entry.name.size() > 0xFFFF || entry.displayText.size() > 0xFFFF) {
            return Fail(error, "the name or display text of \"" + entry.name + "\" is longer than 65535 bytes");
        }
        // An empty text would make Scramble leave the data as it is.
        if (entry.displayText.empty()) {
            return Fail(error, "\"" + entry.name + "\" has no display text");
        }
        if (entry.data.size() > 0xFFFFFFFFu) {
            return Fail(error, "\"" + entry.name + "\" is larger than 4 GiB");
        }
        Put16(bytes, entry.name.size());
        bytes.insert(bytes.end(), entry.name.begin(), entry.name.end());
        Put16(bytes, entry.displayText.size());
        bytes.insert(bytes.end(), entry.displayText.begin(), entry.displayText.end());
        Put32(bytes, entry.data.size());
        // Marks where this entry's data begins, so only the data is scrambled and not its length
        // prefixes.
        const size_t start = bytes.size();
        bytes.insert(bytes.end(), entry.data.begin(), entry.data.end());
        Scramble(bytes.data() + start, entry.data.size(), entry.displayText);
    }
    return true;
}

} // namespace Qvk::ExamplesPackage
