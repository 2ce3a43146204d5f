#pragma once

#include "orvgui/style/SBox_Style.h"
#include "orvgui/style/StyleEnums.h"

#include <cstdint>

namespace Orv {

// Style of control widgets: adds the pointer shape.
class SControlWidget_Style : public SBox_Style {
    ORV_REFLECT_BODY(SControlWidget_Style);

public:
    SControlWidget_Style();
    // Copies every member, the owner widget and the property marks included.
    SControlWidget_Style(const SControlWidget_Style& other);
    SControlWidget_Style& operator=(const SControlWidget_Style& other);
    ~SControlWidget_Style() override;

    // Per property: the fluent setter (marks the property with `modified`, stores, returns the style),
    // the plain setter (pins the property, ends its transition, stores, invalidates the owner) and the getter.
    SControlWidget_Style& Cursor(EWidgetCursor value, bool modified);
    void setCursor(EWidgetCursor value);
    EWidgetCursor getCursor() const { return m_Cursor; }

protected:
    SStyle* clone() const override;
    void assignment(const SStyle* other) override;

private:
    // Tells the owner control at once; defined with the control (widget/SControlWidget.cpp).
    void Cursor_SetFunc(EWidgetCursor value);

protected:
    EWidgetCursor m_Cursor;
};

} // namespace Orv
