/*
 * Keeps one transition record per property in a map keyed by the property text and moves the
 * records forward frame by frame. Begin creates a record or retargets a running one by resetting
 * its time scale and span. Tick uses up each record's delay, then advances its progress and scaled
 * time and calls WriteValue at the progress EasedProgress derives. WriteValue blends the live
 * field between the from and to addresses by its reflected type. Numbers are blended here from
 * their raw bytes, class fields go to the property handler, and enumerations switch at a
 * threshold. A finished record is reported to the end handler, then erased, and the tick resumes
 * by key so the handler may change the map.
 */
#include "orvgui/widget/STransitionRuntime.h"

#include "orvcore/reflect/EFieldType.h"
#include "orvcore/reflect/SField.h"
#include "orvgui/stylesheet/SEasing.h"
#include "orvgui/stylesheet/SStylePropertyHandler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Orv {

namespace {

using Record = STransitionRuntime::Record;

// Applies the access depth to the field's reflected type; a place with no field yields a
// default-constructed type.
EFieldType TypeAt(const SAccessResult& place) {
    return place.field != nullptr ? place.field->type().apply_depth(static_cast<unsigned char>(place.depth))
                                  : EFieldType();
}

// Only these ids are sign-extended; Char16, WChar and the unsigned ids are read zero-extended.
bool IsSigned(unsigned char id) {
    return id == EFieldType::Char || id == EFieldType::Short || id == EFieldType::Int || id == EFieldType::Long ||
           id == EFieldType::LongLong;
}

// memcpy avoids any alignment or aliasing requirement on the address. Example: the byte 0xFF reads
// as -1 when signed and as 255 when unsigned.
int64_t ReadInteger(const void* address, unsigned size, bool isSigned) {
    switch (size) {
    case 1: {
        uint8_t v;
        std::memcpy(&v, address, 1);
        return isSigned ? static_cast<int8_t>(v) : v;
    }
    case 2: {
        uint16_t v;
        std::memcpy(&v, address, 2);
        return isSigned ? static_cast<int16_t>(v) : v;
    }
    case 4: {
        uint32_t v;
        std::memcpy(&v, address, 4);
        return isSigned ? static_cast<int32_t>(v) : static_cast<int64_t>(v);
    }
    // An 8-byte value is taken as its bit pattern, whatever the sign; WriteValue passes only the
    // sizes 1, 2, 4 and 8.
    default: {
        int64_t v;
        std::memcpy(&v, address, 8);
        return v;
    }
    }
}

// Keeps only the low `size` bytes of the two's-complement bits, so a value outside the type's
// range wraps.
void WriteInteger(void* address, unsigned size, int64_t value) {
    const uint64_t bits = static_cast<uint64_t>(value);
    switch (size) {
    case 1: {
        const auto v = static_cast<uint8_t>(bits);
        std::memcpy(address, &v, 1);
        return;
    }
    case 2: {
        const auto v = static_cast<uint16_t>(bits);
        std::memcpy(address, &v, 2);
        return;
    }
    case 4: {
        const auto v = static_cast<uint32_t>(bits);
        std::memcpy(address, &v, 4);
        return;
    }
    default:
        std::memcpy(address, &bits, 8);
        return;
    }
}

// Enumerations and bools cannot be blended; Tick copies their target value when the record
// finishes.
bool IsDiscrete(const EFieldType& type) {
    return type == EFieldType::Enum || type == EFieldType::Bool;
}

// Copies a discrete value (enumeration or bool) whole.
void CopyDiscrete(const Record& record, const EFieldType& type, void* source) {
    // Copies the type's size, or one byte when the type reports zero; memmove allows a source that
    // overlaps the live value.
    if (source != nullptr && record.m_CurrentPlace.address != nullptr) {
        std::memmove(record.m_CurrentPlace.address, source, type.size() > 0 ? type.size() : 1);
    }
}

// Gives the seconds reported to the end handler: the run time, capped by span times scale.
// Example: a reversed record with duration 0.5 and progress 0.2 has scale 2.5 and span 0.2, so the
// cap is 0.5 s. Infinity times a zero span is NaN, and the run time is then used as it is.
float Elapsed(const Record& record) {
    const float scaled = record.m_TimeScale * record.m_Span;
    return std::isnan(scaled) ? record.m_RunTime : std::min(scaled, record.m_RunTime);
}

} // namespace

