/*
 * Provides live MIDI input on Linux through the ALSA sequencer. The sequencer client, with one
 * writable port and a wake pipe, is opened once and lazily, by the first listing or open. Listing
 * collects the readable, subscribable ports of other clients, and open connects one of them to our
 * port and starts a reader thread. That thread polls the sequencer and the pipe, decodes each
 * channel or system event back into MIDI bytes, and passes them to MidiInput::receiveBytes. close
 * wakes the thread through the pipe, joins it, drains the pipe and disconnects; the State
 * destructor later closes the client and the pipe.
 */
#include "qvkeditor/platform/AlsaMidiInput.h"

#include "orvcore/log/SConsole.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Qvk {

namespace {

// Device node of the ALSA sequencer, checked for access only before the library opens it.
const char* const SequencerDevice = "/dev/snd/seq";

using Orv::LogError;

// A listed input port: its sequencer address, used to connect, and its display name.
struct Device {
    snd_seq_addr_t address{};
    Orv::U8String name;
};

// The name the user sees: the port's own name when it already says whose it is, else "client - port".
Orv::U8String DeviceName(const char* client, const char* port) {
    const std::string clientName = client != nullptr ? client : "";
    const std::string portName = port != nullptr ? port : "";
    // rfind(clientName, 0) == 0 tests whether the port name starts with the client name. Client
    // "Synth" with port "Synth In" gives "Synth In", and with port "Port 1" gives "Synth - Port
    // 1". An empty client name gives the port name alone.
    if (clientName.empty() || portName.rfind(clientName, 0) == 0) {
        return Orv::U8String(portName.c_str());
    }
    return Orv::U8String((clientName + " - " + portName).c_str());
}

// True for the sequencer events that carry a MIDI channel or system message (not the sequencer's own
// announcements, nor system exclusive, which the keys never need).
bool IsShortMessage(snd_seq_event_type_t type) {
    switch (type) {
    case SND_SEQ_EVENT_NOTEON:
    case SND_SEQ_EVENT_NOTEOFF:
    case SND_SEQ_EVENT_KEYPRESS:
    case SND_SEQ_EVENT_CONTROLLER:
    case SND_SEQ_EVENT_PGMCHANGE:
    case SND_SEQ_EVENT_CHANPRESS:
    case SND_SEQ_EVENT_PITCHBEND:
    case SND_SEQ_EVENT_CONTROL14:
    case SND_SEQ_EVENT_NONREGPARAM:
    case SND_SEQ_EVENT_REGPARAM:
    case SND_SEQ_EVENT_SONGPOS:
    case SND_SEQ_EVENT_SONGSEL:
    case SND_SEQ_EVENT_QFRAME:
    case SND_SEQ_EVENT_TUNE_REQUEST:
        return true;
    default:
        return false;
    }
}

} // namespace

// Owned through m_state. The reader thread uses seq and wake[0] directly, so these must outlive
// it.
struct AlsaMidiInput::State {
    snd_seq_t* seq = nullptr;
    int port = -1;
    // Set on the first attempt, so a failed open is neither retried nor logged again.
    bool triedOpen = false;
    std::vector<Device> devices;
    // Whether devices has been filled at least once; open lists devices only when it has not.
    bool listed = false;
    // Address connected by open and disconnected by close.
    snd_seq_addr_t source{};
    int wake[2] = {-1, -1}; // close() writes a byte to wake[1] to end the reader thread
    std::thread reader;

