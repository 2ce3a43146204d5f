/*
 * Reads and writes the binary project format: a header, a counted series of tagged chunks (TRK
 * tracks, TMK time markers, CNL channels) and a trailing metadata list. Reading goes through one
 * QvpReadCursor shared by Header, Track, Channel and the file. Each enters a sized region, seeks
 * to its limit to skip fields it does not know, and leaves it again. Writing goes through a
 * QvpWriteCursor whose beginSize/endSize pairs fill in each region's size afterwards. The file
 * owns its tracks, markers and channels, and each Track owns its events, all deleted in the
 * destructors. The write(stream) methods check the length-limited fields before emitting a byte.
 */
#include "qvkeditor/files/QvpProjectFile.h"

#include "orvcore/error/SException.h"
#include "orvcore/io/SReadStream.h"
#include "orvcore/io/SWriteStream.h"
#include "orvcore/log/SConsole.h"
#include "orvcore/memory/SMemory.h"
#include "qvkeditor/files/QvpReadCursor.h"
#include "qvkeditor/files/QvpWriteCursor.h"
#include "qvkver/ApplicationVersion.h"

#include <cstring>

namespace Qvk {

namespace {

// The format arguments are the creating version and then the minimum version, three numbers each,
// in the order Header::read passes them.
constexpr char MessageVersion[] =
    "抱歉，该工程由 Quavertonwick %d.%d.%d 版本创建，最小兼容版本为 %d.%d.%d 请更新至最新版本打开。";
constexpr char MessageNotProjectFile[] = "无法识别的工程文件";
constexpr char MessageHeaderMetadata[] = "元信息读取失败！";
constexpr char MessageTrackName[] = "轨道信息读取错误-2";
constexpr char MessageTrackMetadata[] = "轨道元信息读取失败！";
constexpr char MessageTrackSizeTable[] = "轨道信息读取错误-1";
constexpr char MessageTrack[] = "轨道信息读取错误";
constexpr char MessageChannel[] = "通道信息读取失败！";
constexpr char MessageChannelMetadata[] = "通道元信息读取失败！";
constexpr char MessageFileMetadata[] = "头部元信息读取失败！";
constexpr char MessageWrite[] = "The project file could not be written completely (the disk may be full).";

// A note is event type 1, held in the high nibble of an event's first byte, with a 10-byte body:
// 4-byte tick, key, 4-byte length, velocity.
constexpr uint8_t NoteEventType = 1;
constexpr uint8_t NoteBodySize = 10;
// A size-table value of 255 marks a type with no usable size; Track::read rejects events of such a
// type.
constexpr uint8_t NoSizeEntry = 255;

// Reports into *exception when given, otherwise to the log, and always returns false.
bool fail(Orv::SException* exception, short code, const char* message) {
    if (exception != nullptr) {
        *exception = Orv::SException(code, message);
    } else {
        Orv::SConsole::Get()->log(Orv::U8String(message), Orv::ELogType::Error);
    }
    return false;
}

bool fail(Orv::SException* exception, short code, const Orv::U8String& message) {
    return fail(exception, code, message.data());
}

// Appends a new entry holding a private copy of the data. A non-positive length or null data gives
// an entry with only the key. Keys are not checked for duplicates, so findEntry answers with the
// first of equal keys.
void addEntry(QvpProjectFile::MetaDataList& list, const char* key, int length, const void* data) {
    list.append(QvpProjectFile::MetaData());
    QvpProjectFile::MetaData& entry = list[static_cast<unsigned>(list.size() - 1)];
    entry.key = Orv::U8String(key);
    if (length > 0 && data != nullptr) {
        entry.data = static_cast<uint8_t*>(Orv::SMemory::Malloc(static_cast<size_t>(length)));
        if (entry.data == nullptr) {
            __builtin_trap(); // out of memory
        }
        Orv::SMemory::Memcpy(entry.data, data, static_cast<size_t>(length));
        entry.length = length;
    }
}

// Searches linearly for an exact key match. A found entry sets length and returns its data, or the
// entry itself when it has none. Only nullptr means the key is absent, and length is left
// unchanged then.
const void* findEntry(const QvpProjectFile::MetaDataList& list, const char* key, int& length) {
    if (key == nullptr) {
        return nullptr;
    }
    for (const QvpProjectFile::MetaData& entry : list) {
        if (std::strcmp(entry.key.data(), key) == 0) {
            length = entry.length;
            // An entry without data still answers with a valid pointer, so "present" stays distinguishable.
            return entry.data != nullptr ? static_cast<const void*>(entry.data) : static_cast<const void*>(&entry);
        }
    }
    return nullptr;
}

// Returns size() less one, the count the writers store as a string's length and the checks compare
// with the limits.
uint32_t textBytes(const Orv::U8String& text) {
    return text.size() - 1;
}

// Passes when the text's byte count is at most MaxShortStringBytes; otherwise it reports
// ErrorFieldTooLarge, naming the field by what.
bool checkShort(const Orv::U8String& text, const char* what, Orv::SException* exception) {
    const uint32_t bytes = textBytes(text);
    if (bytes <= static_cast<uint32_t>(QvpProjectFile::MaxShortStringBytes)) {
        return true;
    }
    return fail(exception, QvpProjectFile::ErrorFieldTooLarge,
                Orv::U8String::Format("Cannot save: %s is %u bytes long, but a project file holds at most %d bytes "
                                      "there.",
                                      what, bytes, QvpProjectFile::MaxShortStringBytes));
}

// Every key must have 1 to MaxMetadataKeyBytes bytes, and every data length must lie in 0 to
// MaxMetadataDataBytes. The first entry that breaks either rule is reported and ends the check.
bool checkMetadata(const QvpProjectFile::MetaDataList& list, const char* where, Orv::SException* exception) {
    for (const QvpProjectFile::MetaData& entry : list) {
        const uint32_t keyBytes = textBytes(entry.key);
        if (keyBytes == 0 || keyBytes > static_cast<uint32_t>(QvpProjectFile::MaxMetadataKeyBytes)) {
            return fail(exception, QvpProjectFile::ErrorFieldTooLarge,
                        Orv::U8String::Format("Cannot save: a metadata key of %s is %u bytes long; keys must have "
                                              "1 to %d bytes.",
                                              where, keyBytes, QvpProjectFile::MaxMetadataKeyBytes));
        }
        if (entry.length < 0 || entry.length > QvpProjectFile::MaxMetadataDataBytes) {
            return fail(exception, QvpProjectFile::ErrorFieldTooLarge,
                        Orv::U8String::Format("Cannot save: the metadata \"%s\" of %s has %d bytes, but a project "
                                              "file holds at most %d bytes there.",
                                              entry.key.data(), where, entry.length,
                                              QvpProjectFile::MaxMetadataDataBytes));
        }
    }
    return true;
}

// The first size of every event type 0 to 15 in a track's size table; -1 for none.
struct EventSizes {
    int size[16];
    EventSizes() {
        for (int& entry : size) {
            entry = -1;
        }
    }
};

} // namespace

// ---------------------------------------------------------------- MetaData

QvpProjectFile::MetaData::MetaData(const MetaData& other) : length(0), key(other.key) {
    // Makes a deep copy, so the new entry gets its own buffer. A source with no data or a
    // non-positive length gives a copy with only the key and length 0. An allocation failure
    // traps.
    if (other.data != nullptr && other.length > 0) {
        data = static_cast<uint8_t*>(Orv::SMemory::Malloc(static_cast<size_t>(other.length)));
        if (data == nullptr) {
            __builtin_trap(); // out of memory
        }
        Orv::SMemory::Memcpy(data, other.data, static_cast<size_t>(other.length));
        length = other.length;
    }
}

// Takes over the buffer and leaves the source empty, so only one of the two ever frees it.
QvpProjectFile::MetaData::MetaData(MetaData&& other) noexcept : length(other.length), key(other.key), data(other.data) {
    other.data = nullptr;
    other.length = 0;
}

// Copies first and then moves the copy in, so this entry's old buffer is freed only after the new
// one has been made.
QvpProjectFile::MetaData& QvpProjectFile::MetaData::operator=(const MetaData& other) {
    if (this != &other) {
        MetaData copy(other);
        *this = static_cast<MetaData&&>(copy);
    }
    return *this;
}

// Frees this entry's own buffer before taking the source's; the source is left without data and
// with length 0.
QvpProjectFile::MetaData& QvpProjectFile::MetaData::operator=(MetaData&& other) noexcept {
    if (this != &other) {
        Orv::SMemory::Free(data);
        length = other.length;
        key = other.key;
        data = other.data;
        other.data = nullptr;
        other.length = 0;
    }
    return *this;
}

QvpProjectFile::MetaData::~MetaData() {
    Orv::SMemory::Free(data);
}

// ---------------------------------------------------------------- strings, metadata lists, sizes

bool QvpProjectFile::Read16String(QvpReadCursor& cursor, Orv::U8String& text) {
    // Reads a signed 16-bit length and then that many bytes of text. A negative length fails
    // before any text is read.
    int16_t length = 0;
    if (!cursor.readI16(length) || length < 0) {
        return false;
    }
    return cursor.readText(static_cast<unsigned>(length), text);
}

bool QvpProjectFile::Read32String(QvpReadCursor& cursor, Orv::U8String& text) {
    int32_t length = 0;
    if (!cursor.readI32(length) || length < 0) {
        return false;
    }
    return cursor.readText(static_cast<unsigned>(length), text);
}

// The stream overloads wrap the stream in a fresh cursor for a single call.
bool QvpProjectFile::Read16String(Orv::SReadStream* stream, Orv::U8String& text) {
    QvpReadCursor cursor(stream);
    return Read16String(cursor, text);
}

bool QvpProjectFile::Read32String(Orv::SReadStream* stream, Orv::U8String& text) {
    QvpReadCursor cursor(stream);
    return Read32String(cursor, text);
}

// The result is the cursor's state after the write: false if any part of it failed.
bool QvpProjectFile::Write16String(Orv::SWriteStream* stream, const Orv::U8String& text) {
    QvpWriteCursor cursor(stream);
    cursor.writeShortString(text);
    return !cursor.failed();
}

bool QvpProjectFile::Write32String(Orv::SWriteStream* stream, const Orv::U8String& text) {
    QvpWriteCursor cursor(stream);
    cursor.writeLongString(text);
    return !cursor.failed();
}

bool QvpProjectFile::ReadMetadatas(QvpReadCursor& cursor, MetaDataList& list) {
    // The count is read as signed, so a negative count marks a broken file.
    int32_t count = 0;
    if (!cursor.readI32(count) || count < 0) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        uint32_t word = 0;
        if (!cursor.readU32(word)) {
            return false;
        }
        // One word packs both lengths, the key bytes in the low 8 bits and the data bytes in the
        // upper 24, e.g. 0x00012C04 means a 4-byte key and 300 data bytes.
        const unsigned keyBytes = word & 0xFFu;
        // The check below sums both lengths in 64 bits, so a huge data length cannot wrap around
        // and slip past left(). An empty key is refused.
        const unsigned dataBytes = word >> 8;
        // Both parts must be there before anything is allocated for them.
        if (keyBytes == 0 || static_cast<uint64_t>(keyBytes) + dataBytes > cursor.left()) {
            return false;
        }
        Orv::U8String key;
        if (!cursor.readText(keyBytes, key)) {
            return false;
        }
        // The entry joins the list before its data is read, so after a failed read the list still
        // owns the buffer and frees it later.
        list.append(MetaData());
        MetaData& entry = list[static_cast<unsigned>(list.size() - 1)];
        entry.key = key;
        if (dataBytes > 0) {
            entry.data = static_cast<uint8_t*>(Orv::SMemory::Malloc(dataBytes));
            if (entry.data == nullptr) {
                return false;
            }
            entry.length = static_cast<int32_t>(dataBytes);
            if (!cursor.read(entry.data, dataBytes)) {
                return false;
            }
        }
    }
    return true;
}

