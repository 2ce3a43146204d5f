/*
 * Wraps an editable rich-text block in a bordered, focusable widget and routes input and layout
 * through it. The constructor wires the block's callbacks back into the widget: an edit
 * invalidates layout and paint and restarts the caret blink, and a caret move sets m_caret_moved.
 * onLayoutUpdated consumes that flag to scroll the caret into view, either by the widget's own
 * offset or through an associated scroll box. Pointer, wheel and key handlers forward to the block
 * in block coordinates, which are the event position minus getOffset(). Hyperlink clicks pass
 * through the origin and scheme checks before reaching the shell.
 */
#include "orvgui/controls/SAbstractTextEdit.h"

#include "orvapp/application/SApplication.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvapp/graphics/SPen.h"
#include "orvapp/richtext/STextEditBlock.h"
#include "orvapp/window/SAppWindow.h"
#include "orvcore/log/SConsole.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/SAbstractWindow.h"
#include "orvgui/controls/SScrollBox.h"
#include "orvgui/style/SAbstractTextEdit_Style.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SKeyboardEvent.h"
#include "orvgui/widget/SPointerEvent.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace Orv {

// Registers the class with the reflection system under SBorder; the field list is empty.
ORV_REFLECT_CLASS(SAbstractTextEdit, SBorder);
ORV_REFLECT_FIELDS(SAbstractTextEdit) {}

