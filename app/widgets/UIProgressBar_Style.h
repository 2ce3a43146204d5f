#pragma once

#include "orvcore/geometry/SRectCornerF.h"
#include "orvcore/math/SColorF.h"
#include "orvgui/style/SBox_Style.h"

namespace Qvk {

// Style of the progress bar: the corner radius of both bars and their colours. The colours may be colour
// chart references, resolved when painted; by default they are the chart's "ProgressBar.BackgroundColor"
// and "ProgressBar.ForegroundColor". Owners set the members directly.
class UIProgressBar_Style : public Orv::SBox_Style {
    ORV_REFLECT_BODY(UIProgressBar_Style);

public:
    UIProgressBar_Style();
    UIProgressBar_Style(const UIProgressBar_Style& other);
    UIProgressBar_Style& operator=(const UIProgressBar_Style& other);
    ~UIProgressBar_Style() override;

    Orv::SRectCornerF m_CornerRadius = Orv::SRectCornerF(0.0f);
    Orv::SColorF m_BackgroundColor;
    Orv::SColorF m_ForegroundColor;

protected:
    Orv::SStyle* clone() const override;
    // The box-style part from any box style; the radius and colours only from a progress-bar style.
    void assignment(const Orv::SStyle* other) override;
};

} // namespace Qvk