bool QvpProjectFile::ReadMetadatas(Orv::SReadStream* stream, MetaDataList& list) {
    QvpReadCursor cursor(stream);
    return ReadMetadatas(cursor, list);
}

void QvpProjectFile::WriteMetadatas(QvpWriteCursor& cursor, const MetaDataList& list) {
    cursor.writeU32(static_cast<uint32_t>(list.size()));
    for (const MetaData& entry : list) {
        const uint32_t keyBytes = textBytes(entry.key);
        // An entry without data, or with a non-positive length, is written with data length 0 and
        // no data bytes.
        const uint32_t dataBytes = entry.data != nullptr && entry.length > 0 ? static_cast<uint32_t>(entry.length) : 0;
        // The key length goes in the low byte and the data length above it, the layout
        // ReadMetadatas unpacks.
        cursor.writeU32((keyBytes & 0xFFu) | (dataBytes << 8));
        cursor.write(entry.key.data(), keyBytes);
        cursor.write(entry.data, dataBytes);
    }
}

bool QvpProjectFile::WriteMetadatas(Orv::SWriteStream* stream, const MetaDataList& list) {
    // This overload checks the limits first and, having no exception to fill, logs any failure.
    if (!checkMetadata(list, "the list", nullptr)) {
        return false;
    }
    QvpWriteCursor cursor(stream);
    WriteMetadatas(cursor, list);
    return !cursor.failed();
}

