/*
 * Builds the type record of a reflected field from the type text of a member. GetTypeRaw first
 * looks for the exact text in a table of plain types and text pointers. Otherwise Parse cuts the
 * text into words, flags and a template argument, and the name is resolved through the class
 * factory into a Class, Enum or Array record; anything unresolved gets id None. An Array record
 * owns a deep copy of its element type, built by calling GetTypeRaw again on the template
 * argument. The name text comes from RtCopyText and is released with SMemory::Free, which the copy
 * and move members keep paired.
 */
#include "orvcore/reflect/EFieldType.h"

#include "orvcore/memory/SMemory.h"
#include "orvcore/reflect/RtListText.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/reflect/SEnumClass.h"

#include <cstring>
#include <string>
#include <vector>

namespace Orv {

namespace {

// `text` must equal the whole type text, spacing included ("char *"), for the row to match.
struct PlainType {
    const char* text;
    const char* name; // stored type name: a text pointer is named after its character type
    uint8_t id;
    bool isPtr;
    uint16_t size;
};

// The plain types and the three text pointers. Every size is the language type's own, so a value is read,
// written and copied whole ("long" is 8 bytes and wchar_t 4 here).
const PlainType kPlainTypes[] = {
    {"bool", "bool", EFieldType::Bool, false, sizeof(bool)},
    {"float", "float", EFieldType::Float, false, sizeof(float)},
    {"double", "double", EFieldType::Double, false, sizeof(double)},
    {"char16_t", "char16_t", EFieldType::Char16, false, sizeof(char16_t)},
    {"wchar_t", "wchar_t", EFieldType::WChar, false, sizeof(wchar_t)},
    {"char", "char", EFieldType::Char, false, sizeof(char)},
    {"unsigned char", "unsigned char", EFieldType::UChar, false, sizeof(unsigned char)},
    {"short", "short", EFieldType::Short, false, sizeof(int16_t)},
    {"unsigned short", "unsigned short", EFieldType::UShort, false, sizeof(uint16_t)},
    {"int", "int", EFieldType::Int, false, sizeof(int32_t)},
    {"unsigned int", "unsigned int", EFieldType::UInt, false, sizeof(uint32_t)},
    {"long", "long", EFieldType::Long, false, sizeof(long)},
    {"unsigned long", "unsigned long", EFieldType::ULong, false, sizeof(unsigned long)},
    {"long long", "long long", EFieldType::LongLong, false, sizeof(int64_t)},
    {"unsigned long long", "unsigned long long", EFieldType::ULongLong, false, sizeof(uint64_t)},
    {"char *", "char", EFieldType::Char, true, sizeof(char*)},
    {"char16_t *", "char16_t", EFieldType::Char16, true, sizeof(char16_t*)},
    {"wchar_t *", "wchar_t", EFieldType::WChar, true, sizeof(wchar_t*)},
};

// Output of Parse: the flags and kind, the bare name (with "<>" appended for a template), and the
// raw text between the outermost angle brackets.
struct ParsedType {
    STypeIDClassInfo info;
    std::string className;
    std::string innerText;
};

ParsedType Parse(const char* typeText) {
    ParsedType result;
    if (typeText == nullptr) {
        return result;
    }
    // Starts with one empty word so the first character has somewhere to go. Spaces and '*' open
    // new words, so "char*" and "char *" both set the pointer flag; the empty words this leaves
    // are skipped below.
    std::vector<std::string> words(1);
    bool isTemplate = false;
    int depth = 0;
    for (const char* c = typeText; *c != '\0'; ++c) {
        // Inside angle brackets every character, nested brackets included, goes to innerText; only
        // the outermost closing '>' is left out. For example, "SArray<SArray<int>>" gives
        // innerText "SArray<int>".
        if (depth > 0) {
            if (*c == '<') {
                ++depth;
            } else if (*c == '>' && --depth == 0) {
                continue;
            }
            result.innerText.push_back(*c);
            continue;
        }
        if (*c == '<') {
            isTemplate = true;
            depth = 1;
        } else if (*c == ' ') {
            words.emplace_back();
        } else if (*c == '*') {
            words.emplace_back("*");
            words.emplace_back();
        } else {
            words.back().push_back(*c);
        }
    }

    STypeIDClassInfo& info = result.info;
    std::vector<std::string> kept;
    // Keywords only set flags, and "signed" is dropped, so "signed char" and "char" give the same
    // name. For example, "const class Orv::SFoo *" gives ClassKind, isConst, isPointer and the
    // kept word "Orv::SFoo".
    for (const std::string& word : words) {
        if (word.empty() || word == "signed") {
            continue;
        }
        if (word == "class" || word == "struct") {
            info.kind = STypeIDClassInfo::ClassKind;
        } else if (word == "enum") {
            info.kind = STypeIDClassInfo::EnumKind;
        } else if (word == "unsigned") {
            info.isUnsigned = 1;
        } else if (word == "const") {
            info.isConst = 1;
        } else if (word == "*") {
            info.isPointer = 1;
        } else {
            kept.push_back(word);
        }
    }
    if (isTemplate) {
        info.kind = STypeIDClassInfo::TemplateKind;
    }
    // Only the first kept word is the name, and everything up to its last ':' is dropped, so
    // "Orv::SFoo" becomes "SFoo".
    if (!kept.empty()) {
        std::string name = kept.front();
        const size_t colon = name.rfind(':');
        if (colon != std::string::npos) {
            name.erase(0, colon + 1);
        }
        if (isTemplate) {
            name += "<>";
        }
        result.className = std::move(name);
    }
    // A registered record decides the kind over the keywords, including a TemplateKind set above.
    // An enum written as "class X" therefore still comes out as EnumKind.
    SClass* record = nullptr;
    if (!result.className.empty() && SClassFactory::IsClassExist(result.className.c_str(), &record)) {
        info.kind =
            dynamic_cast<SEnumClass*>(record) != nullptr ? STypeIDClassInfo::EnumKind : STypeIDClassInfo::ClassKind;
    }
    return result;
}

// Cuts the text at 255 bytes so that it and its terminator fit a 256-byte buffer; a null buffer
// discards the text.
void CopyOut(char* buffer, const std::string& text) {
    if (buffer == nullptr) {
        return;
    }
    const size_t length = text.size() < 255 ? text.size() : 255;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

} // namespace

EFieldType::EFieldType() : m_typeName(RtCopyText("")) {}

EFieldType::EFieldType(unsigned char typeId, const char* typeName, bool isPtr, unsigned short size)
    : m_size(size), m_typeId(typeId), m_typeName(RtCopyText(typeName)), m_isPtr(isPtr) {}

EFieldType::EFieldType(const EFieldType& inner, unsigned char typeId, const char* typeName, bool isPtr,
                       unsigned short size)
    : m_size(size), m_typeId(typeId), m_typeName(RtCopyText(typeName)), m_inner(std::make_unique<EFieldType>(inner)),
      m_isPtr(isPtr) {}

EFieldType::EFieldType(const EFieldType& other)
    : m_size(other.m_size), m_typeId(other.m_typeId), m_typeName(RtCopyText(other.m_typeName)),
      m_inner(other.m_inner != nullptr ? std::make_unique<EFieldType>(*other.m_inner) : nullptr),
      m_isPtr(other.m_isPtr) {}

// Takes the name pointer and nulls it in `other`, so only one destructor frees it. The moved-from
// object keeps its id and size but has no name.
EFieldType::EFieldType(EFieldType&& other) noexcept
    : m_size(other.m_size), m_typeId(other.m_typeId), m_typeName(other.m_typeName), m_inner(std::move(other.m_inner)),
      m_isPtr(other.m_isPtr) {
    other.m_typeName = nullptr;
}

EFieldType& EFieldType::operator=(const EFieldType& other) {
    if (this != &other) {
        EFieldType copy(other);
        *this = std::move(copy);
    }
    return *this;
}

EFieldType& EFieldType::operator=(EFieldType&& other) noexcept {
    if (this != &other) {
        // Frees the old name before taking the new one; assigning m_inner destroys the old element
        // type.
        SMemory::Free(m_typeName);
        m_size = other.m_size;
        m_typeId = other.m_typeId;
        m_typeName = other.m_typeName;
        m_inner = std::move(other.m_inner);
        m_isPtr = other.m_isPtr;
        other.m_typeName = nullptr;
    }
    return *this;
}

EFieldType::~EFieldType() {
    SMemory::Free(m_typeName);
}

EFieldType EFieldType::inside_type() const {
    return m_inner != nullptr ? EFieldType(*m_inner) : EFieldType();
}

// For SArray<SArray<int>>, depth 1 gives the SArray<int> record and depth 2 the int record. Depth
// 3 gives the empty type, because int has no element type.
EFieldType EFieldType::apply_depth(unsigned char depth) const {
    EFieldType type(*this);
    for (unsigned char step = 0; step < depth; ++step) {
        type = type.inside_type();
        if (type.m_typeId == None) {
            return EFieldType();
        }
    }
    return type;
}

STypeIDClassInfo EFieldType::ParseTypeID(char* className, char* innerText, const char* typeText) {
    const ParsedType parsed = Parse(typeText);
    CopyOut(className, parsed.className);
    CopyOut(innerText, parsed.innerText);
    return parsed.info;
}

// The exact table match comes first, so plain types and the three text pointers never reach Parse
// or the factory.
EFieldType EFieldType::GetTypeRaw(const char* typeText) {
    if (typeText == nullptr) {
        return EFieldType();
    }
    for (const PlainType& plain : kPlainTypes) {
        if (std::strcmp(plain.text, typeText) == 0) {
            return EFieldType(plain.id, plain.name, plain.isPtr, plain.size);
        }
    }
    const ParsedType parsed = Parse(typeText);
    if (parsed.info.kind == STypeIDClassInfo::TemplateKind) {
        // SArray is the only template resolved here. Its record has size 0 and gets its element
        // record from a recursive GetTypeRaw on the inner text; any other template gets id None
        // with the full text as its name.
        if (parsed.className == "SArray<>") {
            return EFieldType(GetTypeRaw(parsed.innerText.c_str()), Array, "SArray<>", parsed.info.isPointer != 0, 0);
        }
        return EFieldType(None, typeText, false, 0);
    }
    SClass* record = nullptr;
    // The size comes from the registered record. An unknown name gets id None, size 0 and the full
    // text as its name.
    if (!parsed.className.empty() && SClassFactory::IsClassExist(parsed.className.c_str(), &record)) {
        const uint8_t id = parsed.info.kind == STypeIDClassInfo::EnumKind ? Enum : Class;
        return EFieldType(id, parsed.className.c_str(), parsed.info.isPointer != 0, record->getSize());
    }
    return EFieldType(None, typeText, false, 0);
}

} // namespace Orv
