#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/string/U8String.h"
#include "qvkeditor/files/ProjectFile.h"

#include <cstdint>

namespace Orv {
class SException;
class SReadStream;
class SWriteStream;
} // namespace Orv

namespace Qvk {

class QvpReadCursor;
class QvpWriteCursor;

// The binary project file (extension "qvp") as plain records: a header, track records with their notes,
// time-marker records, channel records with their effects, and keyed metadata at four levels (header,
// file, track, channel). Little-endian; floats are IEEE-754 single precision; texts are UTF-8.
//
// The file owns every record in its lists and every metadata buffer. One thread at a time.
//
// Reading never trusts a stored count or size: every part is read inside the window its size gives, a
// short read or a size that runs past what is left fails, and the reader never seeks backwards. Failure
// codes (SException):
//   1 the running program is older than the file's minimum version; 2 a track record; 3 a metadata list
//   or the structure around the chunks; 4 a channel record; 5 not a project file.
// Writing refuses (code 6) fields the format cannot hold and reports (code 7) a stream that does not take
// every byte.
class QvpProjectFile : public ProjectFile {
public:
    // Bounds that the packed fields of the format impose.
    static constexpr int MaxShortStringBytes = 32767;
    static constexpr int MaxMetadataKeyBytes = 255;
    static constexpr int MaxMetadataDataBytes = 0xFFFFFF;
    // A comment marker's body (tick, text length, text) must fit its signed 16-bit size field.
    static constexpr int MaxCommentBytes = 32767 - 6;

    enum ErrorCode : short {
        ErrorVersion = 1,
        ErrorTrack = 2,
        ErrorMetadata = 3,
        ErrorChannel = 4,
        ErrorNotProjectFile = 5,
        ErrorFieldTooLarge = 6,
        ErrorWrite = 7,
    };

    // One keyed entry: key of 1 to 255 bytes, data of 0 to 16,777,215 bytes (no terminator added).
    struct MetaData {
        MetaData() = default;
        MetaData(const MetaData& other);
        MetaData(MetaData&& other) noexcept;
        MetaData& operator=(const MetaData& other);
        MetaData& operator=(MetaData&& other) noexcept;
        ~MetaData();

        int32_t length = 0; // bytes of data
        Orv::U8String key;
        uint8_t* data = nullptr; // shared heap block of `length` bytes, owned; null when length is 0
    };
    using MetaDataList = Orv::SArray<MetaData>;

    struct Header {
        int16_t formatVersion = 0;
        int16_t creatingVersion[3] = {0, 0, 0}; // major, minor, patch
        int16_t minimumVersion[3] = {0, 0, 0};
        int32_t reserved = 0;
        int32_t chunkCount = 0;
        uint32_t tempo = 0; // microseconds per quarter note
        int16_t beatsPerBar = 0;
        int16_t stepsPerBar = 0; // ENoteType
        int16_t ppq = 96;
        int32_t scale = 100000; // tempo factor x 100000
        int32_t generatorProgramIndex = 0;
        Orv::U8String instrumentClass;
        MetaDataList metadata;

        bool read(Orv::SReadStream* stream, Orv::SException* exception);
        bool write(Orv::SWriteStream* stream, Orv::SException* exception = nullptr);
        void addMetadata(const char* key, int length, const void* data);
        // The data of the first entry with this key and its length in `length`; null (length untouched)
        // when there is none.
        const void* getMetadata(const char* key, int& length) const;

        bool read(QvpReadCursor& cursor, Orv::SException* exception);
        void write(QvpWriteCursor& cursor) const;
    };

    struct Track {
        struct Event {
            Event() = default;
            explicit Event(uint8_t eventType) : type(eventType) {}
            virtual ~Event() = default;
            uint8_t type = 0;
            int32_t tick = 0;
        };
        struct NoteEvent : Event {
            NoteEvent() : Event(1) {}
            uint8_t key = 0;      // MIDI key number
            uint32_t length = 0;  // ticks
            uint8_t velocity = 0; // 0 to 255
        };

        Track();
        ~Track();
        Track(const Track&) = delete;
        Track& operator=(const Track&) = delete;

        Orv::U8String name;
        uint8_t mute = 0;
        uint32_t channelId = 0;
        int32_t arrangeId = 0;
        uint32_t colorId = 0;       // an 8-bit colour index
        Orv::SArray<Event*> events; // owned; note events only
        MetaDataList metadata;

        // Takes ownership of `event`.
        void addEvent(Event* event);
        void addMetadata(const char* key, int length, const void* data);
        const void* getMetadata(const char* key, int& length) const;

        // From the fixed-part size on: the caller has read the kind byte and the track size.
        bool read(Orv::SReadStream* stream, Orv::SException* exception);
        // From the track size on (the kind byte is the caller's).
        bool write(Orv::SWriteStream* stream, Orv::SException* exception = nullptr);