// Patches a 4-byte little-endian size at position and returns to where the stream was, e.g. size
// 300 at position 12 puts 2C 01 00 00 at bytes 12 to 15. The old position is restored even when
// the write fails. The result is true only if both the write and the seek back succeeded.
bool QvpProjectFile::SeekbackWriteSize(Orv::SWriteStream* stream, int position, int size) {
    const unsigned back = stream->tell();
    if (back == Orv::SWriteStream::InvalidValue || position < 0 ||
        stream->seek(position, false) != static_cast<unsigned>(position)) {
        return false;
    }
    const auto value = static_cast<uint32_t>(size);
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    const bool written = stream->write(bytes, 4) == 4;
    return stream->seek(back, false) == back && written;
}

// Does the same patch in 2 bytes, e.g. size 300 puts 2C 01 at position.
bool QvpProjectFile::SeekbackWriteSize16(Orv::SWriteStream* stream, int position, short size) {
    const unsigned back = stream->tell();
    if (back == Orv::SWriteStream::InvalidValue || position < 0 ||
        stream->seek(position, false) != static_cast<unsigned>(position)) {
        return false;
    }
    const auto value = static_cast<uint16_t>(size);
    const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    const bool written = stream->write(bytes, 2) == 2;
    return stream->seek(back, false) == back && written;
}

// ---------------------------------------------------------------- Header

void QvpProjectFile::Header::addMetadata(const char* key, int length, const void* data) {
    addEntry(metadata, key, length, data);
}

const void* QvpProjectFile::Header::getMetadata(const char* key, int& length) const {
    return findEntry(metadata, key, length);
}

bool QvpProjectFile::Header::read(QvpReadCursor& cursor, Orv::SException* exception) {
    char magic[3] = {0, 0, 0};
    // The data must start with the three bytes QVP; anything else, including data shorter than
    // three bytes, is not a project file.
    if (!cursor.read(magic, 3) || std::memcmp(magic, "QVP", 3) != 0) {
        return fail(exception, ErrorNotProjectFile, MessageNotProjectFile);
    }
    // Reads the format version, then the creating and the minimum versions as three 16-bit parts
    // each.
    if (!cursor.readI16(formatVersion) || !cursor.readI16(creatingVersion[0]) || !cursor.readI16(creatingVersion[1]) ||
        !cursor.readI16(creatingVersion[2]) || !cursor.readI16(minimumVersion[0]) ||
        !cursor.readI16(minimumVersion[1]) || !cursor.readI16(minimumVersion[2])) {
        return fail(exception, ErrorMetadata, MessageHeaderMetadata);
    }
    const Version minimum(minimumVersion[0], minimumVersion[1], minimumVersion[2]);
    // A file whose minimum version is newer than the running program is refused before the rest of
    // the header is read.
    if (ApplicationVersion::GetVersion() < minimum) {
        return fail(exception, ErrorVersion,
                    Orv::U8String::Format(MessageVersion, creatingVersion[0], creatingVersion[1], creatingVersion[2],
                                          minimumVersion[0], minimumVersion[1], minimumVersion[2]));
    }

    // The position of the size field is passed to enter together with the size, and outer keeps
    // what leave needs later.
    const unsigned sizePosition = cursor.position();
    uint32_t headerSize = 0;
    unsigned outer = 0;
    if (!cursor.readU32(headerSize) || !cursor.enter(sizePosition, headerSize, outer)) {
        return fail(exception, ErrorMetadata, MessageHeaderMetadata);
    }
    uint32_t chunks = 0;
    bool ok =
        cursor.readI32(reserved) && cursor.readU32(tempo) && cursor.readI16(beatsPerBar) && cursor.readI16(stepsPerBar);
    // The scale is present only from format version 1 on, matching what Header::write emits.
    if (ok && formatVersion > 0) {
        ok = cursor.readI32(scale);
    }
    ok = ok && cursor.readI16(ppq) && cursor.readI32(generatorProgramIndex);
    if (ok) {
        // A negative length leaves the class name as it is; a length past the header is a broken file.
        Read16String(cursor, instrumentClass);
        ok = !cursor.failed();
    }
    // Seeking to the region's limit skips any fields a newer writer put after the chunk count; a
    // failed seek fails the read.
    ok = ok && cursor.readU32(chunks) && cursor.seekTo(cursor.limit());
    if (!ok) {
        return fail(exception, ErrorMetadata, MessageHeaderMetadata);
    }
    // QvpProjectFile::read reads exactly this many chunks.
    chunkCount = static_cast<int32_t>(chunks);
    cursor.leave(outer);
    // The header's metadata list follows its sized region, outside it.
    if (!ReadMetadatas(cursor, metadata)) {
        return fail(exception, ErrorMetadata, MessageHeaderMetadata);
    }
    return true;
}

