#pragma once

#include "orvcore/string/U8String.h"

#include <cstddef>
#include <cstdint>

namespace Qvk {

// How keys are labelled. The names (NotenameTypeToName) are what the settings store.
enum class ENoteNameType : int32_t {
    PitchAndGID = 0,   // letters with the octave number appended directly: "C4"
    Pitch = 1,         // letters only: "C"
    SolfegeAndGID = 2, // solfege with the octave number after one space: "Do 4"
    Solfege = 3,       // solfege only: "Do"
    Number = 4,        // numbered notation, "1" to "7" for the white keys, "#1"/"b1" to "#5"/"b5" for the black ones
    Hidden = 5,        // no label
};

// Note names, key frequencies, file-name helpers and a hash. Stateless: any thread may call them.
class Util {
public:
    // When the octave number (the "group") is shown by the styles that have one.
    enum class NoteNameGroupShowType : int32_t {
        Always = 0,
        ExceptGroupZero = 1,
        Never = 2,
    };

    static constexpr double A4Hz = 440.0;
    // The twelfth root of 2, the frequency ratio of one equal-tempered semitone.
    static constexpr double Root12 = 1.0594630943592953;

    // Name of a semitone 0-11 (0 = C): letters for the two letter styles, solfege for the two solfege styles,
    // numbers for Number; flat selects the flat form of a black key ("Db" rather than "C#"). Any other
    // style or semitone gives "". The text is static.
    static const char* SemitoneCountToNoteName(int semitone, bool flat, ENoteNameType type);

    // Appends the full name of key (a MIDI key number, 60 = "C4" at octave offset 0) to the zero-terminated
    // text in buffer (bufferSize bytes; what does not fit is cut off, the text stays terminated) and returns
    // the key's octave number (group), whether or not it was shown. Each step of octaveOffset lowers the
    // shown number by one.
    static int MidiKeyNumberToFullNoteName(int key, char* buffer, size_t bufferSize, bool flat, ENoteNameType type,
                                           NoteNameGroupShowType showType, int octaveOffset);

    // Semitone of a name with the accidental in front ("C", "#C", "bD" ... "B"), case-sensitive; 0 for any
    // other text, null included.
    static int NoteNameToSemitoneCount(const char* name);

    // Key number of a name such as "C4", "#C4", "bD4" or "C-1" (at most 3 bytes, name first, then the octave
    // digit or "-" for octave -1). Longer texts give 0; an unknown name counts as C.
    static uint8_t FullNoteNameToMidiKeyNumber(const Orv::U8String& text);

    // True for the black keys (key mod 12 is 1, 3, 6, 8 or 10), negative keys included (-1 is a B).
    static bool IsBlockKey(int key);

    // Equal-tempered frequency in hertz, key 69 (A4) being 440 Hz.
    static double GetFrequencyFromMidiKeyNumber(uint8_t key);

    // The stored name of a naming style ("PitchAndGID" ...); "" for a value outside the enumeration.
    static Orv::U8String NotenameTypeToName(ENoteNameType type);
    // The style with exactly this name; PitchAndGID for any other text.
    static ENoteNameType NameToNotenameType(const Orv::U8String& name);

    // The file name after the last "\" or "/" of path (the whole path when there is none); without
    // keepExtension, everything from the last "." of the name on is removed. "" for "".
    static Orv::U8String ExtractFileNameFromPath(const Orv::U8String& path, bool keepExtension);
    // The text after the last "." of path (separators are not considered); "" when there is no ".".
    static Orv::U8String ExtractFileExtensionNameFromPath(const Orv::U8String& path);

    // 32-bit FNV-1a of size bytes at data (offset basis 0x811C9DC5, prime 0x01000193), as a signed value.
    static int32_t FNV_1a_Hash(const void* data, size_t size);
};

} // namespace Qvk
