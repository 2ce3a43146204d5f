#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Setup {

// The string members of a JSON text's top-level object (other members are checked and skipped). Empty when
// the text is not one well-formed JSON object.
std::optional<std::map<std::string, std::string>> ReadTopLevelStrings(std::string_view json);

} // namespace Setup