bool QvpProjectFile::Header::read(Orv::SReadStream* stream, Orv::SException* exception) {
    QvpReadCursor cursor(stream);
    return read(cursor, exception);
}

void QvpProjectFile::Header::write(QvpWriteCursor& cursor) const {
    cursor.write("QVP", 3);
    cursor.writeI16(formatVersion);
    // The file records the program that wrote it, whatever the record says.
    const Version running = ApplicationVersion::GetVersion();
    cursor.writeI16(running.major);
    cursor.writeI16(running.minor);
    cursor.writeI16(running.patch);
    cursor.writeI16(minimumVersion[0]);
    cursor.writeI16(minimumVersion[1]);
    cursor.writeI16(minimumVersion[2]);
    // beginSize32 reserves the size field, and endSize32 fills it in once the fields are written,
    // giving read the size it enters.
    const unsigned sizePosition = cursor.beginSize32();
    cursor.writeI32(0); // reserved
    cursor.writeU32(tempo);
    cursor.writeI16(beatsPerBar);
    cursor.writeI16(stepsPerBar);
    // Readers take the scale only from files of format 1 and later.
    if (formatVersion > 0) {
        cursor.writeI32(scale);
    }
    cursor.writeI16(ppq);
    cursor.writeI32(generatorProgramIndex);
    cursor.writeShortString(instrumentClass);
    cursor.writeU32(3); // chunks: TRK, TMK, CNL
    cursor.endSize32(sizePosition);
    WriteMetadatas(cursor, metadata);
}

bool QvpProjectFile::Header::write(Orv::SWriteStream* stream, Orv::SException* exception) {
    if (!checkShort(instrumentClass, "the instrument class name", exception) ||
        !checkMetadata(metadata, "the header", exception)) {
        return false;
    }
    QvpWriteCursor cursor(stream);
    write(cursor);
    // The || yields true when the cursor did not fail; otherwise it reports ErrorWrite and yields
    // false.
    return !cursor.failed() || fail(exception, ErrorWrite, MessageWrite);
}

// ---------------------------------------------------------------- Track

QvpProjectFile::Track::Track() = default;

// The track owns its events and deletes them.
QvpProjectFile::Track::~Track() {
    for (Event* event : events) {
        delete event;
    }
}

// Null events are dropped, so the list never holds one.
void QvpProjectFile::Track::addEvent(Event* event) {
    if (event != nullptr) {
        events.append(event);
    }
}

void QvpProjectFile::Track::addMetadata(const char* key, int length, const void* data) {
    addEntry(metadata, key, length, data);
}

const void* QvpProjectFile::Track::getMetadata(const char* key, int& length) const {
    return findEntry(metadata, key, length);
}

