#pragma once

namespace Qvk::Midi {

// The texts the MIDI reader throws (as const char*) for malformed input. Callers catch the pointer and show
// or log the text.
struct ReadError {
    static constexpr const char* InvalidStream = "无效的文件指针";           // a null stream was given
    static constexpr const char* NotMidiFile = "无法识别的Mid文件";          // no usable "MThd" header chunk
    static constexpr const char* UnknownFormat = "无法识别的Mid格式";        // header format above 2
    static constexpr const char* NotTrackChunk = "无法识别的轨道块";         // no "MTrk" chunk where one is due
    static constexpr const char* TrackSizeMismatch = "数据区大小与实际不同"; // events cross the chunk's end
    static constexpr const char* QuantityTooLong = "动态字节过长";           // a variable-length quantity > 4 bytes
    static constexpr const char* MissingStatus = "缺少状态字节";             // data byte with no running status
};

} // namespace Qvk::Midi
