#pragma once

#include <string>

namespace Orv::Platform {

// The folder that holds the running program (UTF-8, no trailing "/"), where the default font files are
// looked for; "." when it cannot be found.
std::string DefaultFontFolder();

// The file of fontconfig's best match for a pattern such as "sans-serif:lang=zh-cn"; "" when fontconfig
// finds nothing or the match has no file.
std::string MatchSystemFont(const char* pattern);

} // namespace Orv::Platform