// Reads a track whose outer region the caller has already entered: a sized fixed part, the
// metadata list, then a sized events part.
bool QvpProjectFile::Track::read(QvpReadCursor& cursor, Orv::SException* exception) {
    // Fixed part.
    const unsigned fixedPosition = cursor.position();
    uint32_t fixedSize = 0;
    unsigned outer = 0;
    if (!cursor.readU32(fixedSize) || !cursor.enter(fixedPosition, fixedSize, outer)) {
        return fail(exception, ErrorTrack, MessageTrack);
    }
    // The name is the first field inside the fixed part.
    if (!Read16String(cursor, name)) {
        return fail(exception, ErrorTrack, MessageTrackName);
    }
    // The final seek to the limit skips fixed fields this reader does not know.
    if (!cursor.readU32(channelId) || !cursor.readI32(arrangeId) || !cursor.readU32(colorId) || !cursor.readU8(mute) ||
        !cursor.seekTo(cursor.limit())) {
        return fail(exception, ErrorTrack, MessageTrack);
    }
    cursor.leave(outer);
    if (!ReadMetadatas(cursor, metadata)) {
        return fail(exception, ErrorMetadata, MessageTrackMetadata);
    }

    // Events part.
    const unsigned eventsPosition = cursor.position();
    uint32_t eventsSize = 0;
    uint32_t eventCount = 0;
    int16_t tableCount = 0;
    // The events part is its own sized region, beginning with the event count and the size-table
    // length.
    if (!cursor.readU32(eventsSize) || !cursor.enter(eventsPosition, eventsSize, outer) ||
        !cursor.readU32(eventCount) || !cursor.readI16(tableCount)) {
        return fail(exception, ErrorTrack, MessageTrack);
    }
    if (tableCount < 0) {
        return fail(exception, ErrorTrack, MessageTrackSizeTable);
    }
    EventSizes sizes;
    // Each table entry is two bytes, a signed type and a body size. Types above 16 break the file.
    // Negative types and type 16 are accepted and ignored, and only the first size given for a
    // type counts.
    for (int16_t i = 0; i < tableCount; ++i) {
        uint8_t entry[2];
        if (!cursor.read(entry, 2)) {
            return fail(exception, ErrorTrack, MessageTrack);
        }
        const auto type = static_cast<int8_t>(entry[0]);
        if (type > 16) {
            return fail(exception, ErrorTrack, MessageTrackSizeTable);
        }
        if (type >= 0 && type < 16 && sizes.size[type] < 0) {
            sizes.size[type] = entry[1];
        }
    }
    for (uint32_t i = 0; i < eventCount; ++i) {
        uint8_t head[2];
        if (!cursor.read(head, 2)) {
            return fail(exception, ErrorTrack, MessageTrack);
        }
        const unsigned bodyPosition = cursor.position();
        // Kinds 0xF0 and above carry a one-byte subtype and a 16-bit length, e.g. a length of 5
        // skips the next five bytes. A negative length breaks the file.
        if (head[0] >= 0xF0) {
            // An event of a kind this reader does not know, carrying its own length.
            uint8_t kind = 0;
            int16_t length = 0;
            if (!cursor.readU8(kind) || !cursor.readI16(length) || length < 0 ||
                !cursor.seekTo(cursor.position() + static_cast<unsigned>(length))) {
                return fail(exception, ErrorTrack, MessageTrack);
            }
            continue;
        }
        // The high nibble selects the type, e.g. a first byte of 0x12 gives type 1, a note. The
        // low nibble and the second head byte are not used.
        const int type = head[0] >> 4;
        const int stored = sizes.size[type];
        // A type the table leaves out, or gives size 255, cannot be skipped, so it fails the read.
        if (stored < 0 || stored == NoSizeEntry) {
            return fail(exception, ErrorTrack, MessageTrack);
        }
        // The size is a signed byte; a negative one (or a note body shorter than a note) would move the
        // reader backwards.
        const int size = static_cast<int8_t>(stored);
        if (size < 0 || (type == NoteEventType && size < NoteBodySize)) {
            return fail(exception, ErrorTrack, MessageTrack);
        }
        // A note body is read as little-endian fields: tick (4 bytes), key (1), length (4),
        // velocity (1). A table size above 10 leaves the extra bytes for the seek below.
        if (type == NoteEventType) {
            uint8_t body[NoteBodySize];
            if (!cursor.read(body, NoteBodySize)) {
                return fail(exception, ErrorTrack, MessageTrack);
            }
            auto* note = new NoteEvent();
            note->tick =
                static_cast<int32_t>(static_cast<uint32_t>(body[0]) | (static_cast<uint32_t>(body[1]) << 8) |
                                     (static_cast<uint32_t>(body[2]) << 16) | (static_cast<uint32_t>(body[3]) << 24));
            note->key = body[4];
            note->length = static_cast<uint32_t>(body[5]) | (static_cast<uint32_t>(body[6]) << 8) |
                           (static_cast<uint32_t>(body[7]) << 16) | (static_cast<uint32_t>(body[8]) << 24);
            note->velocity = body[9];
            events.append(note);
        }
        // Every event, note or not, ends at its body start plus the size from the table, so types
        // without a reader are skipped, e.g. type 2 with size 6 moves six bytes on.
        if (!cursor.seekTo(bodyPosition + static_cast<unsigned>(size))) {
            return fail(exception, ErrorTrack, MessageTrack);
        }
    }
    // Leaves the events region at its limit even when the events did not fill it.
    if (!cursor.seekTo(cursor.limit())) {
        return fail(exception, ErrorTrack, MessageTrack);
    }
    cursor.leave(outer);
    return true;
}

bool QvpProjectFile::Track::read(Orv::SReadStream* stream, Orv::SException* exception) {
    QvpReadCursor cursor(stream);
    return read(cursor, exception);
}

void QvpProjectFile::Track::write(QvpWriteCursor& cursor) const {
    // The whole track is one sized region holding the fixed part, its metadata and the events
    // part; QvpProjectFile::read enters it before calling Track::read.
    const unsigned trackPosition = cursor.beginSize32();
    const unsigned fixedPosition = cursor.beginSize32();
    cursor.writeShortString(name);
    cursor.writeU32(channelId);
    cursor.writeI32(arrangeId);
    cursor.writeU32(colorId);
    cursor.writeU8(mute);
    cursor.endSize32(fixedPosition);
    WriteMetadatas(cursor, metadata);

    const unsigned eventsPosition = cursor.beginSize32();
    // Only note events are written, and they are counted first so the count equals the events that
    // follow.
    uint32_t noteCount = 0;
    for (const Event* event : events) {
        if (dynamic_cast<const NoteEvent*>(event) != nullptr) {
            ++noteCount;
        }
    }
    cursor.writeU32(noteCount);
    // Writes a size table with one entry: type 1 with body size 10.
    cursor.writeI16(1);
    cursor.writeU8(NoteEventType);
    cursor.writeU8(NoteBodySize);
    for (const Event* event : events) {
        const auto* note = dynamic_cast<const NoteEvent*>(event);
        if (note == nullptr) {
            continue;
        }
        const auto tick = static_cast<uint32_t>(note->tick);
        // Head byte 0x10 marks a note and the second byte is 0, followed by the body in the
        // little-endian order Track::read expects.
        const uint8_t bytes[2 + NoteBodySize] = {
            NoteEventType << 4,
            0,
            static_cast<uint8_t>(tick),
            static_cast<uint8_t>(tick >> 8),
            static_cast<uint8_t>(tick >> 16),
            static_cast<uint8_t>(tick >> 24),
            note->key,
            static_cast<uint8_t>(note->length),
            static_cast<uint8_t>(note->length >> 8),
            static_cast<uint8_t>(note->length >> 16),
            static_cast<uint8_t>(note->length >> 24),
            note->velocity,
        };
        cursor.write(bytes, sizeof bytes);
    }
    // The events size is closed before the track size, inner region first.
    cursor.endSize32(eventsPosition);
    cursor.endSize32(trackPosition);
}

