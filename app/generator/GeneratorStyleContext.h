#pragma once

namespace Qvk {

class GeneratorProgram;
class GeneratorStyle;
class Project;

// What the style presets work on: the open project, its generator's current program and that program's
// style. `valid` only when all three are there.
struct GeneratorStyleContext {
    Project* project = nullptr;
    GeneratorProgram* program = nullptr;
    GeneratorStyle* style = nullptr;
    bool valid = false;

    static GeneratorStyleContext Current();
    // Class names of the project's instrument and of the style (valid contexts only).
    const char* instrumentClass() const;
    const char* styleClass() const;
};

} // namespace Qvk
