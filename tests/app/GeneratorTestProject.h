#pragma once

// An editor served to the windows as the program's editor, whose open project's instrument has a drawing
// generator with one PDF program of fixed pages: each page a size and a function that adds its shapes. For
// the strip preview and generator panel tests.

#include "app/services/AppHost.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/generator/DrawingGenerator.h"
#include "qvkeditor/generator/Generator_PDFProgram.h"
#include "qvkeditor/instrument/FreeInstrument.h"
#include "qvkeditor/project/Project.h"

#include <functional>
#include <memory>
#include <vector>

namespace AppTest {

class PagesProgram : public Qvk::Generator_PDFProgram {
public:
    using Page = Qvk::Generator_PDFProgram::Page;
    struct PagePlan {
        Orv::SVec2 size;
        std::function<void(Page&)> fill;
    };

    explicit PagesProgram(Qvk::DrawingGenerator* generator) : Generator_PDFProgram(generator) {}

    std::vector<PagePlan> plans;
    int runs = 0;

protected:
    void onGenerator() override {
        ++runs;
        for (const PagePlan& plan : plans) {
            Page* page = newPage(plan.size);
            if (plan.fill) {
                plan.fill(*page);
            }
        }
    }
};

class PagesGenerator : public Qvk::DrawingGenerator {
public:
    PagesGenerator() {
        program = new PagesProgram(this);
        registerGeneratorProgram(program);
        setProgram(0);
    }

    PagesProgram* program = nullptr; // owned by the generator
};

class PagesInstrument : public Qvk::FreeInstrument {
public:
    PagesInstrument() {
        generator = new PagesGenerator();
        SetupDrawingGenerator(generator);
    }

    PagesGenerator* generator = nullptr; // owned by the instrument
};

class GeneratorEditor {
public:
    GeneratorEditor() : editor(std::make_unique<Qvk::Editor>()) {
        instrument = new PagesInstrument();
        project = editor->newProject(instrument);
        engineHost.setEditor(editor.get());
    }
    ~GeneratorEditor() { engineHost.setEditor(nullptr); }
    GeneratorEditor(const GeneratorEditor&) = delete;
    GeneratorEditor& operator=(const GeneratorEditor&) = delete;

    PagesProgram& program() const { return *instrument->generator->program; }
    // Replaces the pages and lays them out.
    void setPages(std::vector<PagesProgram::PagePlan> plans) {
        program().plans = std::move(plans);
        program().generator();
    }

    Qvk::AppHost engineHost; // serves the editor below to the windows
    std::unique_ptr<Qvk::Editor> editor;
    PagesInstrument* instrument = nullptr; // owned by the project
    Qvk::Project* project = nullptr;
};

} // namespace AppTest
