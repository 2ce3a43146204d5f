#pragma once

#include <string>

namespace Qvk::Platform {

// The user's data-files folder of the XDG base directories, by the rule the setup programs share
// (Orv::Platform::UserDataHome): $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share (the
// home folder from the password database when HOME is unset). Empty when there is no home folder. UTF-8
// bytes as the file system takes them, no trailing "/".
std::string LocalDataFolder();
// Creates the folder and any missing parent (new ones readable by the user only, as XDG asks). True when a
// folder exists at the path afterwards.
bool MakeFolders(const std::string& path);
// The computer's name (gethostname); empty when it cannot be read.
std::string HostName();
// The processor's brand string from cpuid leaves 0x80000002 to 0x80000004, up to its first zero byte;
// empty where the processor has none.
std::string CpuBrand();

} // namespace Qvk::Platform
