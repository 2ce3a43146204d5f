#include "app/services/JsonValues.h"

#include "orvcore/json/SJsonValue.h"

#include <cmath>
#include <cstring>

namespace Qvk::Json {

namespace {

// A scalar written as JSON writes it: numbers and booleans bare, texts quoted (also the empty text, which
// the toolkit's values would write as null).
class TypedJsonValue : public Orv::SJsonValue {
public:
    enum class Kind { Bare, Text };

    static TypedJsonValue* Create(const char* name, Kind kind) {
        auto* node = new TypedJsonValue();
        node->setName(Orv::U8String(name));
        node->m_kind = kind;
        return node;
    }

    Orv::U8String onBeginSerialize(bool, short) const override { return quote(); }
    Orv::U8String onEndSerialize(bool, short) const override { return quote(); }
    Orv::U8String onSerialize() const override { return Escape(getString().data()); }

private:
    Orv::U8String quote() const { return Orv::U8String(m_kind == Kind::Text ? "\"" : ""); }

    Kind m_kind = Kind::Text;
};

} // namespace

Orv::SJson* number(const char* name, int64_t value) {
    return TypedJsonValue::Create(name, TypedJsonValue::Kind::Bare)->setNumber(value);
}

Orv::SJson* boolean(const char* name, bool value) {
    return TypedJsonValue::Create(name, TypedJsonValue::Kind::Bare)->setBool(value);
}

Orv::SJson* decimal(const char* name, float value) {
    // "%g" has no form for these: JSON would not read them back.
    if (!std::isfinite(value)) {
        value = 0.0f;
    }
    const Orv::U8String form = Orv::U8String::FromFloat(value, 0);
    // The toolkit's JSON reader takes no exponent in a bare number: such a value goes quoted, as a text
    // that reads back as the same number.
    const bool exponent = std::strpbrk(form.data(), "eE") != nullptr;
    return TypedJsonValue::Create(name, exponent ? TypedJsonValue::Kind::Text : TypedJsonValue::Kind::Bare)
        ->setString(form);
}

Orv::SJson* text(const char* name, const Orv::U8String& value) {
    return TypedJsonValue::Create(name, TypedJsonValue::Kind::Text)->setString(value);
}

// The value node of a key in `section`; null when either is missing or the key holds an object or array.
const Orv::SJsonValue* valueOf(const Orv::SJson* section, const char* key) {
    if (section == nullptr) {
        return nullptr;
    }
    return dynamic_cast<const Orv::SJsonValue*>(section->getKey(key));
}

void read(const Orv::SJson* section, const char* key, int32_t& member) {
    if (const Orv::SJsonValue* value = valueOf(section, key)) {
        member = static_cast<int32_t>(value->getNumber());
    }
}

void read(const Orv::SJson* section, const char* key, int8_t& member) {
    if (const Orv::SJsonValue* value = valueOf(section, key)) {
        member = static_cast<int8_t>(value->getNumber());
    }
}

void read(const Orv::SJson* section, const char* key, bool& member) {
    if (const Orv::SJsonValue* value = valueOf(section, key)) {
        member = value->getBool();
    }
}

void read(const Orv::SJson* section, const char* key, float& member) {
    if (const Orv::SJsonValue* value = valueOf(section, key)) {
        member = static_cast<float>(value->getFloat());
    }
}

void read(const Orv::SJson* section, const char* key, Orv::U8String& member) {
    if (const Orv::SJsonValue* value = valueOf(section, key)) {
        member = value->getString();
    }
}

} // namespace Qvk::Json