void STransitionRuntime::Begin(Records& records, const U8String& fromState, const U8String& toState,
                               const U8String& property, const U8String& fieldName, SStylePropertyHandler* handler,
                               const SAccessResult& live, const SAccessResult& from, const SAccessResult& to,
                               float duration, float delay, EEasingFunction timing, float threshold) {
    // A property has at most one record at a time.
    const auto found = records.find(property.data());
    if (found == records.end()) {
        Record record;
        record.m_FromState = fromState;
        record.m_ToState = toState;
        record.m_Property = property;
        record.m_FieldName = fieldName;
        record.m_TimingFunction = timing;
        record.m_Handler = handler;
        record.m_CurrentPlace = live;
        record.m_FromPlace = from;
        record.m_ToPlace = to;
        record.m_DiscreteThreshold = threshold;
        record.m_DelayLeft = delay;
        record.m_Duration = duration;
        // With scale 1 and a span equal to the duration, scaled time tracks real seconds until it
        // passes the duration.
        record.m_TimeScale = 1.0f;
        record.m_Span = duration;
        records.emplace(property.data(), record);
        return;
    }
    Record& record = found->second;
    // Here the from and to places, the handler and the progress are left as they were; only the
    // live place, the states and the timing are replaced.
    if (toState != record.m_FromState && toState != record.m_ToState) {
        // Restart towards a third state.
        record.m_ScaledTime = 0.0f;
        record.m_RunTime = 0.0f;
        record.m_TimeScale = 1.0f;
        record.m_FromState = fromState;
        record.m_ToState = toState;
        record.m_Property = property;
        record.m_FieldName = fieldName;
        record.m_Span = duration;
        record.m_Duration = duration;
        record.m_CurrentPlace = live;
        record.m_DelayLeft = delay;
        record.m_DiscreteThreshold = threshold;
        record.m_TimingFunction = timing;
        return;
    }
    if (record.m_ToState == fromState && record.m_FromState == toState) {
        // Back the way it came, over the part it has gone. Without progress the time scale is not finite;
        // the tick then finishes the record at once.
        record.m_Reversing = true;
        // Example: a record that reached progress 0.1 and is sent back with a duration of 0.4 gets
        // span 0.1 and scale 4, so walking back takes the full 0.4 s. At progress 0 the division
        // gives infinity.
        record.m_TimeScale = duration / record.m_Progress;
        record.m_Span = record.m_Progress;
    } else {
        // On along its first direction, over what is left of it.
        record.m_Reversing = false;
        // Example: an original duration of 1, progress 0.3 and a new duration of 0.5 give scale 2
        // and span 0.7, so the remaining 0.7 takes 1.4 s of real time.
        record.m_TimeScale = record.m_Duration / duration;
        record.m_Span = record.m_Duration - record.m_Progress;
    }
    // Every retarget restarts the curve at scaled time 0, clears the run time and applies the
    // delay again.
    record.m_ScaledTime = 0.0f;
    record.m_RunTime = 0.0f;
    record.m_DelayLeft = delay;
    record.m_DiscreteThreshold = threshold;
    record.m_TimingFunction = timing;
}

float STransitionRuntime::EasedProgress(const Record& record) {
    // The negated comparison also treats a NaN scale as finished.
    if (!(record.m_TimeScale > 0.0f)) {
        return 1.0f;
    }
    float r = record.m_ScaledTime / record.m_Span;
    if (r < 0.0f) {
        r = 0.0f;
    } else if (!(r <= 1.0f)) {
        r = 1.0f; // beyond the end, or not a number (a zero span)
    }
    return SEasing::Ease(record.m_TimingFunction, r);
}

