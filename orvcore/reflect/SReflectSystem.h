#pragma once

namespace Orv {

// Start-up of the reflection system. Both run on the main thread after the libraries are loaded.
class SReflectSystem {
public:
    SReflectSystem() = delete;

    // Initialises every registered record not yet initialised, in name order: registers its fields and,
    // unless deferDefaultObjects, builds its default object first. Safe to call again (e.g. after another
    // library was loaded).
    static void Init(bool deferDefaultObjects = false);
    // Builds the default objects still missing, in name order.
    static void InitDefaultValueObjects();
};

} // namespace Orv
