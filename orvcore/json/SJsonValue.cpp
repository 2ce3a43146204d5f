/*
 * Holds a JSON scalar as text. Each setter formats its value into m_value and each getter parses
 * it back with U8String's conversions, so a number keeps only the precision of its text.
 * onBeginSerialize and onEndSerialize both take their mark from quoteMark, so an opening quote
 * always has a matching closing one.
 */
#include "orvcore/json/SJsonValue.h"

namespace Orv {

SJsonValue* SJsonValue::Create(const U8String& name) {
    auto* node = new SJsonValue();
    node->setName(name);
    return node;
}

bool SJsonValue::getBool() const {
    return m_value.toBool();
}

int64_t SJsonValue::getNumber() const {
    return m_value.toInt64();
}

uint64_t SJsonValue::getUNumber() const {
    return m_value.toUInt64();
}

double SJsonValue::getFloat() const {
    // Parsed at float precision and then widened, so getFloat and getDouble can return different
    // values for the same text.
    return static_cast<double>(m_value.toFloat());
}

double SJsonValue::getDouble() const {
    return m_value.toDouble();
}

SJsonValue* SJsonValue::setString(const U8String& text) {
    m_value = text;
    return this;
}

SJsonValue* SJsonValue::setBool(bool b) {
    m_value = U8String(b ? "true" : "false");
    return this;
}

SJsonValue* SJsonValue::setNumber(int64_t value) {
    m_value = U8String::FromInt64(value);
    return this;
}

SJsonValue* SJsonValue::setUNumber(uint64_t value) {
    m_value = U8String::FromUInt64(value);
    return this;
}

SJsonValue* SJsonValue::setFloat(float value) {
    m_value = U8String::FromFloat(value, 0);
    return this;
}

SJsonValue* SJsonValue::setDouble(double value) {
    m_value = U8String::FromDouble(value, 0);
    return this;
}

// One mark serves as both begin and end.
static U8String quoteMark(const U8String& value, SJsonValue::Type type) {
    // Empty text is written as bare null, so it gets no quotes; quoting it would turn null into a
    // string.
    if (type != SJsonValue::Quoted || value.empty()) {
        return U8String();
    }
    return U8String("\"");
}

U8String SJsonValue::onBeginSerialize(bool, short) const {
    return quoteMark(m_value, m_type);
}

U8String SJsonValue::onEndSerialize(bool, short) const {
    return quoteMark(m_value, m_type);
}

U8String SJsonValue::onSerialize() const {
    if (m_value.empty()) {
        return U8String("null");
    }
    return Escape(m_value.data());
}

} // namespace Orv
