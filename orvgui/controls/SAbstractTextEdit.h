#pragma once

#include "orvapp/richtext/STextBlock.h"
#include "orvcore/container/SArray.h"
#include "orvcore/math/SVec2.h"
#include "orvcore/string/U8String.h"
#include "orvgui/menu/SMenu.h"
#include "orvgui/widget/SBorder.h"
#include "orvgui/widget/SDelegate.h"

#include <cstdint>
#include <memory>

namespace Orv {

class SAbstractTextEdit_Style;
class SScrollBox;
class STextEditBlock;

// The common base of the editable text controls. It owns one editable text block (caret, selection,
// clipboard and the key and pointer editing rules are the block's) and makes it a widget: measures and
// places the block inside its bordered box, scrolls it by itself or through an associated scroll box,
// draws the selection, the blinking caret and tells the native window where the input method's window
// goes, routes keys, typed characters, the pointer and the wheel to the block, opens hyperlinks, offers a
// right-click context menu (copy, cut, paste, select all) and lets its owner filter inserted characters.
// GUI thread only.
class SAbstractTextEdit : public SBorder {
    ORV_REFLECT_BODY(SAbstractTextEdit);

public:
    class ConstructArgs;
    // A query parameter appended to every hyperlink that is opened.
    struct LinkParam {
        U8String m_name;
        U8String m_value;
    };
    // Asked for every character about to be inserted, typed or pasted; true lets it in.
    using FilterDelegate = SDelegate<bool(char16_t)>;

    // Seconds per caret phase, and the number of phase changes after which the caret stays on.
    static constexpr float CaretBlinkPeriod = 0.7f;
    static constexpr int32_t CaretBlinkCount = 8;
    // Layout units scrolled per wheel step.
    static constexpr float WheelStep = 50.0f;

    // Builds the context menu and the edit block.
    SAbstractTextEdit();
    // Default arguments: a default SAbstractTextEdit_Style, focusable.
    static ConstructArgs MakeConstructArgs();
    ~SAbstractTextEdit() override;

    SAbstractTextEdit_Style* getStyle() const;
    SAbstractTextEdit_Style* getState(const U8String& name);

    // An empty filter lets every character in.
    void setFilter(const FilterDelegate& filter);
    // Replaces the link parameters with a copy.
    void setHyperlinkGlobalParams(const SArray<LinkParam>& params);
    const SArray<LinkParam>& getHyperlinkGlobalParams() const { return m_link_params; }
    // Limits the link parameters to the links of one site, given as "scheme://host[:port]" (letter case
    // ignored), so that they never go to other sites; empty: every link gets them.
    void setHyperlinkParamsOrigin(const U8String& origin) { m_link_params_origin = origin; }
    const U8String& getHyperlinkParamsOrigin() const { return m_link_params_origin; }
    // The scroll box the edit scrolls instead of its own content (not owned; null: own scrolling). It must
    // outlive the edit or be cleared.
    void setRelevancyScrollBox(SScrollBox* scrollBox);
    SScrollBox* getRelevancyScrollBox() const { return m_relevancy_scroll_box; }
    // Widgets whose focus counts as the edit's own (not owned); replaces the list with a copy.
    void setAttachFocusWidgets(const SArray<SControlWidget*>& widgets);
    // Own scroll position back to (0, 0), and the relevancy scroll box's too.
    void resetScroll();
    // The style that the rich text box's fillStyle applies to the selection.
    STextBlock::TextStyle& getBrush();

    // The edit block (owned by the edit).
    STextEditBlock* getEditBlock() const { return m_text_block.get(); }
    // The context menu shown on a right click.
    SMenu& getContextMenu() { return m_menu; }
    // The edit has the focus, an attach-focus widget holds a focused descendant, or the relevancy scroll
    // box does.
    bool isEditFocused() const;
    // Phase changes since the caret blink last restarted; the caret shows while it is even.
    int32_t getCaretBlinkCount() const { return m_caret_blink_count; }
    // Whether a paint now would draw the caret.
    bool isCaretShown() const { return isEditFocused() && m_caret_blink_count % 2 == 0; }

