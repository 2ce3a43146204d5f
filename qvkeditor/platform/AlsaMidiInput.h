#pragma once

#include "qvkeditor/player/MidiInput.h"

#include <memory>

namespace Qvk {

// MIDI input over the ALSA sequencer. The program appears as the sequencer client "Quavertonwick" with
// one writable input port; the devices are the readable ports of the other clients (hardware keyboards,
// Midi Through, software keyboards). open subscribes the input port to one of them, and a reader thread
// turns what arrives on the port (from that device, or from any other source connected to the port)
// into raw MIDI bytes for MidiInput::receiveBytes.
//
// The sequencer is opened on first use. Without it (no /dev/snd/seq) one line is logged, no device is
// listed and open fails.
//
// Threads: the UI thread calls every member; the reader thread only feeds the bytes.
class AlsaMidiInput : public MidiInput {
public:
    explicit AlsaMidiInput(Editor* editor);
    AlsaMidiInput(const AlsaMidiInput&) = delete;
    AlsaMidiInput& operator=(const AlsaMidiInput&) = delete;
    // Closes the input and the sequencer (joins the reader thread).
    ~AlsaMidiInput() override;

    // Lists the readable ports anew; device numbers refer to that list.
    int getDevicesCount() override;
    Orv::U8String getDeviceName(int device) override;
    // Subscribes to the device of the last listing (listing first when there is none). An open input is
    // closed first. Failures are logged; the input then stays closed.
    bool open(int device) override;
    void close() override;
    bool isOpened() override { return m_opened; }

private:
    struct State;

    bool openSequencer();
    void listDevices();

    std::unique_ptr<State> m_state;
    bool m_opened = false;
};

} // namespace Qvk
