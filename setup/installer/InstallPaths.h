#pragma once

#include <string>
#include <string_view>

namespace Setup {

// $HOME/.local/opt/Quavertonwick: the install is per user.
std::string DefaultInstallPath();
// The target for a folder chosen in the folder picker: "/" gives "/Quavertonwick"; a folder named exactly
// "Quavertonwick" or "quavertonwick" is kept; any other gets "/Quavertonwick" appended. "" stays "".
std::string TargetForChosenFolder(std::string_view chosen);
// A typed target as the install uses it: an absolute path with "." and ".." parts resolved by name and
// repeated or trailing "/" dropped ("" for the root itself); a relative one only loses one trailing "/".
std::string NormalizeTypedPath(std::string_view typed);

} // namespace Setup
