#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace Orv {

template <typename T> class SArray;

namespace RtDetail {

// Qualified name of T as the compiler spells it ("Orv::SColor", "Qvk::EDG_LineStyle").
template <typename T> std::string_view PrettyName() {
    const std::string_view text = __PRETTY_FUNCTION__;
    const size_t marker = text.find("T = ");
    if (marker == std::string_view::npos) {
        return text;
    }
    const size_t start = marker + 4;
    size_t end = text.find(';', start); // gcc appends "; <alias> = ..." for aliases in the signature
    if (end == std::string_view::npos) {
        end = text.rfind(']');
    }
    if (end == std::string_view::npos || end < start) {
        end = text.size();
    }
    return text.substr(start, end - start);
}

template <typename T> struct IsSArray : std::false_type {};
template <typename E> struct IsSArray<SArray<E>> : std::true_type { using Element = E; };

} // namespace RtDetail

// Readable text of a member's type, in the form the field-type rules read: plain types by their language
// names ("unsigned short"), with every signed or unsigned integer of 8 bytes named "long long" / "unsigned
// long long" (fixed-width types map by size); classes and enums as "class " / "enum " and the qualified
// name; arrays as "class Orv::SArray<element text>"; a pointer as a trailing " *".
template <typename T> std::string RtTypeText() {
    using namespace RtDetail;
    if constexpr (std::is_pointer_v<T>) {
        return RtTypeText<std::remove_pointer_t<T>>() + " *";
    } else if constexpr (std::is_const_v<T> || std::is_volatile_v<T>) {
        return RtTypeText<std::remove_cv_t<T>>() + " const";
    } else if constexpr (std::is_same_v<T, bool>) {
        return "bool";
    } else if constexpr (std::is_same_v<T, float>) {
        return "float";
    } else if constexpr (std::is_same_v<T, double>) {
        return "double";
    } else if constexpr (std::is_same_v<T, char16_t>) {
        return "char16_t";
    } else if constexpr (std::is_same_v<T, wchar_t>) {
        return "wchar_t";
    } else if constexpr (std::is_same_v<T, char>) {
        return "char";
    } else if constexpr (std::is_same_v<T, unsigned char>) {
        return "unsigned char";
    } else if constexpr (std::is_same_v<T, signed char>) {
        return "signed char";
    } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, char8_t> && !std::is_same_v<T, char32_t>) {
        constexpr bool isSigned = std::is_signed_v<T>;
        if constexpr (sizeof(T) == 2) {
            return isSigned ? "short" : "unsigned short";
        } else if constexpr (sizeof(T) == 4) {
            return isSigned ? "int" : "unsigned int";
        } else if constexpr (sizeof(T) == 8) {
            return isSigned ? "long long" : "unsigned long long";
        } else {
            return std::string(PrettyName<T>());
        }
    } else if constexpr (IsSArray<T>::value) {
        return "class Orv::SArray<" + RtTypeText<typename IsSArray<T>::Element>() + ">";
    } else if constexpr (std::is_enum_v<T>) {
        return "enum " + std::string(PrettyName<T>());
    } else if constexpr (std::is_class_v<T> || std::is_union_v<T>) {
        return "class " + std::string(PrettyName<T>());
    } else {
        return std::string(PrettyName<T>());
    }
}

} // namespace Orv
