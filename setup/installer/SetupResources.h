#pragma once

#include <cstddef>

namespace Setup {

// Bytes compiled into the installer.
struct CResourceBytes {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
};

// The installer's embedded resources: the application archive (ZIP with files.list), the licence text
// (UTF-8, CR LF), the logo (PNG, 471 x 168) and the close icon (PNG, 11 x 11).
struct CSetupResources {
    CResourceBytes appZip;
    CResourceBytes eula;
    CResourceBytes logo;
    CResourceBytes closeIcon;
};

// The resources built into this program (generated from setup/resources).
CSetupResources EmbeddedSetupResources();

} // namespace Setup