bool QvpProjectFile::Track::write(Orv::SWriteStream* stream, Orv::SException* exception) {
    if (!checkShort(name, "a track name", exception) || !checkMetadata(metadata, "a track", exception)) {
        return false;
    }
    QvpWriteCursor cursor(stream);
    write(cursor);
    return !cursor.failed() || fail(exception, ErrorWrite, MessageWrite);
}

// ---------------------------------------------------------------- Channel

void QvpProjectFile::Channel::addMetadata(const char* key, int length, const void* data) {
    addEntry(metadata, key, length, data);
}

const void* QvpProjectFile::Channel::getMetadata(const char* key, int& length) const {
    return findEntry(metadata, key, length);
}

bool QvpProjectFile::Channel::read(QvpReadCursor& cursor, Orv::SException* exception) {
    const unsigned fixedPosition = cursor.position();
    uint32_t fixedSize = 0;
    unsigned outer = 0;
    // Reads the fixed part (name, id, volume, pan, solo, mute, sound font name and preset); the
    // seek to the limit skips any fields this reader does not know.
    if (!cursor.readU32(fixedSize) || !cursor.enter(fixedPosition, fixedSize, outer) || !Read16String(cursor, name) ||
        !cursor.readU32(id) || !cursor.readI16(volume) || !cursor.readI16(pan) || !cursor.readU8(solo) ||
        !cursor.readU8(mute) || !Read16String(cursor, timbreSoundFont) || !cursor.readI32(timbrePreset) ||
        !cursor.seekTo(cursor.limit())) {
        return fail(exception, ErrorChannel, MessageChannel);
    }
    cursor.leave(outer);
    if (!ReadMetadatas(cursor, metadata)) {
        return fail(exception, ErrorMetadata, MessageChannelMetadata);
    }
    // The effects part is a separate sized region that follows the metadata.
    const unsigned effectsPosition = cursor.position();
    uint32_t effectsSize = 0;
    if (!cursor.readU32(effectsSize) || !cursor.enter(effectsPosition, effectsSize, outer)) {
        return fail(exception, ErrorChannel, MessageChannel);
    }
    // A size of 4 or less is read as a part with no effect count, and so with no effects.
    if (effectsSize > 4) {
        uint32_t count = 0;
        if (!cursor.readU32(count)) {
            return fail(exception, ErrorChannel, MessageChannel);
        }
        for (uint32_t i = 0; i < count; ++i) {
            Effect effect;
            uint8_t enabled = 0;
            // Each effect holds a class name with a 16-bit length, an enabled byte, the mix as a
            // 32-bit float, and parameters with a 32-bit length. Any nonzero enabled byte means
            // enabled.
            if (!Read16String(cursor, effect.className) || !cursor.readU8(enabled) || !cursor.readF32(effect.mix) ||
                !Read32String(cursor, effect.parameters)) {
                return fail(exception, ErrorChannel, MessageChannel);
            }
            effect.enabled = enabled != 0;
            effects.append(effect);
        }
    }
    if (!cursor.seekTo(cursor.limit())) {
        return fail(exception, ErrorChannel, MessageChannel);
    }
    cursor.leave(outer);
    return true;
}

bool QvpProjectFile::Channel::read(Orv::SReadStream* stream, Orv::SException* exception) {
    QvpReadCursor cursor(stream);
    return read(cursor, exception);
}

void QvpProjectFile::Channel::write(QvpWriteCursor& cursor) const {
    const unsigned fixedPosition = cursor.beginSize32();
    cursor.writeShortString(name);
    cursor.writeU32(id);
    cursor.writeI16(volume);
    cursor.writeI16(pan);
    cursor.writeU8(solo);
    cursor.writeU8(mute);
    cursor.writeShortString(timbreSoundFont);
    cursor.writeI32(timbrePreset);
    cursor.endSize32(fixedPosition);
    WriteMetadatas(cursor, metadata);
    // The effects region and its count are written even when there are no effects.
    const unsigned effectsPosition = cursor.beginSize32();
    cursor.writeU32(static_cast<uint32_t>(effects.size()));
    for (const Effect& effect : effects) {
        cursor.writeShortString(effect.className);
        cursor.writeU8(effect.enabled ? 1 : 0);
        cursor.writeF32(effect.mix);
        cursor.writeLongString(effect.parameters);
    }
    cursor.endSize32(effectsPosition);
}

