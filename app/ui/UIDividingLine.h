#pragma once

#include "orvcore/math/SColorF.h"
#include "orvgui/widget/SBox.h"

namespace Qvk {

// A separator between groups of controls: a filled line exactly one device pixel thick, two on dense
// screens (display scale 1.5 and above) unless single pixel is asked for. It measures its thickness in
// both directions and the layout stretches it along its box; a transparent line draws nothing but keeps
// its place. Made by the class factory as "UIDividingLine". GUI thread only.
class UIDividingLine : public Orv::SBox {
    ORV_REFLECT_BODY(UIDividingLine);

public:
    class ConstructArgs;

    UIDividingLine();
    ~UIDividingLine() override;
    static ConstructArgs MakeConstructArgs();

    // Device pixels the line takes at display scale `dpi` (pixels per unit).
    static int Thickness(float dpi, bool singlePixel);

    const Orv::SColorF& getColor() const { return m_color; }

    bool isTopNeedMeasure() override;
    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onPaint(Orv::SGraphics* graphics) override;
    // The thickness in layout units, both ways.
    Orv::SVec2 onMeasure(Orv::SArray<Orv::SWidget*>& children) override;

private:
    Orv::SColorF m_color = Orv::SColorF::Transparent;
    bool m_single_pixel = false;
};

class UIDividingLine::ConstructArgs : public Orv::SBox::ConstructArgs {
public:
    Orv::SColorF color = Orv::SColorF::Transparent; // a chart reference is looked up when painted
    bool singlePixel = false;
};

} // namespace Qvk