    // The link `href` with the parameters appended as name=value: after "?" for the first when `href` has
    // no "?", after "&" for every other.
    static U8String BuildHyperlink(const U8String& href, const SArray<LinkParam>& params);
    // Whether `link` lies on `origin` ("scheme://host[:port]"): it starts with it, letter case ignored, and
    // the address's authority ends there. An empty origin takes every link.
    static bool IsLinkOnOrigin(const U8String& link, const U8String& origin);
    // Only http, https and mailto links without control characters or blanks are handed to the shell.
    static bool IsOpenableHyperlink(const U8String& link);

    SAbstractConstructArgs* newConstructArgs() override;

protected:
    // The block's bound in layout units plus the padding.
    SVec2 computeDesiredSize(STextBlock* block);
    // Where the block is drawn inside the edit: padding, alignment in the arranged size, minus the scroll.
    SVec2 getOffset();
    // The desired size of the edit block minus the arranged size (negative where the content is smaller).
    SVec2 getOverflowSize();
    // Hands the style's read-only and wrap settings and the padded inner size (in pixels) to the edit
    // block, which lays itself out again where they changed.
    void fitTextBlock(const SAbstractTextEdit_Style& style);
    SVec2 getScrollPosition() const { return m_scroll_position; }
    // Own scrolling: each axis clamped to [0, overflow], 0 where nothing overflows. Does not invalidate.
    void setScrollPosition(SVec2 position);
    // Time 0, count 0: the caret shows at once and blinks again.
    void restartCaretBlink();
    // Moves the caret to the position (clamped to the text) and collapses the selection onto it.
    void collapseCaret(uint32_t position);

    // The border's construction, then selection colour, read-only and wrap flags from the style.
    void onConstruct(SAbstractConstructArgs* args) override;
    void onPaint(SGraphics* graphics) override;
    // Follows the caret with the scroll position (own, or the scroll box's) when the last pointer move lay
    // outside the visible area or a key, a typed character or a menu entry moved it; keeps the own scroll
    // position inside the overflow.
    void onLayoutUpdated() override;
    SVec2 onMeasure(SArray<SWidget*>& children) override;
    // The control's tick, the block's, then the caret blink.
    void onTick(float seconds) override;
    // A wrapping edit is measured again once its width is known.
    bool isAfterMeasure() override;
    bool isTopNeedMeasure() override;
    void onMouseEnter() override;
    void onMouseLeave() override;
    SEventReply onMouseMove(const SPointerEvent& event) override;
    SEventReply onMouseDown(const SPointerEvent& event) override;
    SEventReply onMouseUp(const SPointerEvent& event) override;
    SEventReply onMouseWheel(const SPointerEvent& event) override;
    SEventReply onKeyDown(const SKeyboardEvent& event) override;
    SEventReply onKeyUp(const SKeyboardEvent& event) override;
    SEventReply onKeyChar(const SKeyboardEvent& event) override;
    void onFocus() override;
    void onLostFocus() override;

    // The menu's disabled flags from the block (mask character, read-only), then the menu at the pointer.
    void popupContextMenu(const SPointerEvent& event);
    // Appends the link parameters and hands the link to the application's shell, or refuses and logs it.
    void openHyperlink(const U8String& href);

    std::unique_ptr<STextEditBlock> m_text_block;

private:
    SStyle* newStyle(SStyle* source) override;

    FilterDelegate m_filter;
    SArray<SControlWidget*> m_attach_focus_widgets;
    float m_caret_blink_time = 0.0f;
    int32_t m_caret_blink_count = 0;
    SMenu m_menu;
    SScrollBox* m_relevancy_scroll_box = nullptr;
    bool m_caret_moved = false;
    bool m_pointer_outside = false;
    bool m_button_held = false;
    // A key, a typed character or a menu entry moved the caret: the view follows it wherever the pointer is.
    bool m_follow_caret = false;
    SVec2 m_scroll_position;
    SArray<LinkParam> m_link_params;
    U8String m_link_params_origin; // empty: parameters for every link
};

class SAbstractTextEdit::ConstructArgs : public SBorder::ConstructArgs {
public:
    // The main style is a default SAbstractTextEdit_Style.
    ConstructArgs();

    // Kept for the subclasses' argument layout; the text edits read their own fields instead.
    U8String m_base_text;
};

} // namespace Orv
