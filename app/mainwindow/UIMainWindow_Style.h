#pragma once

#include "orvgui/style/SWindow_Style.h"

namespace Qvk {

// Style of the main window: a window style whose title bar the main window draws itself.
class UIMainWindow_Style : public Orv::SWindow_Style {
    ORV_REFLECT_BODY(UIMainWindow_Style);

public:
    UIMainWindow_Style();
    UIMainWindow_Style(const UIMainWindow_Style& other);
    UIMainWindow_Style& operator=(const UIMainWindow_Style& other);
    ~UIMainWindow_Style() override;

protected:
    Orv::SStyle* clone() const override;
    void assignment(const Orv::SStyle* other) override;
};

} // namespace Qvk