    // Runs after ~AlsaMidiInput has called close, so the reader thread no longer uses the client
    // or the pipe.
    ~State() {
        if (seq != nullptr) {
            snd_seq_close(seq);
        }
        for (const int fd : wake) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
};

namespace {

// The reader thread: waits on the sequencer and the wake pipe, decodes every event back into MIDI bytes
// and feeds them to the input's byte translation.
void ReadEvents(snd_seq_t* seq, int wakeFd, MidiInput* input) {
    snd_midi_event_t* decoder = nullptr;
    // Uses a 16-byte buffer, enough for the short messages that IsShortMessage keeps.
    if (snd_midi_event_new(16, &decoder) < 0) {
        LogError("MIDI input: cannot create the ALSA event decoder; no MIDI input");
        return;
    }
    // Whole messages each time: the translation keeps its own running status.
    snd_midi_event_no_status(decoder, 1);

    const int seqFds = snd_seq_poll_descriptors_count(seq, POLLIN);
    // The wake pipe goes first, followed by the sequencer's descriptors. The array is trimmed to
    // the count actually filled.
    std::vector<pollfd> fds(static_cast<size_t>(seqFds > 0 ? seqFds : 0) + 1);
    fds[0] = {wakeFd, POLLIN, 0};
    const int filled = snd_seq_poll_descriptors(seq, fds.data() + 1, static_cast<unsigned int>(fds.size() - 1), POLLIN);
    fds.resize(static_cast<size_t>(filled > 0 ? filled : 0) + 1);

    for (;;) {
        // Blocks without a timeout until the pipe or the sequencer is readable.
        if (poll(fds.data(), static_cast<nfds_t>(fds.size()), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            LogError(Orv::U8String::Format("MIDI input: poll failed (%s); MIDI input stops", strerror(errno)));
            break;
        }
        // Any event on the pipe, whether close's byte or an error, ends the thread before more
        // events are read.
        if (fds[0].revents != 0) {
            break;
        }
        // Drains every queued event. The client is non-blocking, so an empty queue returns -EAGAIN
        // and ends the drain.
        for (;;) {
            snd_seq_event_t* event = nullptr;
            const int result = snd_seq_event_input(seq, &event);
            if (result == -EAGAIN || result == -EINTR) {
                break;
            }
            if (result == -ENOSPC) {
                // The kernel's input pool overflowed: messages were lost (keys may stay held).
                LogError("MIDI input: ALSA sequencer input overrun, events lost");
                // Reading continues after an overrun; the events still queued are kept.
                continue;
            }
            if (result < 0 || event == nullptr) {
                break;
            }
            // Other events, such as the sequencer's port announcements, are skipped.
            if (!IsShortMessage(static_cast<snd_seq_event_type_t>(event->type))) {
                continue;
            }
            unsigned char bytes[16];
            const long size = snd_midi_event_decode(decoder, bytes, sizeof bytes, event);
            // Events the decoder cannot turn into bytes give a size of 0 or less and are dropped.
            if (size > 0) {
                input->receiveBytes(bytes, static_cast<size_t>(size));
            }
        }
    }
    snd_midi_event_free(decoder);
}

} // namespace

AlsaMidiInput::AlsaMidiInput(Editor* editor) : MidiInput(editor), m_state(std::make_unique<State>()) {}

AlsaMidiInput::~AlsaMidiInput() {
    close();
}

bool AlsaMidiInput::openSequencer() {
    State& state = *m_state;
    // Opened once and kept until the State is destroyed; later calls reuse it.
    if (state.seq != nullptr) {
        return true;
    }
    if (state.triedOpen) {
        return false;
    }
    state.triedOpen = true;
    // Checked first: the library would print its own lines to stderr for a missing device.
    if (access(SequencerDevice, R_OK | W_OK) != 0) {
        Orv::SConsole::Get()->log(
            Orv::U8String::Format("MIDI input: no ALSA sequencer (%s: %s); running without MIDI input", SequencerDevice,
                                  strerror(errno)),
            Orv::ELogType::Warning);
        return false;
    }
    snd_seq_t* seq = nullptr;
    // Non-blocking mode lets the reader's drain loop stop on an empty queue.
    int result = snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
    if (result < 0) {
        Orv::SConsole::Get()->log(
            Orv::U8String::Format("MIDI input: cannot open the ALSA sequencer (%s); running without MIDI input",
                                  snd_strerror(result)),
            Orv::ELogType::Warning);
        return false;
    }
    snd_seq_set_client_name(seq, "Quavertonwick");
    // A port that others can write to and subscribe to. Its number is the result and is kept in
    // state.port.
    result =
        snd_seq_create_simple_port(seq, "Quavertonwick MIDI In", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                   SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (result < 0) {
        LogError(
            Orv::U8String::Format("MIDI input: cannot create the ALSA sequencer port (%s); running without MIDI input",
                                  snd_strerror(result)));
        snd_seq_close(seq);
        return false;
    }
    // Non-blocking, so close's drain read stops once the pipe is empty. Close-on-exec keeps both
    // ends out of child processes.
    if (pipe2(state.wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        LogError(Orv::U8String::Format("MIDI input: pipe failed (%s); running without MIDI input", strerror(errno)));
        // Left at -1 so the State destructor closes nothing.
        state.wake[0] = state.wake[1] = -1;
        snd_seq_close(seq);
        return false;
    }
    state.seq = seq;
    state.port = result;
    return true;
}

void AlsaMidiInput::listDevices() {
    State& state = *m_state;
    // Rebuilt on every call, so an index from an earlier listing may now name another port.
    state.devices.clear();
    state.listed = true;
    if (!openSequencer()) {
        return;
    }
    const int self = snd_seq_client_id(state.seq);
    snd_seq_client_info_t* client = nullptr;
    snd_seq_port_info_t* port = nullptr;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    snd_seq_client_info_set_client(client, -1);
    // Starting at client -1 walks every client; the port query walks each client's ports from -1
    // in the same way.
    while (snd_seq_query_next_client(state.seq, client) >= 0) {
        const int clientId = snd_seq_client_info_get_client(client);
        // The input's own client and the system client are not offered.
        if (clientId == self || clientId == SND_SEQ_CLIENT_SYSTEM) {
            continue;
        }
        snd_seq_port_info_set_client(port, clientId);
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(state.seq, port) >= 0) {
            const unsigned int caps = snd_seq_port_info_get_capability(port);
            const unsigned int readable = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
            // Only ports that can be read, accept subscriptions and are not marked no-export count
            // as inputs.
            if ((caps & readable) != readable || (caps & SND_SEQ_PORT_CAP_NO_EXPORT) != 0) {
                continue;
            }
            Device device;
            device.address = *snd_seq_port_info_get_addr(port);
            device.name = DeviceName(snd_seq_client_info_get_name(client), snd_seq_port_info_get_name(port));
            state.devices.push_back(device);
        }
    }
}

int AlsaMidiInput::getDevicesCount() {
    // Lists again on each call, so a device plugged in since the last call shows up.
    listDevices();
    return static_cast<int>(m_state->devices.size());
}

Orv::U8String AlsaMidiInput::getDeviceName(int device) {
    // Reads the last listing; an out-of-range index gives an empty name.
    if (device < 0 || static_cast<size_t>(device) >= m_state->devices.size()) {
        return Orv::U8String();
    }
    return m_state->devices[static_cast<size_t>(device)].name;
}

bool AlsaMidiInput::open(int device) {
    // Any earlier connection and reader thread are ended first.
    close();
    State& state = *m_state;
    // Device indices refer to the last listing, which is made here only when none exists yet.
    if (!state.listed) {
        listDevices();
    }
    if (state.seq == nullptr) {
        return false;
    }
    if (device < 0 || static_cast<size_t>(device) >= state.devices.size()) {
        LogError(Orv::U8String::Format("MIDI input: no MIDI input device %d", device));
        return false;
    }
    const Device& chosen = state.devices[static_cast<size_t>(device)];
    // Subscribes this client's port to the chosen port so the device's events reach the sequencer
    // queue read by the thread.
    const int result = snd_seq_connect_from(state.seq, state.port, chosen.address.client, chosen.address.port);
    if (result < 0) {
        LogError(Orv::U8String::Format("MIDI input: cannot connect to \"%s\" (%d:%d): %s", chosen.name.data(),
                                       chosen.address.client, chosen.address.port, snd_strerror(result)));
        return false;
    }
    state.source = chosen.address;
    // Leftovers of an earlier connection must not complete a message of this one.
    snd_seq_drop_input(state.seq);
    // The byte translation starts without a partial message.
    resetByteStream();
    try {
        // The thread receives the raw client and the pipe's read end, both kept alive by State
        // until its destructor.
        state.reader = std::thread(ReadEvents, state.seq, state.wake[0], static_cast<MidiInput*>(this));
    } catch (const std::system_error& error) {
        LogError(Orv::U8String::Format("MIDI input: cannot start the reader thread (%s)", error.what()));
        // Undoes the connection, so a failed open leaves nothing subscribed.
        snd_seq_disconnect_from(state.seq, state.port, state.source.client, state.source.port);
        return false;
    }
    m_opened = true;
    return true;
}

void AlsaMidiInput::close() {
    // Does nothing unless open succeeded, so repeated calls return at once.
    if (!m_opened) {
        return;
    }
    State& state = *m_state;
    const char stop = 1;
    // Retries only on interruption. A full pipe already holds a byte, which wakes the thread just
    // as well.
    while (write(state.wake[1], &stop, 1) < 0 && errno == EINTR) {
    }
    if (state.reader.joinable()) {
        // Waits for the thread to leave its loop before the pipe is drained and the connection
        // dropped.
        state.reader.join();
    }
    char drained[16];
    // Drained so the next reader thread does not see the old wake byte and end at once.
    while (read(state.wake[0], drained, sizeof drained) > 0) {
    }
    // The device may be gone already (unplugged): nothing to undo then.
    snd_seq_disconnect_from(state.seq, state.port, state.source.client, state.source.port);
    m_opened = false;
}

// The platform's live MIDI input: on Linux, the ALSA sequencer.
MidiInput* MidiInput::Create(Editor* editor) {
    // Returns null instead of throwing when allocation fails.
    return new (std::nothrow) AlsaMidiInput(editor);
}

} // namespace Qvk
