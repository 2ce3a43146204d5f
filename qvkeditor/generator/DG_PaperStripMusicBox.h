#pragma once

#include "qvkeditor/generator/DrawingGenerator.h"

namespace Qvk {

class GP_PaperStripMusicBox_PDFProgram;
class GS_PaperStripMusicBox_Style;

// The drawing generator of the paper-strip music box: one program, the paper-strip PDF layout, which is
// program 0 (the instrument selects it).
class DG_PaperStripMusicBox : public DrawingGenerator {
    ORV_REFLECT_BODY(DG_PaperStripMusicBox);

public:
    // Registers a new paper-strip PDF program with its current and default styles; selects none.
    DG_PaperStripMusicBox();
    ~DG_PaperStripMusicBox() override = default;

    // Program 0, the paper-strip PDF program.
    GP_PaperStripMusicBox_PDFProgram* getPaperStripProgram() const;
    // Program 0's default style, which instrument presets change; null without the program.
    GS_PaperStripMusicBox_Style* getDefaultStyle() const;
    // Makes program 0's style a copy of its default style.
    void resetStyle();
};

} // namespace Qvk