namespace {

// The edit block with the two things a text edit reaches into: its brush by reference, and a caret
// collapse that moves the selection anchor along.
class EditBlock : public STextEditBlock {
public:
    // Hands out the protected brush by reference, so changes made through
    // SAbstractTextEdit::getBrush act on the block itself.
    TextStyle& brush() { return m_brush; }
    // Clamps the position to lastPosition(); for example, 50 on a 10-character text puts the caret
    // at the end. The anchor is set to the same place, so no selection survives, and the block is
    // laid out again and invalidated so the widget repaints.
    void collapseAt(uint32_t position) {
        m_caret = std::min(position, lastPosition());
        m_anchor = m_caret;
        setSelectedRange(m_caret, m_caret);
        relayout();
        invalidate();
    }
};

// The wheel handler of another control, which the protected access rules hide from the text edit.
struct WheelHandler : SControlWidget {
    // The member pointer is taken through this derived type, which access rules allow. Because
    // onMouseWheel is virtual, calling it on the given control runs that control's own override.
    static SEventReply Call(SControlWidget* control, const SPointerEvent& event) {
        return (control->*(&WheelHandler::onMouseWheel))(event);
    }
};

// The widget's absolute rectangle (left, top, right, bottom) in window units.
SRectF AbsoluteRect(const SWidget* widget) {
    const SVec2 position = widget->getGeometry().getAbsolutePosition();
    const SVec2 size = widget->getGeometry().getSize();
    return SRectF(position.x, position.y, position.x + size.x, position.y + size.y);
}

// Expects `prefix` to be lower case, because only the text's bytes are lowered. Returns false as
// soon as the text ends before the prefix does.
bool StartsWithNoCase(const U8String& text, const char* prefix) {
    const char* data = text.data();
    for (size_t i = 0; prefix[i] != '\0'; ++i) {
        if (data[i] == '\0' || std::tolower(static_cast<unsigned char>(data[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

// Focusable so that the edit can receive keys and typed characters.
SAbstractTextEdit::ConstructArgs::ConstructArgs() {
    style = SStyleAdaper(new SAbstractTextEdit_Style());
    focusable = true;
}

// m_text_block is created as an EditBlock here; getBrush and collapseCaret rely on that in their
// static_cast.
SAbstractTextEdit::SAbstractTextEdit() : m_text_block(std::make_unique<EditBlock>()) {
    // An entry moves the caret as a key would: the view follows it.
    const auto action = [this](void (STextEditBlock::*operation)()) {
        return SMenuElement::ClickCallback([this, operation](SMenuElement*) {
            m_follow_caret = true;
            (m_text_block.get()->*operation)();
        });
    };
    m_menu.Append(SMenu::Button(U8String("复制"))
                      .ID(U8String("copy"))
                      .Description(U8String("Ctrl+C"))
                      .Bind_Click(action(&STextEditBlock::copy)));
    m_menu.Append(SMenu::Button(U8String("剪切"))
                      .ID(U8String("cut"))
                      .Description(U8String("Ctrl+X"))
                      .Bind_Click(action(&STextEditBlock::cut)));
    m_menu.Append(SMenu::Button(U8String("粘贴"))
                      .ID(U8String("paste"))
                      .Description(U8String("Ctrl+V"))
                      .Bind_Click(action(&STextEditBlock::paste)));
    m_menu.Append(SMenu::DividingLine());
    m_menu.Append(SMenu::Button(U8String("全选"))
                      .ID(U8String("select-all"))
                      .Description(U8String("Ctrl+A"))
                      .Bind_Click(action(&STextEditBlock::selectAll)));

    // Any edit of the block relayouts and repaints the widget and shows the caret at once.
    m_text_block->setInvalidateCallback([this]() {
        invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
        restartCaretBlink();
    });
    // Only marks the move; the scrolling itself waits for onLayoutUpdated, when the caret's
    // laid-out place is known.
    m_text_block->setCaretPositionChangeCallback([this]() {
        m_caret_moved = true;
        invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
    });
    // An unset filter admits every character; otherwise the owner's delegate decides.
    m_text_block->setFilter([this](char16_t character) { return m_filter.isEmpty() || m_filter(character); });
}

SAbstractTextEdit::ConstructArgs SAbstractTextEdit::MakeConstructArgs() {
    ConstructArgs args;
    // Fills the arguments as newConstructArgs does, so both paths start from the same defaults.
    args.construct();
    return args;
}

SAbstractTextEdit::~SAbstractTextEdit() = default;

SAbstractTextEdit_Style* SAbstractTextEdit::getStyle() const {
    return dynamic_cast<SAbstractTextEdit_Style*>(getStyleRaw());
}

SAbstractTextEdit_Style* SAbstractTextEdit::getState(const U8String& name) {
    return dynamic_cast<SAbstractTextEdit_Style*>(getStateRaw(name));
}

// A source of another style class trips the assert; otherwise the own style is made from the
// source, or from defaults when the source is null.
SStyle* SAbstractTextEdit::newStyle(SStyle* source) {
    assert((source == nullptr || dynamic_cast<const SAbstractTextEdit_Style*>(source) != nullptr) &&
           "the source style is of the widget's style class");
    return makeOwnStyle<SAbstractTextEdit_Style>(source);
}

SAbstractConstructArgs* SAbstractTextEdit::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void SAbstractTextEdit::setFilter(const FilterDelegate& filter) {
    m_filter = filter;
}

void SAbstractTextEdit::setHyperlinkGlobalParams(const SArray<LinkParam>& params) {
    m_link_params = params;
}

void SAbstractTextEdit::setRelevancyScrollBox(SScrollBox* scrollBox) {
    m_relevancy_scroll_box = scrollBox;
}

void SAbstractTextEdit::setAttachFocusWidgets(const SArray<SControlWidget*>& widgets) {
    m_attach_focus_widgets = widgets;
}

// Does not invalidate; the caller repaints if needed.
void SAbstractTextEdit::resetScroll() {
    m_scroll_position = SVec2(0.0f, 0.0f);
    if (m_relevancy_scroll_box != nullptr) {
        m_relevancy_scroll_box->setScrollPosition(SVec2(0.0f, 0.0f), false);
    }
}

STextBlock::TextStyle& SAbstractTextEdit::getBrush() {
    return static_cast<EditBlock*>(m_text_block.get())->brush();
}

void SAbstractTextEdit::collapseCaret(uint32_t position) {
    static_cast<EditBlock*>(m_text_block.get())->collapseAt(position);
}

// Checked in order: own focus, then each attach-focus widget (null entries skipped), then the
// scroll box. Any one of them keeps the caret drawn and blinking.
bool SAbstractTextEdit::isEditFocused() const {
    if (hasFocused()) {
        return true;
    }
    for (SControlWidget* widget : m_attach_focus_widgets) {
        if (widget != nullptr && widget->hasFocusedDescendants()) {
            return true;
        }
    }
    return m_relevancy_scroll_box != nullptr && m_relevancy_scroll_box->hasFocusedDescendants();
}

void SAbstractTextEdit::restartCaretBlink() {
    m_caret_blink_time = 0.0f;
    m_caret_blink_count = 0;
}

U8String SAbstractTextEdit::BuildHyperlink(const U8String& href, const SArray<LinkParam>& params) {
    U8String link = href;
    bool query = std::string(href.data()).find('?') != std::string::npos;
    for (const LinkParam& param : params) {
        link = link + U8String(query ? "&" : "?") + param.m_name + U8String("=") + param.m_value;
        query = true;
    }
    return link;
}

bool SAbstractTextEdit::IsLinkOnOrigin(const U8String& link, const U8String& origin) {
    // An empty origin applies the parameters to every link.
    const std::string originText(origin.data());
    if (originText.empty()) {
        return true;
    }
    // The origin is lowered once so that StartsWithNoCase, which lowers only the link, can compare
    // letter case insensitively.
    std::string lowered(originText.size(), '\0');
    std::transform(originText.begin(), originText.end(), lowered.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    if (!StartsWithNoCase(link, lowered.c_str())) {
        return false;
    }
    // "https://site.example" must not take "https://site.example.evil" or "https://site.example@evil".
    const char next = link.data()[originText.size()];
    return next == '\0' || next == '/' || next == '?' || next == '#';
}

bool SAbstractTextEdit::IsOpenableHyperlink(const U8String& link) {
    const std::string text(link.data());
    // Any byte below 0x20, or 0x7F, rejects the link.
    const bool control = std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
    if (control) {
        return false;
    }
    return (StartsWithNoCase(link, "http://") && text.size() > 7) ||
           (StartsWithNoCase(link, "https://") && text.size() > 8) ||
           (StartsWithNoCase(link, "mailto:") && text.size() > 7);
}

void SAbstractTextEdit::openHyperlink(const U8String& href) {
    // Parameters are appended only on the configured origin, and the openability check runs on the
    // final link, parameters included.
    const U8String link = IsLinkOnOrigin(href, m_link_params_origin) ? BuildHyperlink(href, m_link_params) : href;
    // Links come with the text, which may come from outside: only web and mail links reach the shell.
    if (!IsOpenableHyperlink(link)) {
        SConsole::Get()->log(
            U8String::Format("SAbstractTextEdit: refused to open \"%s\": only http, https and mailto links are opened",
                             link.data()),
            ELogType::Warning);
        return;
    }
    if (SApplication* application = SApplication::Get()) {
        application->shellExecute(link);
    }
}

// ---- layout ----

SVec2 SAbstractTextEdit::computeDesiredSize(STextBlock* block) {
    // The block's bound is in pixels, so it is divided by the layout scale. Example: a bound of
    // 300x40 at scale 2 with padding 2 on every side gives 150x20 + 4x4 = 154x24.
    const SAbstractTextEdit_Style* style = getStyle();
    const float scale = getGeometry().getLayoutScale();
    const SSize bound = block != nullptr ? block->getBound() : SSize(0, 0);
    SVec2 size(static_cast<float>(bound.width), static_cast<float>(bound.height));
    if (scale > 0.0f) {
        size = size / SVec2(scale);
    }
    if (style != nullptr) {
        const SRectF padding = style->getPadding();
        size = size + SVec2(padding.left + padding.right, padding.top + padding.bottom);
    }
    return size;
}

// Without a style the block sits at the top left, shifted only by the scroll.
SVec2 SAbstractTextEdit::getOffset() {
    const SAbstractTextEdit_Style* style = getStyle();
    if (style == nullptr) {
        return SVec2(0.0f, 0.0f) - m_scroll_position;
    }
    const SRectF padding = style->getPadding();
    const SVec2 size = getGeometry().getSize();
    const SVec2 desired = getDesiredSize();
    float h = 0.0f;
    // Example: width 200, desired width 120, centred gives h = 40, then padding.left is added.
    // Alignment never pushes the block left or up, because negative slack is clamped to 0.
    if (style->getTextHAlign() == ETextHAlign::Center) {
        h = size.x * 0.5f - desired.x * 0.5f;
    } else if (style->getTextHAlign() == ETextHAlign::Right) {
        h = size.x - desired.x;
    }
    float v = 0.0f;
    if (style->getTextVAlign() == ETextVAlign::Center) {
        v = size.y * 0.5f - desired.y * 0.5f;
    } else if (style->getTextVAlign() == ETextVAlign::Bottom) {
        v = size.y - desired.y;
    }
    return SVec2(padding.left + std::max(0.0f, h), padding.top + std::max(0.0f, v)) - m_scroll_position;
}

// Converts the padded inner size from layout units to pixels; a padding larger than the size gives
// 0 rather than a negative size.
void SAbstractTextEdit::fitTextBlock(const SAbstractTextEdit_Style& style) {
    m_text_block->setReadOnly(style.getReadOnly());
    m_text_block->setAutoWarp(style.getAutoWarp());
    const float scale = getGeometry().getLayoutScale();
    const SRectF padding = style.getPadding();
    const SVec2 inner = getGeometry().getSize() - SVec2(padding.left + padding.right, padding.top + padding.bottom);
    m_text_block->setSize(SSize(static_cast<int32_t>(std::max(0.0f, inner.x * scale)),
                                static_cast<int32_t>(std::max(0.0f, inner.y * scale))));
    m_text_block->setDpi(scale);
    m_text_block->check_relayout();
}

SVec2 SAbstractTextEdit::getOverflowSize() {
    return computeDesiredSize(m_text_block.get()) - getGeometry().getSize();
}

void SAbstractTextEdit::setScrollPosition(SVec2 position) {
    // Example: an overflow of -10 on x (content narrower than the edit) forces x to 0, and an
    // overflow of 30 clamps a request of 45 to 30.
    const SVec2 overflow = getOverflowSize();
    m_scroll_position.x = overflow.x > 0.0f ? std::clamp(position.x, 0.0f, overflow.x) : 0.0f;
    m_scroll_position.y = overflow.y > 0.0f ? std::clamp(position.y, 0.0f, overflow.y) : 0.0f;
}

void SAbstractTextEdit::onConstruct(SAbstractConstructArgs* args) {
    SBorder::onConstruct(args);
    // Only the initial flags are set here; fitTextBlock and onPaint apply later style changes.
    if (const SAbstractTextEdit_Style* style = getStyle()) {
        m_text_block->setSelectedColor(SColorChart::DeRef(style->getSelectedColor()).toColor());
        m_text_block->setReadOnly(style->getReadOnly());
        m_text_block->setAutoWarp(style->getAutoWarp());
    }
}

SVec2 SAbstractTextEdit::onMeasure(SArray<SWidget*>&) {
    return computeDesiredSize(m_text_block.get());
}

// Only wrapping text depends on the width, so only then is a second measure pass asked for.
bool SAbstractTextEdit::isAfterMeasure() {
    const SAbstractTextEdit_Style* style = getStyle();
    return style != nullptr && style->getAutoWarp();
}

bool SAbstractTextEdit::isTopNeedMeasure() {
    return true;
}

void SAbstractTextEdit::onLayoutUpdated() {
    SBorder::onLayoutUpdated();
    const SAbstractTextEdit_Style* style = getStyle();
    if (style == nullptr) {
        return;
    }
    SScrollBox* const box = m_relevancy_scroll_box;
    if (m_caret_moved) {
        m_caret_moved = false;
        // The flag is cleared here, so a menu entry or key follows the caret only for the layout
        // that comes right after it.
        const bool follow = m_pointer_outside || m_follow_caret;
        m_follow_caret = false;
        const float scale = getGeometry().getLayoutScale();
        const STextEditBlock::Caret caret = m_text_block->getCaretPaintInfo();
        // Caret points come in block pixels and are turned into layout units, relative to the
        // block's origin.
        SVec2 top = scale > 0.0f ? caret.m_top / SVec2(scale) : caret.m_top;
        SVec2 bottom = scale > 0.0f ? caret.m_bottom / SVec2(scale) : caret.m_bottom;
        const SRectF padding = style->getPadding();
        const SVec2 paddings(padding.left + padding.right, padding.top + padding.bottom);
        SVec2 extent;
        // For own scrolling the visible extent is the edit minus its padding, and the caret is
        // shifted into view coordinates by the scroll position.
        if (box == nullptr) {
            top = top - m_scroll_position;
            bottom = bottom - m_scroll_position;
            extent = getGeometry().getSize() - paddings;
        } else {
            // Relative to the scroll box's viewport: the caret's absolute place less the view's.
            const SVec2 shift =
                getGeometry().getAbsolutePosition() - box->getView()->getGeometry().getAbsolutePosition();
            top = top + shift;
            bottom = bottom + shift;
            extent = box->getView()->getGeometry().getSize() - paddings;
        }
        if (follow) {
            // A non-wrapping edit is treated as a single line: each scroll it makes sets y to 0.
            const bool wrap = style->getAutoWarp();
            const auto current = [&]() { return box == nullptr ? getScrollPosition() : box->getScrollPosition(); };
            const auto scrollTo = [&](SVec2 position) {
                if (box == nullptr) {
                    setScrollPosition(position);
                } else {
                    box->setScrollPosition(position, false);
                }
            };
            // Each check reads the current scroll again, so later corrections add to earlier ones.
            // The caret points are not recomputed in between.
            if (top.y < 0.0f) {
                scrollTo(SVec2(current().x, wrap ? current().y + top.y : 0.0f));
            }
            if (top.x < 0.0f) {
                scrollTo(SVec2(current().x + top.x, wrap ? current().y : 0.0f));
            }
            if (bottom.y > extent.y) {
                scrollTo(SVec2(current().x, wrap ? current().y + (bottom.y - extent.y) : 0.0f));
            }
            if (top.x > extent.x) {
                scrollTo(SVec2(current().x + (top.x - extent.x), wrap ? current().y : 0.0f));
            }
        }
    }
    // Text that shrank leaves the own scroll position past the new overflow; this pulls it back. A
    // scroll box keeps its own bounds.
    if (box == nullptr) {
        const SVec2 overflow = getOverflowSize();
        if (m_scroll_position.y > overflow.y) {
            setScrollPosition(SVec2(m_scroll_position.x, overflow.y));
        }
        if (m_scroll_position.x > overflow.x) {
            setScrollPosition(SVec2(overflow.x, m_scroll_position.y));
        }
    }
}

// ---- frames and painting ----

void SAbstractTextEdit::onTick(float seconds) {
    SBorder::onTick(seconds);
    m_text_block->tick(seconds);
    // The block still ticks while unfocused; only the caret blink stops.
    if (!isEditFocused()) {
        return;
    }
    m_caret_blink_time += seconds;
    // Example: after 0.7 s the count becomes 1 and the caret is hidden. At count 8 (about 5.6 s)
    // it is even again, so it stays shown and frame requests stop.
    if (m_caret_blink_time > CaretBlinkPeriod && m_caret_blink_count < CaretBlinkCount) {
        m_caret_blink_time = 0.0f;
        ++m_caret_blink_count;
        invalidate(EInvalidFlag::Paint);
    }
    if (m_caret_blink_count < CaretBlinkCount) {
        SApplication::RequestFrame(); // the next blink is counted in frames
    }
}

void SAbstractTextEdit::onPaint(SGraphics* graphics) {
    SBorder::onPaint(graphics);
    const SAbstractTextEdit_Style* style = getStyle();
    if (graphics == nullptr || style == nullptr) {
        return;
    }
    // Set on every paint so that a changed style colour applies without a rebuild.
    m_text_block->setSelectedColor(SColorChart::DeRef(style->getSelectedColor()).toColor());
    const SVec2 offset = getOffset();
    const bool focused = isEditFocused();
    // The focus flag is passed to the block's drawing, so the selection is drawn according to
    // whether the edit is focused.
    graphics->drawTextBlock(m_text_block.get(), SVec3(offset.x, offset.y, 0.0f), focused);
    if (!focused || m_caret_blink_count % 2 != 0) {
        return;
    }
    // The caret is drawn in absolute coordinates, so the graphics offset is cleared and then
    // restored afterwards.
    const SVec3 savedOffset = graphics->getPositionOffset();
    graphics->setPositionOffset(SVec3(0.0f, 0.0f, 0.0f));
    const float scale = getGeometry().getLayoutScale();
    const SVec2 origin = getGeometry().getAbsolutePosition() + offset;
    const STextEditBlock::Caret caret = m_text_block->getCaretPaintInfo();
    const SVec2 top = (scale > 0.0f ? caret.m_top / SVec2(scale) : caret.m_top) + origin;
    const SVec2 bottom = (scale > 0.0f ? caret.m_bottom / SVec2(scale) : caret.m_bottom) + origin;
    if (SAppWindow* native = SGuiApplication::NativeWindowOf(this)) {
        // The input method is placed at the caret's bottom in device pixels, so the layout-unit
        // point is scaled back up and rounded.
        native->setImeCaretPos(SPoint2(static_cast<int32_t>(std::lround(bottom.x * scale)),
                                       static_cast<int32_t>(std::lround(bottom.y * scale))));
    }
    const SPen pen(SColorChart::DeRef(style->getCaretColor()), 1.0f, EStrokeAlign::Center, ECapStyle::Flat);
    graphics->drawLine(pen, SVec3(top.x, top.y, 0.0f), SVec3(bottom.x, bottom.y, 0.0f));
    graphics->setPositionOffset(savedOffset);
}

// ---- pointer ----

void SAbstractTextEdit::onMouseEnter() {
    // The text cursor is shown on entry; onMouseMove switches it to a hand over links.
    applyCursor(EWidgetCursor::TextEdit);
}

void SAbstractTextEdit::onMouseLeave() {}

SEventReply SAbstractTextEdit::onMouseMove(const SPointerEvent& event) {
    const SRectF visible = AbsoluteRect(
        m_relevancy_scroll_box != nullptr ? static_cast<SWidget*>(m_relevancy_scroll_box->getView()) : this);
    const SVec2 pointer = event.m_client_position;
    // Half-open test against the visible area, which is the scroll box's view when there is one.
    // An outside pointer (for example while dragging a selection) makes the next caret move
    // scroll.
    m_pointer_outside = !(pointer.x >= visible.left && pointer.x < visible.right && pointer.y >= visible.top &&
                          pointer.y < visible.bottom);
    m_text_block->mouseMove(event.m_position - getOffset());
    if (SAbstractTextEdit_Style* style = getStyle()) {
        const EWidgetCursor cursor =
            m_text_block->getHitSapn() != nullptr ? EWidgetCursor::Hand : EWidgetCursor::TextEdit;
        // The style's cursor is written only when it differs.
        if (style->getCursor() != cursor) {
            style->setCursor(cursor);
        }
    }
    return SEventReply();
}

SEventReply SAbstractTextEdit::onMouseDown(const SPointerEvent& event) {
    m_button_held = true;
    SEventReply reply;
    // Every button captures the pointer, so the move and up events come back here even outside the
    // edit. Only the left button edits.
    reply.m_capture = this;
    if (event.m_button != EMouseButton::Left) {
        return reply;
    }
    restartCaretBlink();
    m_follow_caret = false; // the pointer places the caret now
    m_text_block->mouseDown(event.m_position - getOffset());
    const STextBlock::Span* hit = m_text_block->getHitSapn();
    // A left press on a hyperlink span opens it at once, after the block has placed the caret.
    if (hit != nullptr && hit->isHyperlink()) {
        openHyperlink(hit->getHRef());
    }
    return reply;
}

SEventReply SAbstractTextEdit::onMouseUp(const SPointerEvent& event) {
    m_button_held = false;
    SEventReply reply;
    // Capture is always released, which matches the capture taken on every press.
    reply.m_release_capture = true;
    if (event.m_button == EMouseButton::Left) {
        m_text_block->mouseUp();
    } else if (event.m_button == EMouseButton::Right) {
        const SAbstractTextEdit_Style* style = getStyle();
        if (style != nullptr && style->getAllowMenu()) {
            popupContextMenu(event);
        }
    }
    return reply;
}

void SAbstractTextEdit::popupContextMenu(const SPointerEvent& event) {
    // A mask character disables copy and cut; read-only disables cut and paste. Select all is
    // re-enabled each time, since an earlier owner change may have disabled it.
    const bool masked = m_text_block->getMaskChar() != 0;
    const bool readOnly = m_text_block->getReadOnly();
    if (SMenuElement* copy = m_menu.getElementById(U8String("copy"))) {
        copy->Disable(masked);
    }
    if (SMenuElement* cut = m_menu.getElementById(U8String("cut"))) {
        cut->Disable(readOnly || masked);
    }
    if (SMenuElement* paste = m_menu.getElementById(U8String("paste"))) {
        paste->Disable(readOnly);
    }
    if (SMenuElement* all = m_menu.getElementById(U8String("select-all"))) {
        all->Disable(false);
    }
    SGuiApplication* application = SGuiApplication::Get();
    SAbstractWindow* window = getRootWindow();
    if (application == nullptr || window == nullptr) {
        return;
    }
    // The client position plus the window's position places the menu at the pointer in screen
    // space.
    application->popupMenu(window->getPosition() + event.m_client_position, &m_menu, window, SVec2(0.0f, 0.0f),
                           EWindowPopupDirection::BelowLeft, SArray<SControlWidget*>());
}

SEventReply SAbstractTextEdit::onMouseWheel(const SPointerEvent& event) {
    if (m_relevancy_scroll_box == nullptr) {
        const SVec2 position = getScrollPosition();
        // Positive wheel values scroll up. Example: wheel 1 at y 30 asks for -20, which
        // setScrollPosition clamps to 0.
        setScrollPosition(SVec2(position.x, position.y - event.m_wheel.y * WheelStep));
        invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
    } else if (m_button_held) {
        // The pointer is captured here: the scroll box, an ancestor, would not hear the wheel otherwise.
        WheelHandler::Call(m_relevancy_scroll_box, event);
    }
    return SEventReply();
}

// ---- keys and focus ----

SEventReply SAbstractTextEdit::onKeyDown(const SKeyboardEvent& event) {
    // Marks the caret for following, then lets the block apply the key.
    m_follow_caret = true;
    m_text_block->keyDown(event.m_key);
    SEventReply reply;
    // Keys are always reported handled, so they do not reach the ancestors.
    reply.m_handled = true;
    return reply;
}

SEventReply SAbstractTextEdit::onKeyUp(const SKeyboardEvent&) {
    SEventReply reply;
    reply.m_handled = true;
    return reply;
}

SEventReply SAbstractTextEdit::onKeyChar(const SKeyboardEvent& event) {
    m_follow_caret = true;
    m_text_block->keyChar(event.m_character);
    SEventReply reply;
    reply.m_handled = true;
    return reply;
}

void SAbstractTextEdit::onFocus() {
    // Gaining focus shows the caret at once and starts a fresh blink cycle.
    restartCaretBlink();
    invalidate(EInvalidFlag::Paint);
}

void SAbstractTextEdit::onLostFocus() {
    // Repaints so that the caret disappears.
    invalidate(EInvalidFlag::Paint);
}

} // namespace Orv
