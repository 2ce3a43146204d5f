/*
 * Answers questions about the user and the machine. It returns the XDG data folder by way of
 * Orv::Platform and creates chains of folders. It also reads the host name and, on x86, the
 * processor's brand string via cpuid.
 */
#include "app/platform/PlatformUser.h"

#include "orvcore/platform/UserFolders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace Qvk::Platform {

std::string LocalDataFolder() {
    return Orv::Platform::UserDataHome();
}

bool MakeFolders(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode);
    }
    // The search starts at 1 to skip the leading "/". For "/a/b" it creates "/a", then "/a/b", and
    // passes over EEXIST for folders already there.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = slash == std::string::npos ? path : path.substr(0, slash);
        if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    // This last stat decides the result, since EEXIST can also come from a file in the way.
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string HostName() {
    char name[256] = {};
    // Passing one byte less than the buffer keeps the zeroed last byte as a terminator even when
    // the name is cut.
    if (::gethostname(name, sizeof(name) - 1) != 0) {
        return std::string();
    }
    return name;
}

std::string CpuBrand() {
#if defined(__x86_64__) || defined(__i386__)
    unsigned int registers[12] = {};
    // The highest extended leaf is checked before any of leaves 0x80000002 to 0x80000004 is read.
    if (static_cast<unsigned int>(__get_cpuid_max(0x80000000u, nullptr)) < 0x80000004u) {
        return std::string();
    }
    for (unsigned int leaf = 0; leaf < 3; ++leaf) {
        __get_cpuid(0x80000002u + leaf, &registers[leaf * 4], &registers[leaf * 4 + 1], &registers[leaf * 4 + 2],
                    &registers[leaf * 4 + 3]);
    }
    char brand[49] = {};
    // Three leaves of four registers give 48 bytes, copied in EAX, EBX, ECX, EDX order; the zeroed
    // 49th byte ends the string.
    std::memcpy(brand, registers, 48);
    return brand;
#else
    return std::string();
#endif
}

} // namespace Qvk::Platform
