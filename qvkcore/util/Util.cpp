/*
 * Converts between MIDI key numbers, semitone indexes and note-name text, and supplies small path,
 * frequency and hash helpers, all without state. Name tables indexed by semitone (0 = C) serve
 * SemitoneCountToNoteName, which MidiKeyNumberToFullNoteName uses for the note part before
 * appending the octave through appendBounded. Parsing goes the other way:
 * FullNoteNameToMidiKeyNumber splits a short text into name and octave and looks the name up in
 * kParsedNames through NoteNameToSemitoneCount. The style names in kNoteNameTypeNames map to and
 * from ENoteNameType by position.
 */
#include "qvkcore/util/Util.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

namespace Qvk {

namespace {

struct SemitoneNames {
    const char* sharp;
    const char* flat;
};

// Indexed by semitone, 0 = C; each entry holds the sharp and the flat spelling, which are equal
// for white keys.
constexpr SemitoneNames kLetterNames[12] = {
    {"C", "C"},   {"C#", "Db"}, {"D", "D"},   {"D#", "Eb"}, {"E", "E"},   {"F", "F"},
    {"F#", "Gb"}, {"G", "G"},   {"G#", "Ab"}, {"A", "A"},   {"A#", "Bb"}, {"B", "B"},
};

// Same layout as kLetterNames; the flat forms put the "b" in front of the syllable.
constexpr SemitoneNames kSolfegeNames[12] = {
    {"Do", "Do"},   {"Do#", "bRi"}, {"Ri", "Ri"},   {"Ri#", "bMi"}, {"Mi", "Mi"},   {"Fa", "Fa"},
    {"Fa#", "bSo"}, {"So", "So"},   {"So#", "bLa"}, {"La", "La"},   {"La#", "bSi"}, {"Si", "Si"},
};

// Numbered notation: white keys 1-7, the five black keys 1-5 counted from C upwards.
constexpr SemitoneNames kNumberNames[12] = {
    {"1", "1"},   {"#1", "b1"}, {"2", "2"},   {"#2", "b2"}, {"3", "3"},   {"4", "4"},
    {"#3", "b3"}, {"5", "5"},   {"#4", "b4"}, {"6", "6"},   {"#5", "b5"}, {"7", "7"},
};

struct NamedSemitone {
    const char* name;
    int semitone;
};

// Only the white keys and the two spellings of each black key are listed, accidental first; texts
// such as "#E" or "bC" match nothing and so count as semitone 0.
constexpr NamedSemitone kParsedNames[] = {
    {"C", 0},  {"#C", 1}, {"bD", 1}, {"D", 2},  {"#D", 3}, {"bE", 3},  {"E", 4},   {"F", 5},  {"#F", 6},
    {"bG", 6}, {"G", 7},  {"#G", 8}, {"bA", 8}, {"A", 9},  {"#A", 10}, {"bB", 10}, {"B", 11},
};

// Position i holds the name of ENoteNameType value i, which both NotenameTypeToName and
// NameToNotenameType rely on, so reordering changes what stored settings mean.
constexpr const char* kNoteNameTypeNames[] = {"PitchAndGID", "Pitch", "SolfegeAndGID", "Solfege", "Number", "Hidden"};

// Appends text to the zero-terminated content of buffer, cutting it off where the buffer ends.
void appendBounded(char* buffer, size_t bufferSize, const char* text) {
    if (buffer == nullptr || bufferSize == 0) {
        return;
    }
    // strnlen never reads past bufferSize, so a buffer without a terminator is caught here instead
    // of being scanned beyond its end.
    size_t used = strnlen(buffer, bufferSize);
    if (used == bufferSize) {
        // No terminator inside the buffer: terminate it rather than write past it.
        buffer[bufferSize - 1] = '\0';
        return;
    }
    // Example: bufferSize 4 holding "C" with text "#4": used starts at 1, '#' and '4' are copied
    // while used + 1 < 4, and the terminator lands at index 3, giving "C#4"; a longer text would
    // stop at the same place.
    for (; *text != '\0' && used + 1 < bufferSize; ++text, ++used) {
        buffer[used] = *text;
    }
    buffer[used] = '\0';
}

Orv::U8String bytesToString(const char* bytes, size_t count) {
    // The std::string copy yields a terminated text of exactly count bytes, which the const char*
    // constructor needs.
    return Orv::U8String(std::string(bytes, count).c_str());
}

} // namespace

const char* Util::SemitoneCountToNoteName(int semitone, bool flat, ENoteNameType type) {
    // An out-of-range semitone returns the empty literal before any table is indexed.
    if (semitone < 0 || semitone > 11) {
        return "";
    }
    const SemitoneNames* table = nullptr;
    switch (type) {
    case ENoteNameType::PitchAndGID:
    case ENoteNameType::Pitch:
        table = kLetterNames;
        break;
    case ENoteNameType::SolfegeAndGID:
    case ENoteNameType::Solfege:
        table = kSolfegeNames;
        break;
    case ENoteNameType::Number:
        table = kNumberNames;
        break;
    // Hidden, and any value outside the enumeration, has no table.
    default:
        return "";
    }
    return flat ? table[semitone].flat : table[semitone].sharp;
}

int Util::MidiKeyNumberToFullNoteName(int key, char* buffer, size_t bufferSize, bool flat, ENoteNameType type,
                                      NoteNameGroupShowType showType, int octaveOffset) {
    // Example: key 60 gives quotient 5 and semitone 0; with octaveOffset 0 the group is 5 - 0 - 1
    // = 4, so the text is "C4" (or "Do 4" for SolfegeAndGID).
    const int quotient = key / 12; // truncated toward zero
    int semitone = key - 12 * quotient;
    if (semitone < 0) {
        semitone += 12;
    }
    appendBounded(buffer, bufferSize, SemitoneCountToNoteName(semitone, flat, type));

    // Computed wide so that no offset can overflow.
    const int64_t group = static_cast<int64_t>(quotient) - octaveOffset - 1;
    const bool hasGroup = type == ENoteNameType::PitchAndGID || type == ENoteNameType::SolfegeAndGID;
    // ExceptGroupZero example: key 12 gives group 0, so only "C" is written; key 24 gives "C1".
    if (showType == NoteNameGroupShowType::Never || !hasGroup ||
        (showType == NoteNameGroupShowType::ExceptGroupZero && group == 0)) {
        return static_cast<int>(group);
    }
    // 24 bytes hold any 64-bit decimal with its sign, the leading space and the terminator.
    char number[24];
    std::snprintf(number, sizeof number, type == ENoteNameType::SolfegeAndGID ? " %lld" : "%lld",
                  static_cast<long long>(group));
    appendBounded(buffer, bufferSize, number);
    return static_cast<int>(group);
}

int Util::NoteNameToSemitoneCount(const char* name) {
    if (name == nullptr) {
        return 0;
    }
    // The first exact match wins; each spelling appears once in the table.
    for (const NamedSemitone& entry : kParsedNames) {
        if (std::strcmp(entry.name, name) == 0) {
            return entry.semitone;
        }
    }
    return 0;
}

uint8_t Util::FullNoteNameToMidiKeyNumber(const Orv::U8String& text) {
    const char* bytes = text.data();
    const size_t length = std::strlen(bytes);
    // The limit counts bytes, so "C-1" passes while "bD-1" (four bytes) gives 0.
    if (length > 3) {
        return 0;
    }
    // Every byte that is neither the octave digit nor "-" keeps its position, so the name must come first.
    char name[4] = {};
    bool octaveMinusOne = false;
    int digit = 0;
    for (size_t i = 0; i < length; ++i) {
        const char c = bytes[i];
        // A '-' marks octave -1 whatever digit follows: "C-1" gives base 0 and key 0, the digit
        // being read but not used.
        if (c == '-') {
            octaveMinusOne = true;
        } else if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else {
            name[i] = c;
        }
    }
    // Example: "#C4" leaves name "#C" and digit 4, so base is (4 + 1) * 12 = 60 and the key 61.
    const int base = octaveMinusOne ? 0 : (digit + 1) * 12;
    return static_cast<uint8_t>((base + NoteNameToSemitoneCount(name)) % 256);
}

bool Util::IsBlockKey(int key) {
    // C++ % keeps the sign of key, so -1 % 12 is -1, lifted to 11 (a B, white).
    int semitone = key % 12;
    if (semitone < 0) {
        semitone += 12;
    }
    return semitone == 1 || semitone == 3 || semitone == 6 || semitone == 8 || semitone == 10;
}

double Util::GetFrequencyFromMidiKeyNumber(uint8_t key) {
    // Key 81 gives 440 * Root12^12, about 880 Hz; key 60 gives 440 * Root12^-9, about 261.63 Hz.
    return A4Hz * std::pow(Root12, static_cast<double>(static_cast<int>(key) - 69));
}

Orv::U8String Util::NotenameTypeToName(ENoteNameType type) {
    const auto index = static_cast<int32_t>(type);
    // The cast value is checked against the table size before indexing, so an unnamed enumeration
    // value cannot read past the array.
    if (index < 0 || index >= static_cast<int32_t>(std::size(kNoteNameTypeNames))) {
        return Orv::U8String();
    }
    return Orv::U8String(kNoteNameTypeNames[index]);
}

ENoteNameType Util::NameToNotenameType(const Orv::U8String& name) {
    for (size_t i = 0; i < std::size(kNoteNameTypeNames); ++i) {
        if (std::strcmp(kNoteNameTypeNames[i], name.data()) == 0) {
            return static_cast<ENoteNameType>(i);
        }
    }
    return ENoteNameType::PitchAndGID;
}

// Byte-wise search is exact on UTF-8: "/", "\" and "." never occur inside a multi-byte character.
Orv::U8String Util::ExtractFileNameFromPath(const Orv::U8String& path, bool keepExtension) {
    const char* bytes = path.data();
    const char* name = bytes;
    // The whole path is scanned, so name ends after the last separator of either kind: "a/b\c.wav"
    // yields "c.wav"; a trailing separator yields "".
    for (const char* p = bytes; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\') {
            name = p + 1;
        }
    }
    const size_t nameLength = std::strlen(name);
    if (keepExtension) {
        return bytesToString(name, nameLength);
    }
    // Only the name part is searched, so a dot in a directory does not count: "d.x/file" stays
    // "file", and "a.b.wav" becomes "a.b".
    const char* dot = std::strrchr(name, '.');
    return bytesToString(name, dot != nullptr ? static_cast<size_t>(dot - name) : nameLength);
}

Orv::U8String Util::ExtractFileExtensionNameFromPath(const Orv::U8String& path) {
    // Example: "x.tar.gz" gives "gz"; a path without any dot gives "".
    const char* dot = std::strrchr(path.data(), '.');
    return dot != nullptr ? Orv::U8String(dot + 1) : Orv::U8String();
}

int32_t Util::FNV_1a_Hash(const void* data, size_t size) {
    // With size 0 the offset basis comes back unchanged, negative as int32_t because its top bit
    // is set.
    uint32_t hash = 0x811C9DC5u;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        // The multiplication wraps modulo 2^32 in uint32_t, as the algorithm requires.
        hash *= 0x01000193u;
    }
    return static_cast<int32_t>(hash);
}

} // namespace Qvk