bool QvpProjectFile::Channel::write(Orv::SWriteStream* stream, Orv::SException* exception) {
    if (!checkShort(name, "a channel name", exception) ||
        !checkShort(timbreSoundFont, "a channel's sound font name", exception) ||
        !checkMetadata(metadata, "a channel", exception)) {
        return false;
    }
    // Effect class names are checked too, before any byte is written.
    for (const Effect& effect : effects) {
        if (!checkShort(effect.className, "an effect class name", exception)) {
            return false;
        }
    }
    QvpWriteCursor cursor(stream);
    write(cursor);
    return !cursor.failed() || fail(exception, ErrorWrite, MessageWrite);
}

// ---------------------------------------------------------------- the file

QvpProjectFile::QvpProjectFile() = default;

// The file owns every track, marker and channel, including any appended by a read that failed
// partway.
QvpProjectFile::~QvpProjectFile() {
    for (Track* track : tracks) {
        delete track;
    }
    for (Timemarker* marker : timemarkers) {
        delete marker;
    }
    for (Channel* channel : channels) {
        delete channel;
    }
}

void QvpProjectFile::addMetadata(const char* key, int length, const void* data) {
    addEntry(metadata, key, length, data);
}

const void* QvpProjectFile::getMetadata(const char* key, int& length) const {
    return findEntry(metadata, key, length);
}

bool QvpProjectFile::read(Orv::SReadStream* stream, Orv::SException* exception) {
    QvpReadCursor cursor(stream);
    if (!header.read(cursor, exception)) {
        return false;
    }
    const auto chunks = static_cast<uint32_t>(header.chunkCount);
    for (uint32_t chunk = 0; chunk < chunks; ++chunk) {
        // Each chunk is a 3-byte tag, then a size whose position is taken after the tag and passed
        // to enter.
        char tag[3] = {0, 0, 0};
        const bool tagRead = cursor.read(tag, 3);
        const unsigned chunkPosition = cursor.position();
        uint32_t chunkSize = 0;
        unsigned outer = 0;
        if (!tagRead || !cursor.readU32(chunkSize) || !cursor.enter(chunkPosition, chunkSize, outer)) {
            return fail(exception, ErrorMetadata, MessageFileMetadata);
        }
        // Unknown tags match no branch, so the seek to the limit below skips the whole chunk.
        if (std::memcmp(tag, "TRK", 3) == 0) {
            uint32_t count = 0;
            if (!cursor.readU32(count)) {
                return fail(exception, ErrorMetadata, MessageFileMetadata);
            }
            for (uint32_t i = 0; i < count; ++i) {
                uint8_t kind = 0;
                uint32_t trackSize = 0;
                unsigned trackOuter = 0;
                // Each track entry has a kind byte and then its own sized region. Only kind 1 is
                // read; any other kind is skipped whole.
                if (!cursor.readU8(kind)) {
                    return fail(exception, ErrorTrack, MessageTrack);
                }
                const unsigned trackPosition = cursor.position();
                if (!cursor.readU32(trackSize) || !cursor.enter(trackPosition, trackSize, trackOuter)) {
                    return fail(exception, ErrorTrack, MessageTrack);
                }
                if (kind == 1) {
                    // The track is appended before it is read, so a failed read still leaves it to
                    // the destructor.
                    auto* track = new Track();
                    tracks.append(track);
                    if (!track->read(cursor, exception)) {
                        return false;
                    }
                }
                // Whatever a newer writer added after the parts this reader knows is skipped.
                if (!cursor.seekTo(cursor.limit())) {
                    return fail(exception, ErrorTrack, MessageTrack);
                }
                cursor.leave(trackOuter);
            }
        } else if (std::memcmp(tag, "TMK", 3) == 0) {
            uint32_t count = 0;
            if (!cursor.readU32(count)) {
                return fail(exception, ErrorMetadata, MessageFileMetadata);
            }
            for (uint32_t i = 0; i < count; ++i) {
                uint8_t type = 0;
                int16_t bodySize = 0;
                unsigned markerOuter = 0;
                // Markers have a 16-bit body size, entered from the position right after it; a
                // negative size breaks the file.
                if (!cursor.readU8(type) || !cursor.readI16(bodySize) || bodySize < 0 ||
                    !cursor.enter(cursor.position(), static_cast<uint32_t>(bodySize), markerOuter)) {
                    return fail(exception, ErrorMetadata, MessageFileMetadata);
                }
                bool ok = true;
                if (type == 1) {
                    auto* marker = new BPMAndTimeSignatureMarker();
                    timemarkers.append(marker);
                    ok = cursor.readI32(marker->tick) && cursor.readU8(marker->hasBpm) &&
                         cursor.readU32(marker->tempo) && cursor.readU8(marker->hasTimeSignature) &&
                         cursor.readI16(marker->beatsPerBar) && cursor.readI16(marker->stepsPerBar);
                } else if (type == 2) {
                    auto* marker = new CommentMarker();
                    timemarkers.append(marker);
                    ok = cursor.readI32(marker->tick);
                    if (ok) {
                        // A negative text length leaves the text empty; the body size still skips the rest.
                        Read16String(cursor, marker->text);
                        ok = !cursor.failed();
                    }
                } else if (type == 3) {
                    auto* marker = new EndMarker();
                    timemarkers.append(marker);
                    ok = cursor.readI32(marker->tick);
                }
                // Types other than 1 to 3 read nothing and are skipped whole by this seek, as are
                // any bytes after a known body.
                if (!ok || !cursor.seekTo(cursor.limit())) {
                    return fail(exception, ErrorMetadata, MessageFileMetadata);
                }
                cursor.leave(markerOuter);
            }
        } else if (std::memcmp(tag, "CNL", 3) == 0) {
            uint32_t count = 0;
            if (!cursor.readU32(count)) {
                return fail(exception, ErrorMetadata, MessageFileMetadata);
            }
            for (uint32_t i = 0; i < count; ++i) {
                // Channels have no kind byte or outer size of their own. Each is appended before
                // reading, so a failure leaves it to the destructor.
                auto* channel = new Channel();
                channels.append(channel);
                if (!channel->read(cursor, exception)) {
                    return false;
                }
            }
        }
        if (!cursor.seekTo(cursor.limit())) {
            return fail(exception, ErrorMetadata, MessageFileMetadata);
        }
        cursor.leave(outer);
    }
    // The file's own metadata list follows the last chunk.
    if (!ReadMetadatas(cursor, metadata)) {
        return fail(exception, ErrorMetadata, MessageFileMetadata);
    }
    return true;
}

