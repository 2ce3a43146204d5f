/*
 * Reads and writes the one-line text project. read takes the rest of the stream as text and splits
 * it at '#' into note pieces up to the first '&'. It builds tracks from the trailer's number list,
 * then files each note under the track that its third value names. write produces the same shape
 * from tracks. Errors go through fail, which fills the caller's exception when one is given and
 * logs the message otherwise.
 */
#include "qvkeditor/files/VizaProjectFile.h"

#include "orvcore/error/SException.h"
#include "orvcore/io/SReadStream.h"
#include "orvcore/io/SWriteStream.h"
#include "orvcore/log/SConsole.h"
#include "orvcore/math/SMath.h"
#include "orvcore/string/U8String.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Qvk {

namespace {

// The box's keys from the top (index 0) down.
constexpr int8_t KeyOfIndex[30] = {88, 86, 84, 83, 82, 81, 80, 79, 78, 77, 76, 75, 74, 73, 72,
                                   71, 70, 69, 68, 67, 66, 65, 64, 62, 60, 59, 57, 55, 50, 48};

// Returns false so that callers can return its result directly.
bool fail(Orv::SException* exception, short code, const Orv::U8String& message) {
    if (exception != nullptr) {
        *exception = Orv::SException(code, message.data());
    } else {
        Orv::SConsole::Get()->log(message, Orv::ELogType::Error);
    }
    return false;
}

// Float to integer as the x86 truncating conversion does it: NaN and values out of range give INT32_MIN.
int32_t truncateToInt32(float value) {
    // The range test is written negated so that NaN, for which every comparison is false, also
    // takes the INT32_MIN branch.
    if (!(value >= -2147483648.0f && value < 2147483648.0f)) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

} // namespace

int8_t VizaProjectFile::Track::Note::getMidiKey() const {
    // keyIndex is unsigned, so any index of 30 or more gives 0.
    return keyIndex < 30 ? KeyOfIndex[keyIndex] : 0;
}

bool VizaProjectFile::Track::Note::setMidiKey(int8_t key) {
    // A linear search of the 30 keys; the first match wins. A key that is not on the box leaves
    // keyIndex as it was.
    for (uint8_t index = 0; index < 30; ++index) {
        if (KeyOfIndex[index] == key) {
            keyIndex = index;
            return true;
        }
    }
    return false;
}

bool VizaProjectFile::read(Orv::SReadStream* stream, Orv::SException* exception) {
    std::vector<char> text;
    if (stream != nullptr) {
        const unsigned size = stream->size();
        const unsigned position = stream->tell();
        // An unknown size or position, or a stream already at its end, leaves the text empty. The
        // parse then yields no notes and one track numbered 0.
        if (size != Orv::SReadStream::InvalidValue && position != Orv::SReadStream::InvalidValue && position < size) {
            text.resize(static_cast<size_t>(size - position));
            // The second resize keeps only the bytes that the stream actually delivered.
            text.resize(stream->read(text.data(), size - position));
        }
    }
    text.push_back('\0'); // the text ends at the first zero byte

    // Note pieces up to the first "&"; everything after it is the trailer.
    std::vector<Orv::U8String> pieces;
    std::string piece;
    std::string trailer;
    size_t at = 0;
    bool inTrailer = false;
    for (; text[at] != '\0'; ++at) {
        const char c = text[at];
        // After the first '&', every character belongs to the trailer, including '#' and '&'.
        if (inTrailer) {
            trailer += c;
        } else if (c == '#') {
            pieces.emplace_back(piece.c_str());
            piece.clear();
        } else if (c == '&') {
            // Unlike at '#', an empty piece just before '&' is dropped.
            if (!piece.empty()) {
                pieces.emplace_back(piece.c_str());
            }
            inTrailer = true;
        } else {
            piece += c;
        }
    }
    // Without "&" the last piece is never stored.

    // Tracks from the trailer "N*a,b,c".
    std::map<int32_t, unsigned> trackOfNumber; // first track with each number
    // Tracks are appended without clearing the member list, so tracks from an earlier read stay,
    // and the map only knows tracks added here. emplace keeps the first index for a repeated
    // number, so a later track with that number gets no notes.
    auto addTrack = [&](int32_t number) {
        Track track;
        track.number = number;
        tracks.append(track);
        trackOfNumber.emplace(number, static_cast<unsigned>(tracks.size() - 1));
    };
    const Orv::U8String trailerText(trailer.c_str());
    Orv::SArray<Orv::U8String> parts;
    // With a split count of 0, one track numbered 0 is made. This is also the number that a note
    // without a third value asks for.
    if (trailerText.split(parts, "*") == 0) {
        addTrack(0);
    } else {
        // Only the text after the first '*' is used, and the N before it is ignored. The trailer
        // 13*0,1,2 makes tracks 0, 1 and 2 in that order.
        const Orv::U8String numbers = parts.size() >= 2 ? parts[1] : Orv::U8String();
        Orv::SArray<Orv::U8String> numberPieces;
        if (numbers.split(numberPieces, ",") >= 1) {
            for (const Orv::U8String& number : numberPieces) {
                addTrack(number.toInt32());
            }
        } else {
            addTrack(numbers.toInt32());
        }
    }

    for (const Orv::U8String& notePiece : pieces) {
        Orv::SArray<Orv::U8String> values;
        notePiece.split(values, ",");
        if (values.size() < 2) {
            return fail(exception, ErrorBadNote, "请打开正确的文件");
        }
        Track::Note note;
        // The integer is cut to 8 bits: -1 becomes 255 and 300 becomes 44. Both lie above 29, so
        // getMidiKey gives 0 for them.
        note.keyIndex = static_cast<uint8_t>(static_cast<int8_t>(values[0].toInt32()));
        note.time = values[1].toFloat();
        const int32_t number = values.size() >= 3 ? values[2].toInt32() : 0;
        const auto track = trackOfNumber.find(number);
        if (track == trackOfNumber.end()) {
            // Notes appended before this point stay in their tracks.
            return fail(exception, ErrorMissingTrack, Orv::U8String::Format("轨道丢失！%d", number));
        }
        tracks[track->second].notes.append(note);
    }
    return true;
}

bool VizaProjectFile::write(Orv::SWriteStream* stream, Orv::SException* exception) const {
    Orv::U8String text;
    // latest ends as the largest note time. With no notes it keeps this start value, and N comes
    // out as -536870912 + 4 = -536870908.
    float latest = -2147483648.0f;
    bool first = true;
    for (const Track& track : tracks) {
        for (const Track::Note& note : track.notes) {
            if (!first) {
                text += '#';
            }
            first = false;
            // The index goes out as a signed 8-bit value, so an index of 255 is written as -1, as
            // read took it.
            text += Orv::U8String::Format("%d,%g,%d", static_cast<int>(static_cast<int8_t>(note.keyIndex)),
                                          static_cast<double>(note.time), track.number);
            if (!(note.time < latest)) {
                latest = note.time;
            }
        }
    }
    // N is not read back by anyone; it is kept for the old program.
    const int32_t n = truncateToInt32(Orv::SMath::Ceil(latest * 0.25f));
    // Example: a latest time of 35 gives ceil(8.75) = 9, written as &13*. The addition is done
    // unsigned, so that n = INT32_MIN (from an out-of-range or NaN time) adds 4 without signed
    // overflow.
    text += Orv::U8String::Format("&%d*", static_cast<int>(static_cast<uint32_t>(n) + 4u));
    for (unsigned i = 0; i < static_cast<unsigned>(tracks.size()); ++i) {
        if (i > 0) {
            text += ',';
        }
        text += Orv::U8String::FromInt32(tracks[i].number);
    }
    // size() - 1 bytes are written, so the last unit that size() includes is not written. A null
    // stream counts as an incomplete write.
    const unsigned bytes = text.size() - 1;
    if (stream == nullptr || stream->write(text.data(), bytes) != bytes) {
        return fail(exception, ErrorWrite, "The project could not be written completely (the disk may be full).");
    }
    return true;
}

} // namespace Qvk
