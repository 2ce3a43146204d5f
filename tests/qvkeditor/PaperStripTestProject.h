/*
 * Builds a project with one channel (id 0) and one track on a paper-strip instrument. It reaches
 * that instrument's generator, PDF program and current style through casts of its drawing
 * generator. generate() reorders the project and then lays out the pages. The helpers filter a
 * page's shapes by type and predicate, and compare floats within a tolerance.
 */
#pragma once

// A paper-strip project for the layout and PDF tests, with helpers that pick shapes out of the pages.

#include "orvcore/reflect/SReflectSystem.h"
#include "qvkeditor/generator/DG_PaperStripMusicBox.h"
#include "qvkeditor/generator/GP_PaperStripMusicBox_PDFProgram.h"
#include "qvkeditor/generator/GS_PaperStripMusicBox_Style.h"
#include "qvkeditor/generator/GeneratorGraph.h"
#include "qvkeditor/instrument/Instrument_PaperStripMusicBox.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "tests/qvkeditor/TestProject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace Qvk::StripTest {

using Page = Generator_PDFProgram::Page;
using Line = GeneratorGraph::Shape_Line;
using Text = GeneratorGraph::Shape_Text;
using Ellipse = GeneratorGraph::Shape_Ellipse;
using Image = GeneratorGraph::Shape_Image;
using Rect = GeneratorGraph::Shape_Rect;

using QvkTesting::TestProject;

// A project on a paper-strip instrument (takes ownership) with channel 0 and one track on it.
class StripProject {
public:
    // Init is repeated here, so a StripProject works even in a suite without an initialising
    // fixture.
    explicit StripProject(Instrument_PaperStripMusicBox* instrument) {
        Orv::SReflectSystem::Init(false);
        project.setInstrument(instrument);
        channel = new Channel();
        project.addChannel(channel, 0);
        track = addTrack(0);
    }

    Track* addTrack(uint32_t channelId) {
        auto* added = new Track();
        added->setChannelID(channelId);
        project.addTrack(added);
        return added;
    }

    // Notes go to the default track unless `into` is given; the default length is 0.
    Track::NoteEvent* addNote(uint32_t key, int tick, uint32_t length = 0, Track* into = nullptr) {
        auto* note = new Track::NoteEvent(key, tick, length);
        (into != nullptr ? into : track)->addEvent(note);
        return note;
    }

    // The cast yields null for an instrument whose generator is not DG_PaperStripMusicBox.
    // program() and style() use the result unchecked, so they need a paper-strip instrument.
    DG_PaperStripMusicBox* generator() const {
        return dynamic_cast<DG_PaperStripMusicBox*>(project.getInstrument()->getDrawingGenerator());
    }
    GP_PaperStripMusicBox_PDFProgram* program() const { return generator()->getPaperStripProgram(); }
    // Returns the current style by reference, so changes last until the next generate() or save().
    GS_PaperStripMusicBox_Style& style() const {
        return *dynamic_cast<GS_PaperStripMusicBox_Style*>(program()->getStyle());
    }

    // Re-orders the project (issue flags, end tick) and lays the strip out.
    const Orv::SArray<Page*>& generate() {
        // Reorders first, so the layout sees the current end tick.
        project.reorder();
        program()->generator();
        return program()->getPages();
    }

    TestProject project;
    Channel* channel = nullptr;
    Track* track = nullptr;
};

// An absolute tolerance, so 1e-3 mm means the same thing at any coordinate.
inline bool Near(float a, float b, float tolerance = 1e-3f) {
    return std::fabs(a - b) <= tolerance;
}

inline bool Near(const Orv::SVec2& a, float x, float y, float tolerance = 1e-3f) {
    return Near(a.x, x, tolerance) && Near(a.y, y, tolerance);
}

// Matches shapes by dynamic_cast to T; an empty `match` accepts every shape of that type. The
// returned pointers belong to the page.
template <typename T>
std::vector<const T*> ShapesOf(const Page* page, const std::function<bool(const T&)>& match = nullptr) {
    std::vector<const T*> found;
    for (const GeneratorGraph::Shape* shape : page->getShapes()) {
        if (const auto* typed = dynamic_cast<const T*>(shape); typed != nullptr && (!match || match(*typed))) {
            found.push_back(typed);
        }
    }
    return found;
}

inline std::vector<const Text*> TextsEqual(const Page* page, const std::string& text) {
    return ShapesOf<Text>(page, [&](const Text& t) { return std::string(t.text.data()) == text; });
}

// Only filled ellipses count as holes; outlined ellipses are left out.
inline std::vector<const Ellipse*> Holes(const Page* page) {
    return ShapesOf<Ellipse>(page, [](const Ellipse& e) { return e.filled; });
}

// Cut lines are recognised by an exact dash of 1.5 and gap of 1.0; a line with any other pattern
// does not count.
inline bool IsCutLine(const Line& line) {
    return line.dashLength == 1.5f && line.gapLength == 1.0f;
}

} // namespace Qvk::StripTest