// Checks every length-limited field the writers emit and reports the first failure. Comment text
// is held to MaxCommentBytes rather than MaxShortStringBytes.
bool QvpProjectFile::validate(Orv::SException* exception) const {
    if (!checkShort(header.instrumentClass, "the instrument class name", exception) ||
        !checkMetadata(header.metadata, "the header", exception) || !checkMetadata(metadata, "the file", exception)) {
        return false;
    }
    for (const Track* track : tracks) {
        if (!checkShort(track->name, "a track name", exception) ||
            !checkMetadata(track->metadata, "a track", exception)) {
            return false;
        }
    }
    for (const Timemarker* marker : timemarkers) {
        const auto* comment = dynamic_cast<const CommentMarker*>(marker);
        if (comment != nullptr && textBytes(comment->text) > static_cast<uint32_t>(MaxCommentBytes)) {
            return fail(exception, ErrorFieldTooLarge,
                        Orv::U8String::Format("Cannot save: a comment marker's text is %u bytes long, but a project "
                                              "file holds at most %d bytes there.",
                                              textBytes(comment->text), MaxCommentBytes));
        }
    }
    for (const Channel* channel : channels) {
        if (!checkShort(channel->name, "a channel name", exception) ||
            !checkShort(channel->timbreSoundFont, "a channel's sound font name", exception) ||
            !checkMetadata(channel->metadata, "a channel", exception)) {
            return false;
        }
        for (const Channel::Effect& effect : channel->effects) {
            if (!checkShort(effect.className, "an effect class name", exception)) {
                return false;
            }
        }
    }
    return true;
}

// validate runs before the first byte, so a too-large field leaves the stream untouched. Cursor
// failures are not checked per step but reported once at the end as ErrorWrite.
bool QvpProjectFile::write(Orv::SWriteStream* stream, Orv::SException* exception) {
    if (!validate(exception)) {
        return false;
    }
    QvpWriteCursor cursor(stream);
    header.write(cursor);

    cursor.write("TRK", 3);
    // The chunk size starts at the size field after the tag, the position QvpProjectFile::read
    // enters.
    unsigned chunkPosition = cursor.beginSize32();
    cursor.writeU32(static_cast<uint32_t>(tracks.size()));
    for (const Track* track : tracks) {
        // Kind 1 is the only track kind read back; the track's own write supplies the size read
        // expects after this byte.
        cursor.writeU8(1);
        track->write(cursor);
    }
    cursor.endSize32(chunkPosition);

    cursor.write("TMK", 3);
    chunkPosition = cursor.beginSize32();
    // Only the three known marker kinds are written, and the count says so.
    uint32_t markerCount = 0;
    for (const Timemarker* marker : timemarkers) {
        if (dynamic_cast<const BPMAndTimeSignatureMarker*>(marker) != nullptr ||
            dynamic_cast<const CommentMarker*>(marker) != nullptr ||
            dynamic_cast<const EndMarker*>(marker) != nullptr) {
            ++markerCount;
        }
    }
    cursor.writeU32(markerCount);
    for (const Timemarker* marker : timemarkers) {
        if (const auto* tempo = dynamic_cast<const BPMAndTimeSignatureMarker*>(marker)) {
            cursor.writeU8(1);
            // Each marker body gets a 16-bit size, filled in after the body, which read uses to
            // skip unknown types and trailing fields.
            const unsigned sizePosition = cursor.beginSize16();
            cursor.writeI32(tempo->tick);
            cursor.writeU8(tempo->hasBpm);
            cursor.writeU32(tempo->tempo);
            cursor.writeU8(tempo->hasTimeSignature);
            cursor.writeI16(tempo->beatsPerBar);
            cursor.writeI16(tempo->stepsPerBar);
            cursor.endSize16(sizePosition);
        } else if (const auto* comment = dynamic_cast<const CommentMarker*>(marker)) {
            cursor.writeU8(2);
            const unsigned sizePosition = cursor.beginSize16();
            cursor.writeI32(comment->tick);
            cursor.writeShortString(comment->text);
            cursor.endSize16(sizePosition);
        } else if (const auto* end = dynamic_cast<const EndMarker*>(marker)) {
            cursor.writeU8(3);
            const unsigned sizePosition = cursor.beginSize16();
            cursor.writeI32(end->tick);
            cursor.endSize16(sizePosition);
        }
    }
    cursor.endSize32(chunkPosition);

    cursor.write("CNL", 3);
    chunkPosition = cursor.beginSize32();
    cursor.writeU32(static_cast<uint32_t>(channels.size()));
    for (const Channel* channel : channels) {
        channel->write(cursor);
    }
    cursor.endSize32(chunkPosition);

    // The file metadata goes last, after the three chunks the header counts.
    WriteMetadatas(cursor, metadata);
    if (cursor.failed()) {
        return fail(exception, ErrorWrite, MessageWrite);
    }
    return true;
}

} // namespace Qvk
