#pragma once

#include "orvcore/string/U8String.h"
#include "qvkeditor/editor/ProjectAccess.h"
#include "qvkeditor/util/RelaxedAtomic.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace Qvk {

class Editor;

// Live MIDI keyboard input: note-on and note-off messages of one input device press and release keys on
// the edit track's channel through the player. The base class is the interface and lists no device; it
// also holds the translation of raw MIDI bytes into key calls, which every platform input feeds.
class MidiInput {
public:
    using TransposeCallback = std::function<int()>;

    explicit MidiInput(Editor* editor) : m_access(editor) {}
    MidiInput(const MidiInput&) = default;
    MidiInput& operator=(const MidiInput&) = default;
    virtual ~MidiInput() = default;

    // A new input of the platform for `editor` (the caller owns it); null when it cannot be allocated.
    // Defined with the platform's inputs (platform/).
    static MidiInput* Create(Editor* editor);

    virtual int getDevicesCount() { return 0; }
    // device: 0 to getDevicesCount() - 1; empty for any other value.
    virtual Orv::U8String getDeviceName(int) { return Orv::U8String(); }
    // Callers read isOpened for the outcome.
    virtual bool open(int) { return false; }
    virtual void close() {}
    virtual bool isOpened() { return false; }

    // Semitones added to every incoming key (the application's current transposition). Called on the
    // MIDI thread, without a lock: set it (UI thread) while the input is closed.
    void setGetTransposeCallback(const TransposeCallback& callback) { m_getTranspose = callback; }
    // Semitones the user's input transpose adds to every incoming key besides the callback's; any thread,
    // also while the input is open. A key shifted past 0..127 is dropped.
    void setInputTranspose(int32_t semitones) { m_inputTranspose = semitones; }
    int32_t getInputTranspose() const { return m_inputTranspose; }
    Editor* getEditor() const { return m_access.getEditor(); }

    // Raw MIDI bytes as the device sent them, in order; a message may be split across calls. Understands
    // running status, skips system exclusive, system common and real-time bytes, and drops a message cut
    // short by the next status byte. Complete messages go to receiveShortMessage. One thread at a time
    // (the MIDI thread).
    void receiveBytes(const uint8_t* data, size_t size);
    // One complete channel message: status 0x80 to 0xEF, data bytes (masked to 7 bits). Note-on (0x90)
    // presses and note-off (0x80, or 0x90 with velocity 0) releases the key, transposed, on the edit
    // track's channel; only MIDI channel 1 is heard; a key transposed out of 0..127 is dropped. Anything
    // else is ignored.
    void receiveShortMessage(uint8_t status, uint8_t data1, uint8_t data2);
    // Forgets a partly received message and the running status (a new connection starts clean).
    void resetByteStream() { m_stream = ByteStream(); }

private:
    struct ByteStream {
        uint8_t status = 0; // status of the message being received; 0: none (data bytes are ignored)
        uint8_t needed = 0; // data bytes that status takes
        uint8_t count = 0;  // data bytes received so far
        uint8_t data[2] = {};
    };

    void receiveByte(uint8_t byte);

protected:
    TransposeCallback m_getTranspose;
    RelaxedAtomic<int32_t> m_inputTranspose = 0; // UI writes, MIDI thread reads
    ProjectAccess m_access;                      // the only way to the editor

private:
    ByteStream m_stream;
};

} // namespace Qvk