        bool read(QvpReadCursor& cursor, Orv::SException* exception);
        void write(QvpWriteCursor& cursor) const;
    };

    struct Timemarker {
        Timemarker() = default;
        explicit Timemarker(uint8_t markerType) : type(markerType) {}
        virtual ~Timemarker() = default;
        uint8_t type = 0;
        int32_t tick = 0;
    };
    struct BPMAndTimeSignatureMarker : Timemarker {
        BPMAndTimeSignatureMarker() : Timemarker(1) {}
        uint8_t hasBpm = 0;
        uint32_t tempo = 0; // microseconds per quarter note
        uint8_t hasTimeSignature = 0;
        int16_t beatsPerBar = 4;
        int16_t stepsPerBar = 4; // ENoteType
    };
    struct CommentMarker : Timemarker {
        CommentMarker() : Timemarker(2) {}
        Orv::U8String text;
    };
    struct EndMarker : Timemarker {
        EndMarker() : Timemarker(3) {}
    };

    struct Channel {
        struct Effect {
            Orv::U8String className;
            bool enabled = true;
            float mix = 0.0f;
            Orv::U8String parameters; // JSON text
        };

        uint32_t id = 0;
        Orv::U8String name;
        int16_t volume = 0; // x 1000
        int16_t pan = 0;    // x 1000
        uint8_t solo = 0;
        uint8_t mute = 0;
        Orv::U8String timbreSoundFont;
        int32_t timbrePreset = 0;
        Orv::SArray<Effect> effects;
        MetaDataList metadata;

        void addMetadata(const char* key, int length, const void* data);
        const void* getMetadata(const char* key, int& length) const;

        bool read(Orv::SReadStream* stream, Orv::SException* exception);
        bool write(Orv::SWriteStream* stream, Orv::SException* exception = nullptr);

        bool read(QvpReadCursor& cursor, Orv::SException* exception);
        void write(QvpWriteCursor& cursor) const;
    };

    QvpProjectFile();
    ~QvpProjectFile() override;

    // Reads a whole file from the stream's current position. False on failure, with the error in
    // `exception` when one is given, else logged as an error; what was read before stays in the records.
    bool read(Orv::SReadStream* stream, Orv::SException* exception);
    // Writes the whole file (the stream must be seekable). False, with the reason in `exception` (or the
    // log), when a field is too large for the format (nothing is written then) or the stream fails.
    bool write(Orv::SWriteStream* stream, Orv::SException* exception = nullptr);

    void addMetadata(const char* key, int length, const void* data);
    const void* getMetadata(const char* key, int& length) const;

    // Checks every field against the bounds of the format; false with code 6 and a message naming the
    // field when one does not fit.
    bool validate(Orv::SException* exception) const;

    // A short (i16 length) or long (i32 length) string; false when the length is negative or the bytes
    // are not there. The text ends at the first zero byte of the stored bytes.
    static bool Read16String(Orv::SReadStream* stream, Orv::U8String& text);
    static bool Read32String(Orv::SReadStream* stream, Orv::U8String& text);
    // False when the stream fails, or (short form) the text has more than 32767 bytes: nothing is written.
    static bool Write16String(Orv::SWriteStream* stream, const Orv::U8String& text);
    static bool Write32String(Orv::SWriteStream* stream, const Orv::U8String& text);
    // Reads one metadata list, appending to `list`; entries read before a failure stay.
    static bool ReadMetadatas(Orv::SReadStream* stream, MetaDataList& list);
    static bool WriteMetadatas(Orv::SWriteStream* stream, const MetaDataList& list);
    // Writes `size` (4 or 2 bytes) at `position` and comes back to the current position; false when a
    // seek or the write fails.
    static bool SeekbackWriteSize(Orv::SWriteStream* stream, int position, int size);
    static bool SeekbackWriteSize16(Orv::SWriteStream* stream, int position, short size);

    // Cursor forms used by the record readers and writers.
    static bool Read16String(QvpReadCursor& cursor, Orv::U8String& text);
    static bool Read32String(QvpReadCursor& cursor, Orv::U8String& text);
    static bool ReadMetadatas(QvpReadCursor& cursor, MetaDataList& list);
    static void WriteMetadatas(QvpWriteCursor& cursor, const MetaDataList& list);

    Header header;
    Orv::SArray<Track*> tracks;           // owned
    Orv::SArray<Timemarker*> timemarkers; // owned
    Orv::SArray<Channel*> channels;       // owned
    MetaDataList metadata;                // file metadata, written after the chunks

    QvpProjectFile(const QvpProjectFile&) = delete;
    QvpProjectFile& operator=(const QvpProjectFile&) = delete;
};

} // namespace Qvk
