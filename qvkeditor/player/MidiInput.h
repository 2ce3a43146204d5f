#pragma once

#include "orvcore/string/U8String.h"

#include <functional>

namespace Qvk {

class Editor;

// Live MIDI keyboard input: note-on and note-off messages of one input device press and release keys on
// the edit track's channel through the player. The base class is the interface and lists no device.
class MidiInput {
public:
    using TransposeCallback = std::function<int()>;

    explicit MidiInput(Editor* editor) : m_editor(editor) {}
    MidiInput(const MidiInput&) = default;
    MidiInput& operator=(const MidiInput&) = default;
    virtual ~MidiInput() = default;

    // A new input of the platform for `editor` (the caller owns it); null when it cannot be allocated.
    static MidiInput* Create(Editor* editor);

    virtual int getDevicesCount() { return 0; }
    virtual Orv::U8String getDeviceName(int) { return Orv::U8String(); }
    // Callers read isOpened for the outcome.
    virtual bool open(int) { return false; }
    virtual void close() {}
    virtual bool isOpened() { return false; }

    // Semitones added to every incoming key (the application's current transposition).
    void setGetTransposeCallback(const TransposeCallback& callback) { m_getTranspose = callback; }
    Editor* getEditor() const { return m_editor; }

protected:
    TransposeCallback m_getTranspose;
    Editor* m_editor = nullptr;
};

} // namespace Qvk
