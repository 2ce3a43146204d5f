"""Points the program's preferences at a sound device for the bench scripts: PortAudio's default output is ALSA's,
which has none on a machine without sound hardware, so the preferences name the device to open, found the way the
program lists them (PortAudio's index of the JACK device, or of the ALSA device "qvknull").

    python3 bench/sound_device.py jack|alsa-null CONFIG_JSON
"""
import ctypes, os, re, sys


def find(kind):
    """PortAudio's index of the output device of `kind`, or None."""
    class DeviceInfo(ctypes.Structure):
        _fields_ = [("structVersion", ctypes.c_int), ("name", ctypes.c_char_p), ("hostApi", ctypes.c_int),
                    ("maxInputChannels", ctypes.c_int), ("maxOutputChannels", ctypes.c_int)]

    class HostApiInfo(ctypes.Structure):
        _fields_ = [("structVersion", ctypes.c_int), ("type", ctypes.c_int)]

    pa = ctypes.CDLL("libportaudio.so.2")
    pa.Pa_GetDeviceInfo.restype = ctypes.POINTER(DeviceInfo)
    pa.Pa_GetHostApiInfo.restype = ctypes.POINTER(HostApiInfo)
    # ALSA's complaints about the cards this machine lacks go nowhere.
    saved = os.dup(2)
    os.dup2(os.open(os.devnull, os.O_WRONLY), 2)
    pa.Pa_Initialize()
    os.dup2(saved, 2)
    device = None
    for index in range(pa.Pa_GetDeviceCount()):
        info = pa.Pa_GetDeviceInfo(index).contents
        system = pa.Pa_GetHostApiInfo(info.hostApi).contents.type
        if info.maxOutputChannels > 0 and ((kind == "jack" and system == 12) or info.name == b"qvknull"):
            device = index
            break
    pa.Pa_Terminate()
    return device


def choose(kind, config):
    """Writes the device of `kind` into the preferences file `config`; ends the script when it cannot."""
    device = find(kind)
    if device is None:
        sys.exit("PortAudio lists no %s output device" % kind)
    with open(config) as f:
        text = f.read()
    text, count = re.subn(r'"device_id": -?[0-9]+', '"device_id": %d' % device, text, count=1)
    if count != 1:
        sys.exit("no device in the preferences")
    with open(config, "w") as f:
        f.write(text)


if __name__ == "__main__":
    choose(sys.argv[1], sys.argv[2])
