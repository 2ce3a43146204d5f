#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Setup {

// The string members of a JSON text's top-level object (other members are checked and skipped). Empty when
// the text is not one well-formed JSON object.
std::optional<std::map<std::string, std::string>> ReadTopLevelStrings(std::string_view json);

// The string members and the members that are arrays of strings only of a JSON text's top-level object.
struct CJsonTopLevel {
    std::map<std::string, std::string> strings;
    std::map<std::string, std::vector<std::string>> stringArrays;
};
std::optional<CJsonTopLevel> ReadTopLevel(std::string_view json);

} // namespace Setup
