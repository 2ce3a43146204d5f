#pragma once

#include "orvcore/math/SColorF.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/StyleEnums.h"

#include <cstdint>

namespace Orv {

// Style of the editable text controls: wrapping, read-only, caret and selection colours, text alignment
// inside the box and whether a right click opens the context menu. A text edit has no border, the I-beam
// cursor and clips its content to its bounds unless a style says otherwise.
class SAbstractTextEdit_Style : public SBorder_Style {
    ORV_REFLECT_BODY(SAbstractTextEdit_Style);

public:
    SAbstractTextEdit_Style();
    // Copies every member, the owner widget and the property marks included.
    SAbstractTextEdit_Style(const SAbstractTextEdit_Style& other);
    SAbstractTextEdit_Style& operator=(const SAbstractTextEdit_Style& other);
    ~SAbstractTextEdit_Style() override;

    // Per property: the fluent setter (marks the property with `modified`, stores, returns the style),
    // the plain setter (pins the property, ends its transition, stores, invalidates the owner) and the getter.
    // The colour setters repaint only; the others lay the owner out again too.
    SAbstractTextEdit_Style& AutoWarp(bool value, bool modified);
    void setAutoWarp(bool value);
    bool getAutoWarp() const { return m_AutoWarp; }
    SAbstractTextEdit_Style& ReadOnly(bool value, bool modified);
    void setReadOnly(bool value);
    bool getReadOnly() const { return m_ReadOnly; }
    SAbstractTextEdit_Style& CaretColor(SColorF value, bool modified);
    void setCaretColor(SColorF value);
    SColorF getCaretColor() const { return m_CaretColor; }
    // Set in code only: no style-sheet property names it.
    SAbstractTextEdit_Style& SelectedColor(SColorF value, bool modified);
    void setSelectedColor(SColorF value);
    SColorF getSelectedColor() const { return m_SelectedColor; }
    SAbstractTextEdit_Style& TextHAlign(ETextHAlign value, bool modified);
    void setTextHAlign(ETextHAlign value);
    ETextHAlign getTextHAlign() const { return m_TextHAlign; }
    SAbstractTextEdit_Style& TextVAlign(ETextVAlign value, bool modified);
    void setTextVAlign(ETextVAlign value);
    ETextVAlign getTextVAlign() const { return m_TextVAlign; }
    // Set in code only: no style-sheet property names it.
    SAbstractTextEdit_Style& AllowMenu(bool value, bool modified);
    void setAllowMenu(bool value);
    bool getAllowMenu() const { return m_AllowMenu; }

protected:
    SStyle* clone() const override;
    void assignment(const SStyle* other) override;

    bool m_AutoWarp;
    bool m_ReadOnly;
    SColorF m_CaretColor;
    SColorF m_SelectedColor;
    ETextHAlign m_TextHAlign;
    ETextVAlign m_TextVAlign;
    bool m_AllowMenu;
};

} // namespace Orv
