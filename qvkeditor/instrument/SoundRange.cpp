/*
 * Stores one signed byte per MIDI key and converts it to and from lists of packed key/value
 * entries, raw 128-byte arrays and the comma text form. Only setValue tells the owning
 * instrument's project it was modified; construction, copying, assignment and fromString leave the
 * flag alone.
 */
#include "qvkeditor/instrument/SoundRange.h"

#include "orvcore/math/SStringifyUtil.h"
#include "qvkeditor/instrument/FixedInstrument.h"
#include "qvkeditor/project/Project.h"

#include <algorithm>
#include <cstring>

namespace Qvk {

namespace {

// The key of a range item, or -1 when the text holds no number: an empty item (as in "60,,62") must not
// put key 0 into the range.
int KeyOf(const Orv::U8String& text) {
    // Skips leading blanks and one sign, so "-5" still reaches toInt32 and the callers' 0 to 127
    // test rejects the negative key.
    const char* p = text.data();
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    if (*p == '+' || *p == '-') {
        ++p;
    }
    return *p >= '0' && *p <= '9' ? text.toInt32() : -1;
}

} // namespace

ORV_REFLECT_VALUE_CLASS(SoundRange, Orv::SDynamicValueObject);
ORV_REFLECT_FIELDS(SoundRange) {}

SoundRange::SoundRange() {
    // Setting every byte to 1 gives each of the 128 keys one layer.
    std::memset(m_keys, 1, sizeof(m_keys));
}

SoundRange::SoundRange(const int8_t* keys) {
    std::memcpy(m_keys, keys, sizeof(m_keys));
}

SoundRange::SoundRange(const Orv::SArray<IDV>& keys) : SoundRange() {
    setValue(keys);
}

SoundRange::SoundRange(const SoundRange& other) : Orv::SDynamicValueObject(other) {
    std::memcpy(m_keys, other.m_keys, sizeof(m_keys));
}

// Neither the owner nor the project's modified flag is touched.
SoundRange& SoundRange::operator=(const SoundRange& other) {
    std::memcpy(m_keys, other.m_keys, sizeof(m_keys));
    return *this;
}

void SoundRange::markOwnerModified() {
    if (m_owner != nullptr && m_owner->getProject() != nullptr) {
        m_owner->getProject()->markModified();
    }
}

void SoundRange::setValue(const Orv::SArray<IDV>& keys) {
    std::memset(m_keys, 0, sizeof(m_keys));
    for (const IDV& entry : keys) {
        const int key = entry.key();
        // key() is signed, so low bytes 0x80 to 0xFF read as negative and are skipped along with
        // key 0: 0x0140 stores 1 for key 64, while 0x0180 stores nothing.
        if (key > 0) {
            m_keys[key] = entry.value();
        }
    }
    markOwnerModified();
}

void SoundRange::setValue(const int8_t* keys) {
    markOwnerModified();
    std::memcpy(m_keys, keys, sizeof(m_keys));
}

bool SoundRange::operator==(const SoundRange& other) const {
    // Compares keys only; the owners may differ.
    return std::memcmp(m_keys, other.m_keys, sizeof(m_keys)) == 0;
}

Orv::U8String SoundRange::toString() const {
    Orv::SArray<Orv::SStringifyUtil::Value> values;
    for (int key = 0; key < 128; ++key) {
        const int value = m_keys[key];
        if (value == 0) {
            continue;
        }
        Orv::U8String text = Orv::U8String::FromInt32(key);
        // A value of 1 writes the bare key; negative values, possible through the raw-array paths,
        // are also written bare, so key 60 holding -1 comes out as "60".
        if (value > 1) {
            text += Orv::U8String(":") + Orv::U8String::FromInt32(value);
        }
        values.append(Orv::SStringifyUtil::Value(text));
    }
    return Orv::SStringifyUtil::ComboValue2D(values);
}

bool SoundRange::fromString(const Orv::U8String& text) {
    std::memset(m_keys, 0, sizeof(m_keys));
    Orv::SArray<Orv::SStringifyUtil::Value> values;
    if (!Orv::SStringifyUtil::ParseValue2D(text, values, nullptr)) {
        std::memset(m_keys, 0, sizeof(m_keys));
        return false;
    }
    for (const Orv::SStringifyUtil::Value& value : values) {
        if (value.strings.empty()) {
            continue;
        }
        const Orv::U8String& item = value.strings[0];
        Orv::U8String keyText;
        Orv::U8String layersText;
        if (item.cut(Orv::U8String(":"), &keyText, &layersText)) {
            const int key = KeyOf(keyText);
            if (key >= 0 && key < 128) {
                // Layers are clamped: "60:0" stores 1 and "60:40" stores 16.
                m_keys[key] = static_cast<int8_t>(std::clamp(layersText.toInt32(), 1, 16));
            }
        } else {
            const int key = KeyOf(item);
            if (key >= 0 && key < 128) {
                m_keys[key] = 1;
            }
        }
    }
    return true;
}

} // namespace Qvk
