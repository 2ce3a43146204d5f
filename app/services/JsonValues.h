#pragma once

#include "orvcore/string/U8String.h"

#include <cstdint>

namespace Orv {
class SJson;
class SJsonValue;
} // namespace Orv

namespace Qvk::Json {

// Scalars written as JSON writes them: numbers and booleans bare, texts quoted (also the empty text, which
// the toolkit's values would write as null). New heap nodes for SJson's operator[].
Orv::SJson* number(const char* name, int64_t value);
Orv::SJson* boolean(const char* name, bool value);
// Non-finite values are written as 0; a value whose shortest form needs an exponent goes quoted, because
// the toolkit's reader takes no exponent in a bare number.
Orv::SJson* decimal(const char* name, float value);
Orv::SJson* text(const char* name, const Orv::U8String& value);

// The value node of a key in `section`; null when either is missing or the key holds an object or array.
const Orv::SJsonValue* valueOf(const Orv::SJson* section, const char* key);

// Reads a key's value into `member` when the key holds a scalar; otherwise `member` keeps its value.
// Numbers are read as 64-bit integers and keep their low bits.
void read(const Orv::SJson* section, const char* key, int32_t& member);
void read(const Orv::SJson* section, const char* key, int8_t& member);
void read(const Orv::SJson* section, const char* key, bool& member);
void read(const Orv::SJson* section, const char* key, float& member);
void read(const Orv::SJson* section, const char* key, Orv::U8String& member);

} // namespace Qvk::Json
