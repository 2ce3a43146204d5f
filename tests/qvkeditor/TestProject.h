#pragma once

// Stand-ins for what the editor and the instrument presets make, for the engine's tests.

#include "qvkeditor/instrument/FixedInstrument.h"
#include "qvkeditor/instrument/SoundRange.h"
#include "qvkeditor/project/Project.h"

#include <cstdint>

namespace QvkTesting {

// Only the editor makes projects; tests reach the constructor through a subclass.
class TestProject : public Qvk::Project {
public:
    TestProject() = default;
    ~TestProject() = default;
};

// A fixed instrument with a chosen range (one byte per key, 0 for a key it lacks) and transposition.
class TestFixedInstrument : public Qvk::FixedInstrument {
public:
    TestFixedInstrument(const int8_t* range, short transpose) {
        Range(Qvk::SoundRange(range));
        Transpose(transpose);
    }
};

} // namespace QvkTesting