void STransitionRuntime::WriteValue(const Record& record, float t) {
    void* const live = record.m_CurrentPlace.address;
    void* const from = record.m_FromPlace.address;
    void* const to = record.m_ToPlace.address;
    if (live == nullptr || from == nullptr || to == nullptr) {
        return;
    }
    const EFieldType type = TypeAt(record.m_CurrentPlace);
    const unsigned char id = type.type_id();
    switch (id) {
    case EFieldType::Class:
        if (record.m_Handler != nullptr) {
            record.m_Handler->interpolate(live, from, to, type.is_ptr(), t);
        }
        return;
    case EFieldType::Enum:
        // A threshold of exactly 1 keeps the old value even where the eased t passes 1. Otherwise
        // the old value holds up to the threshold and the new one after it. Example: threshold 0.5
        // and t 0.6 write the target.
        if (record.m_DiscreteThreshold == 1.0f || t <= record.m_DiscreteThreshold) {
            CopyDiscrete(record, type, from);
        } else {
            CopyDiscrete(record, type, to);
        }
        return;
    case EFieldType::Bool:
        // A bool holds its old value through the curve; Tick copies the target when the record
        // finishes.
        CopyDiscrete(record, type, from);
        return;
    case EFieldType::Float: {
        float a, b;
        std::memcpy(&a, from, sizeof a);
        std::memcpy(&b, to, sizeof b);
        // A t outside 0..1 extrapolates past the endpoints.
        const float v = a + (b - a) * t;
        std::memcpy(live, &v, sizeof v);
        return;
    }
    case EFieldType::Double: {
        double a, b;
        std::memcpy(&a, from, sizeof a);
        std::memcpy(&b, to, sizeof b);
        const double v = a + (b - a) * static_cast<double>(t);
        std::memcpy(live, &v, sizeof v);
        return;
    }
    case EFieldType::Char16:
    case EFieldType::WChar:
    case EFieldType::Char:
    case EFieldType::UChar:
    case EFieldType::Short:
    case EFieldType::UShort:
    case EFieldType::Int:
    case EFieldType::UInt:
    case EFieldType::Long:
    case EFieldType::ULong:
    case EFieldType::LongLong:
    case EFieldType::ULongLong: {
        const unsigned size = type.size();
        // A field of any other size is left untouched.
        if (size != 1 && size != 2 && size != 4 && size != 8) {
            return;
        }
        const bool isSigned = IsSigned(id);
        const int64_t a = ReadInteger(from, size, isSigned);
        const int64_t b = ReadInteger(to, size, isSigned);
        // The difference is signed whatever the type; the blend truncates towards zero.
        const int64_t difference = static_cast<int64_t>(static_cast<uint64_t>(b) - static_cast<uint64_t>(a));
        int64_t value;
        // 8-byte values blend in double and smaller ones in float. Example: a = 10, b = 20 and t =
        // 0.55 give 15.5, which is stored as 15.
        if (size == 8) {
            value = a + static_cast<int64_t>(static_cast<double>(difference) * static_cast<double>(t));
        } else {
            value = static_cast<int64_t>(static_cast<float>(a) + static_cast<float>(difference) * t);
        }
        WriteInteger(live, size, value);
        return;
    }
    default:
        return;
    }
}

// Visits records by iterator. After a record finishes, iteration resumes from the saved key,
// because onEnd may have invalidated the iterators.
void STransitionRuntime::Tick(Records& records, float seconds, const EndHandler& onEnd) {
    auto it = records.begin();
    while (it != records.end()) {
        Record& record = it->second;
        bool finish = false;
        if (!std::isfinite(record.m_TimeScale)) {
            // Reversed before it made any progress: it is back where it started.
            WriteValue(record, 1.0f);
            finish = true;
        } else if (record.m_ScaledTime > record.m_Span || record.m_ScaledTime < 0.0f) {
            finish = true;
        }
        if (!finish) {
            // The delay is used up first. The tick that takes it below zero already advances by
            // the whole `seconds`, not just the part past the delay.
            record.m_DelayLeft -= seconds;
            if (record.m_DelayLeft < 0.0f) {
                // Real seconds divided by the scale give curve units, and a negative step is
                // clamped to zero. Progress falls while reversing and never goes below 0, while
                // scaled time always grows toward the span.
                const float step = std::max(seconds / record.m_TimeScale, 0.0f);
                record.m_Progress += record.m_Reversing ? -step : step;
                record.m_Progress = std::max(record.m_Progress, 0.0f);
                record.m_ScaledTime += step;
                record.m_RunTime += seconds;
                WriteValue(record, EasedProgress(record));
            }
            ++it;
            continue;
        }
        // Discrete fields jump to the target; continuous ones keep the last value written.
        const EFieldType type = TypeAt(record.m_CurrentPlace);
        if (IsDiscrete(type)) {
            CopyDiscrete(record, type, record.m_ToPlace.address);
        }
        // The key and the property are copied because onEnd may erase this record together with
        // its strings.
        const std::string key = it->first;
        const U8String property = record.m_Property;
        const float elapsed = Elapsed(record);
        if (onEnd) {
            onEnd(property, elapsed);
        }
        // The receiver may have erased it (or others) already.
        const auto again = records.find(key);
        if (again != records.end()) {
            records.erase(again);
        }
        // upper_bound of the saved key continues after the finished entry even when onEnd inserted
        // or erased records.
        it = records.upper_bound(key);
    }
}

} // namespace Orv
