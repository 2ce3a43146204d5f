/*
 * Builds a window frame out of ordinary widgets and keeps it in step with the window style and the
 * native window. The scale layer holds an outer box with the background and the invisible resize
 * areas. The background holds the frame box and the pop-up layer, and the frame box holds the
 * title bar above the content box. Widgets added to the window later go into the content box.
 * updateWindowStyle re-applies the style to these parts for the maximized or normal frame,
 * onArrange adjusts scale and maximized padding, and painting reports the opaque rounded area and
 * draws the shadow through a mask render target.
 */
#include "orvgui/controls/SWindow.h"

#include "orvapp/graphics/SBrush.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvapp/renderer/SRenderTarget.h"
#include "orvapp/window/SAppWindow.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SAppWindowHitArea.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SScaleBox.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/resource/SEmbeddedResources.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SBox_Style.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SScaleBox_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/style/STransitionProperty.h"
#include "orvgui/style/SWindow_Style.h"
#include "orvgui/style/StyleDefaults.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/widget/SLabel.h"
#include "orvgui/widget/SPointerEvent.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace Orv {

// The frame widgets that style sheets, widget XML and field paths reach through the window.
ORV_REFLECT_CLASS(SWindow, SAbstractWindow);
// Each frame part is exposed under a hyphenated name; the pointers are null until onConstruct
// builds the frame.
ORV_REFLECT_FIELDS(SWindow) {
    ORV_FIELD(w_scale_layer, 0, nullptr, "w-scale-layer");
    ORV_FIELD(w_background, 0, nullptr, "w-background");
    ORV_FIELD(w_title_bar, 0, nullptr, "w-title-bar");
    ORV_FIELD(w_title_text, 0, nullptr, "w-title-text");
    ORV_FIELD(w_minimize_button, 0, nullptr, "w-minimize-button");
    ORV_FIELD(w_maximize_button, 0, nullptr, "w-maximize-button");
    ORV_FIELD(w_close_button, 0, nullptr, "w-close-button");
    ORV_FIELD(w_title_icon, 0, nullptr, "w-title-icon");
    ORV_FIELD(w_minimize_icon, 0, nullptr, "w-minimize-icon");
    ORV_FIELD(w_maximize_icon, 0, nullptr, "w-maximize-icon");
    ORV_FIELD(w_close_icon, 0, nullptr, "w-close-icon");
}

namespace {

// Only allocates; every caller hands the result to SStyleAdaper as the style of its construct
// arguments.
template <typename S> S* NewStyle() {
    return new S();
}

// Every corner less the left border width (the inner shape of a rounded border).
SRectCornerF InnerRadius(const SRectCornerF& radius, const SRectF& border) {
    // With corners of 8 and a left border of 2, every corner comes out as 6; the other border
    // sides play no part.
    return SRectCornerF(radius.top_left - border.left, radius.top_right - border.left, radius.bottom_left - border.left,
                        radius.bottom_right - border.left);
}

// Reads one member of the embedded resources through a pointer to member, or gives null when no
// resources are available; a null image makes an SSvgIcon measure (0, 0) and paint nothing.
SSvgImage* Glyph(SSvgImage* SEmbeddedResources::*member) {
    const SEmbeddedResources* resources = StyleEmbeddedResources();
    return resources != nullptr ? resources->*member : nullptr;
}

// A glyph of the title bar: centred by its style, in the chart's icon colour unless style sheets say else.
SSvgIcon::ConstructArgs GlyphArgs(SSvgImage* image, const char* classes) {
    // The image may be null; the glyph then takes no room.
    SSvgIcon::ConstructArgs args = SSvgIcon::MakeConstructArgs();
    ControlParts::StyleOf<SSvgIcon_Style>(args).Svg(image, false);
    args.className = U8String(classes);
    return args;
}

// The title buttons' template: flat, 44 wide, hover and press backgrounds that fade in and out.
SButtonBox::ConstructArgs TitleButtonTemplate() {
    // Built once per window and copied for each of the three buttons, so these normal, hover and
    // press styles are the starting point every title button shares.
    SButtonBox::ConstructArgs buttonTemplate = SButtonBox::MakeConstructArgs();
    {
        SArray<STransitionProperty> fade;
        // Eases background-color changes over 0.2 s, so entering and leaving hover or press fades.
        fade.append(STransitionProperty(U8String("background-color"), 0.2f, 0.0f, EEasingFunction::EaseOutCubic, 1.0f));
        SButtonBox_Style& normal = ControlParts::StyleOf<SButtonBox_Style>(buttonTemplate);
        normal.Border(SRectF(0.0f), false);
        normal.BorderRadius(SRectCornerF(0.0f), false);
        normal.BackgroundColor(SColorF::Transparent, false);
        normal.Width(44.0f, false);
        normal.Transition(fade, false);
    }
    // A state is edited only when the arguments provide it with the button style class; otherwise
    // the template keeps just its normal style.
    if (auto* hover = dynamic_cast<SButtonBox_Style*>(buttonTemplate.getState(U8String("hover")))) {
        hover->Border(SRectF(0.0f), true);
        hover->BorderRadius(SRectCornerF(0.0f), true);
        hover->BackgroundColor(ChartRef(&SColorChart::m_WindowButtonHover), true);
    }
    if (auto* press = dynamic_cast<SButtonBox_Style*>(buttonTemplate.getState(U8String("press")))) {
        press->Border(SRectF(0.0f), true);
        press->BorderRadius(SRectCornerF(0.0f), true);
        press->BackgroundColor(ChartRef(&SColorChart::m_WindowButtonPress), true);
    }
    return buttonTemplate;
}

// One title button: the template with its classes, glyph and click.
SButtonBox::ConstructArgs TitleButton(const SButtonBox::ConstructArgs& buttonTemplate, const char* classes,
                                      SSvgIcon* glyph, SButtonBox::ClickDelegate click) {
    // A copy, so each button's classes, click and glyph child stay its own while the template is
    // reused.
    SButtonBox::ConstructArgs buttonArgs = buttonTemplate;
    buttonArgs.className = U8String(classes);
    buttonArgs.MouseClick(click);
    buttonArgs[glyph];
    return buttonArgs;
}

} // namespace

SWindow::ConstructArgs::ConstructArgs() {
    style = SStyleAdaper(new SWindow_Style());
}

SWindow::SWindow() = default;

SWindow::~SWindow() = default;

SWindow::ConstructArgs SWindow::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

SWindow_Style* SWindow::getStyle() const {
    return dynamic_cast<SWindow_Style*>(getStyleRaw());
}

SWindow_Style* SWindow::getState(const U8String& name) {
    return dynamic_cast<SWindow_Style*>(getStateRaw(name));
}

SStyle* SWindow::newStyle(SStyle* source) {
    assert((source == nullptr || dynamic_cast<const SWindow_Style*>(source) != nullptr) &&
           "the source style is of the widget's style class");
    return makeOwnStyle<SWindow_Style>(source);
}

SAbstractConstructArgs* SWindow::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

// The base construction runs first so the window style exists for the assert and the builders. The
// order after it matters: the layers give the content, pop-up and resize boxes, the buttons and
// caption go into the title bar, and the frame gathers all of them. Only the scale layer is added,
// through the base addWidget, because SWindow::addWidget would now put it inside the content box.
// updateWindowStyle then applies the maximized state and the allow flags.
void SWindow::onConstruct(SAbstractConstructArgs* args) {
    SAbstractWindow::onConstruct(args);
    const SWindow_Style* style = getStyle();
    assert(style != nullptr);
    constructLayers();
    constructTitleButtons();
    constructTitleBar(*style, constructCaption(*style));
    // Arguments of another class reach constructFrame as null, and the background then starts from
    // default border arguments.
    constructFrame(*style, dynamic_cast<ConstructArgs*>(args));
    SAbstractWindow::addWidget(w_scale_layer);
    updateWindowStyle();
}

void SWindow::constructLayers() {
    // Resize layer: eight invisible hit areas along the edges and at the corners.
    {
        // A width or height of 0 leaves that size to the alignment, and Fill stretches the strip
        // along its edge.
        struct Edge {
            SAppWindow::HitArea kind;
            EHAlign h;
            EVAlign v;
            float width, height; // 0: follows the window
        };
        // Edges are 6 units thick and corners 10 by 10, so each corner square overlaps the ends of
        // the two strips beside it.
        static constexpr Edge kEdges[] = {
            {SAppWindow::HitArea::Top, EHAlign::Fill, EVAlign::Top, 0.0f, 6.0f},
            {SAppWindow::HitArea::Bottom, EHAlign::Fill, EVAlign::Bottom, 0.0f, 6.0f},
            {SAppWindow::HitArea::Left, EHAlign::Left, EVAlign::Fill, 6.0f, 0.0f},
            {SAppWindow::HitArea::Right, EHAlign::Right, EVAlign::Fill, 6.0f, 0.0f},
            {SAppWindow::HitArea::TopLeft, EHAlign::Left, EVAlign::Top, 10.0f, 10.0f},
            {SAppWindow::HitArea::TopRight, EHAlign::Right, EVAlign::Top, 10.0f, 10.0f},
            {SAppWindow::HitArea::BottomLeft, EHAlign::Left, EVAlign::Bottom, 10.0f, 10.0f},
            {SAppWindow::HitArea::BottomRight, EHAlign::Right, EVAlign::Bottom, 10.0f, 10.0f},
        };
        SBox::ConstructArgs layerArgs;
        for (const Edge& edge : kEdges) {
            auto* edgeStyle = NewStyle<SControlWidget_Style>();
            edgeStyle->HAlign(edge.h, false).VAlign(edge.v, false).Opacity(0.0f, false);
            if (edge.width > 0.0f) {
                edgeStyle->Width(edge.width, false);
            }
            if (edge.height > 0.0f) {
                edgeStyle->Height(edge.height, false);
            }
            SAppWindowHitArea::ConstructArgs hitArgs;
            hitArgs.style = SStyleAdaper(edgeStyle);
            // Each area is tied to this window and to one SAppWindow hit-area kind, stored as an
            // int.
            hitArgs.kind = static_cast<int>(edge.kind);
            hitArgs.targetWindow = this;
            auto* hit = new SAppWindowHitArea();
            hit->construct(&hitArgs);
            layerArgs[hit];
        }
        // updateWindowStyle collapses this layer while the window is maximized or when the style
        // is not resizable.
        m_resize_layer = new SBox();
        m_resize_layer->construct(&layerArgs);
    }

    // Pop-up layer: no size of its own, never clamped, so pop-ups placed in it may reach past the frame.
    {
        auto* layerStyle = NewStyle<SBox_Style>();
        layerStyle->HClamp(EClamp::NoClamp, false)
            .VClamp(EClamp::NoClamp, false)
            .Width(0.0f, false)
            .Height(0.0f, false);
        SBox::ConstructArgs layerArgs;
        layerArgs.style = SStyleAdaper(layerStyle);
        m_popup_layer = new SBox();
        m_popup_layer->construct(&layerArgs);
    }

    // Content.
    {
        auto* contentStyle = NewStyle<SBox_Style>();
        // Fill makes the content take the height the vertical frame box leaves after the title
        // bar; ClipToBounds keeps its children inside it.
        contentStyle->Clip(EClipType::ClipToBounds, false).Padding(SRectF(0.0f), false).Fill(true, false);
        SBox::ConstructArgs contentArgs;
        contentArgs.style = SStyleAdaper(contentStyle);
        m_content = new SBox();
        m_content->construct(&contentArgs);
    }
}

void SWindow::constructTitleButtons() {
    // Kept const and copied by TitleButton for each button.
    const SButtonBox::ConstructArgs buttonTemplate = TitleButtonTemplate();

    // Close: a red that is fully transparent until the pointer comes.
    {
        SSvgIcon::ConstructArgs glyphArgs =
            GlyphArgs(Glyph(&SEmbeddedResources::m_WindowCloseIcon), "window-icons window-close-icon");
        w_close_icon = ControlParts::Make<SSvgIcon>(glyphArgs);
        SButtonBox::ConstructArgs buttonArgs = TitleButton(buttonTemplate, "window-title-close-button", w_close_icon,
                                                           [this](const SPointerEvent&) { requestClose(); });
        ControlParts::StyleOf<SButtonBox_Style>(buttonArgs).BackgroundColor(SColorF(1.0f, 0.0f, 0.0f, 0.0f), false);
        // The close button's hover and press states replace the template's chart colours with the
        // close-specific ones.
        if (auto* hover = dynamic_cast<SButtonBox_Style*>(buttonArgs.getState(U8String("hover")))) {
            hover->BackgroundColor(ChartRef(&SColorChart::m_WindowCloseButtonHover), true);
        }
        if (auto* press = dynamic_cast<SButtonBox_Style*>(buttonArgs.getState(U8String("press")))) {
            press->BackgroundColor(ChartRef(&SColorChart::m_WindowCloseButtonPress), true);
        }
        w_close_button = ControlParts::Make<SButtonBox>(buttonArgs);
    }

    // Maximize: the glyph's "maximized" state shows the restore image.
    {
        SSvgIcon::ConstructArgs glyphArgs =
            GlyphArgs(Glyph(&SEmbeddedResources::m_WindowMaximizeIcon), "window-icons window-restore-icon");
        // updateWindowStyle switches this glyph to "maximized" while the native window is
        // maximized and back to "normal" otherwise, so the image follows the window.
        if (auto* maximized = dynamic_cast<SSvgIcon_Style*>(glyphArgs.getState(U8String("maximized")))) {
            maximized->Svg(Glyph(&SEmbeddedResources::m_WindowRestoreIcon), true);
        }
        w_maximize_icon = ControlParts::Make<SSvgIcon>(glyphArgs);
        SButtonBox::ConstructArgs buttonArgs =
            TitleButton(buttonTemplate, "window-title-maximize-button", w_maximize_icon,
                        [this](const SPointerEvent&) { requestMaximizeOrRestore(); });
        w_maximize_button = ControlParts::Make<SButtonBox>(buttonArgs);
    }

    // Minimize.
    {
        SSvgIcon::ConstructArgs glyphArgs =
            GlyphArgs(Glyph(&SEmbeddedResources::m_WindowMinimizeIcon), "window-icons window-minimize-icon");
        w_minimize_icon = ControlParts::Make<SSvgIcon>(glyphArgs);
        SButtonBox::ConstructArgs buttonArgs =
            TitleButton(buttonTemplate, "window-title-minimize-button", w_minimize_icon,
                        [this](const SPointerEvent&) { requestMinimize(); });
        w_minimize_button = ControlParts::Make<SButtonBox>(buttonArgs);
    }
}

SAppWindowHitArea* SWindow::constructCaption(const SWindow_Style& style) {
    // Title text.
    {
        auto* textStyle = NewStyle<SLabel_Style>();
        // The title is cut with an ellipsis and centred vertically; Fill lets it take the width
        // the icon leaves in the caption row.
        textStyle->TextOverflow(ETextOverflow::Ellipsis, false).TextVAlign(ETextVAlign::Center, false);
        textStyle->Margin(SRectF(5.0f, 0.0f, 0.0f, 0.0f), false).VAlign(EVAlign::Center, false).Fill(true, false);
        SLabel::ConstructArgs textArgs;
        textArgs.style = SStyleAdaper(textStyle);
        textArgs.className = U8String("window-title-text");
        // This is only the title at construction; updateWindowStyle sets it again whenever it
        // differs.
        textArgs.Text(getTitle());
        w_title_text = new SLabel();
        w_title_text->construct(&textArgs);
    }

    // Title icon.
    {
        // The icon image comes from the window style and may be null, which leaves an empty,
        // zero-size icon.
        SSvgIcon::ConstructArgs iconArgs = GlyphArgs(style.getSvgIcon(), "window-icons window-icon");
        ControlParts::StyleOf<SSvgIcon_Style>(iconArgs).Margin(SRectF(8.0f, 0.0f, 0.0f, 0.0f), false);
        w_title_icon = ControlParts::Make<SSvgIcon>(iconArgs);
    }

    // Caption: a hit area that moves the window, holding icon and title.
    SAppWindowHitArea* caption = nullptr;
    {
        SStackBox::ConstructArgs rowArgs = SHorizontalBox::MakeConstructArgs();
        rowArgs.Direction(ELayoutDir::Horizontal);
        rowArgs[w_title_icon];
        rowArgs[w_title_text];
        auto* captionRow = new SHorizontalBox();
        captionRow->construct(&rowArgs);

        auto* captionStyle = NewStyle<SControlWidget_Style>();
        // Fill makes the caption take all of the title row the three buttons leave, so most of the
        // bar is the area that moves the window.
        captionStyle->Fill(true, false);
        SAppWindowHitArea::ConstructArgs captionArgs;
        captionArgs.style = SStyleAdaper(captionStyle);
        captionArgs.kind = static_cast<int>(SAppWindow::HitArea::Caption);
        captionArgs.targetWindow = this;
        captionArgs[captionRow];
        caption = new SAppWindowHitArea();
        caption->construct(&captionArgs);
    }
    return caption;
}

void SWindow::constructTitleBar(const SWindow_Style& style, SAppWindowHitArea* caption) {
    // Title row and title bar.
    {
        SStackBox::ConstructArgs rowArgs = SHorizontalBox::MakeConstructArgs();
        rowArgs.Direction(ELayoutDir::Horizontal);
        rowArgs[caption];
        rowArgs[w_minimize_button];
        rowArgs[w_maximize_button];
        rowArgs[w_close_button];
        auto* titleRow = new SHorizontalBox();
        titleRow->construct(&rowArgs);

        auto* barStyle = NewStyle<SBorder_Style>();
        barStyle->BackgroundColor(SColorF::Transparent, false).Border(SRectF(0.0f), false);
        // The bar's height is the style's title height; at 0 or below the bar starts collapsed,
        // and updateWindowStyle decides its visibility again later.
        barStyle->Height(style.getTitleHeight(), false).Margin(SRectF(0.0f), false);
        if (style.getTitleHeight() <= 0.0f) {
            barStyle->Visibility(EVisibility::Collapsed, false);
        }
        SBorder::ConstructArgs barArgs;
        barArgs.style = SStyleAdaper(barStyle);
        barArgs.className = U8String("window-title-bar");
        // The "active" state gives the bar the chart's active title colour; pinActivation switches
        // it with the native focus.
        if (auto* active = dynamic_cast<SBorder_Style*>(barArgs.getState(U8String("active")))) {
            active->BackgroundColor(ChartRef(&SColorChart::m_WindowActiveTitle), true);
        }
        barArgs[titleRow];
        w_title_bar = new SBorder();
        w_title_bar->construct(&barArgs);
    }
}

void SWindow::constructFrame(const SWindow_Style& style, const ConstructArgs* own) {
    // Frame box: title bar above content, clipped to the inner rounded shape.
    {
        auto* frameStyle = NewStyle<SStackBox_Style>();
        // Mask clipping with the inner radius keeps the title bar and content from painting over
        // the background's rounded border; corners of 8 with a left border of 1 clip at 7.
        frameStyle->Clip(EClipType::Mask, false)
            .ClipRadius(InnerRadius(style.getBorderRadius(), style.getBorder()), false);
        SStackBox::ConstructArgs frameArgs = SVerticalBox::MakeConstructArgs();
        frameArgs.style = SStyleAdaper(frameStyle);
        frameArgs.Direction(ELayoutDir::Vertical);
        frameArgs[w_title_bar];
        frameArgs[m_content];
        m_frame_box = new SVerticalBox();
        m_frame_box->construct(&frameArgs);
    }

    // Background: the visible window body.
    {
        // SWindow arguments supply the background's arguments; without them, or without a style, a
        // default border style is used. Either way, the window style's radius, border, colours and
        // margin are written over it.
        SBorder::ConstructArgs backgroundArgs = own != nullptr ? own->background : SBorder::MakeConstructArgs();
        if (backgroundArgs.style.get() == nullptr) {
            backgroundArgs.style = SStyleAdaper(new SBorder_Style());
        }
        if (auto* backgroundStyle = dynamic_cast<SBorder_Style*>(backgroundArgs.style.get())) {
            backgroundStyle->BorderRadius(style.getBorderRadius(), false)
                .Border(style.getBorder(), false)
                .BackgroundColor(style.getBackgroundColor(), false)
                .BorderColor(style.getBorderColor(), false);
            // This margin is the band around the background that ShadowBands and updateOpaqueArea
            // treat as lying outside the window body.
            backgroundStyle->Margin(style.getBackgroundMargin(), false);
        }
        backgroundArgs.className = U8String("window-background");
        backgroundArgs[m_frame_box];
        backgroundArgs[m_popup_layer];
        w_background = new SBorder();
        w_background->construct(&backgroundArgs);
    }

    // Outer box and scale layer.
    {
        auto* outerStyle = NewStyle<SBox_Style>();
        // Margin 0 so the outer box fills the scale layer; onArrange gives it padding while the
        // window is maximized.
        outerStyle->Margin(SRectF(0.0f), false);
        SBox::ConstructArgs outerArgs;
        outerArgs.style = SStyleAdaper(outerStyle);
        outerArgs[w_background];
        outerArgs[m_resize_layer];
        m_outer_box = new SBox();
        m_outer_box->construct(&outerArgs);

        SScaleBox::ConstructArgs scaleArgs = SScaleBox::MakeConstructArgs();
        SScaleBox_Style& scaleStyle = ControlParts::StyleOf<SScaleBox_Style>(scaleArgs);
        // The scale box multiplies everything inside it by the style's DPI; onArrange and
        // updateWindowStyle keep the scale in step.
        scaleStyle.Scale(style.getDPI(), false);
        scaleStyle.Margin(SRectF(0.0f), false);
        scaleArgs[m_outer_box];
        w_scale_layer = ControlParts::Make<SScaleBox>(scaleArgs);
    }
}

void SWindow::onConstruct_SetupChildren(SArray<SConstructProxyWidget>& children) {
    // Children given at construction go into the content box, not beside the frame; empty entries
    // are skipped.
    for (SConstructProxyWidget& child : children) {
        if (child.widget != nullptr) {
            m_content->addWidget(child.widget);
        }
    }
}

void SWindow::addWidget(SWidget* child, int index, short zHint) {
    // Until constructLayers creates the content box, widgets are added to the window itself;
    // afterwards every widget goes into the content box.
    if (m_content == nullptr) {
        SAbstractWindow::addWidget(child, index, zHint);
        return;
    }
    m_content->addWidget(child, index, zHint);
}

void SWindow::clearChildren() {
    // Only the content box is emptied, and the frame parts remain; nothing happens before the
    // content box exists.
    if (m_content != nullptr) {
        m_content->clearChildren();
    }
}

SVec2 SWindow::getFrameOffset() const {
    // The background's absolute position, so a non-zero background margin shows up as the offset;
    // (0, 0) before the frame is built.
    return w_background != nullptr ? w_background->getGeometry().getAbsolutePosition() : SVec2(0.0f);
}

SColorF SWindow::getClearColor() {
    // Transparent, so the margin and corners outside the background are not filled before the
    // shadow is drawn there.
    return SColorF::Transparent;
}

SWindowStyle SWindow::makeNativeWindowStyle() {
    SWindowStyle native;
    const SWindow_Style* style = getStyle();
    // The native frame and shadow are turned off because this widget draws both; without a style,
    // the allow flags keep SWindowStyle's defaults.
    native.frame = false;
    native.shadow = false;
    if (style != nullptr) {
        native.allow_minimize = style->getAllowMinimize();
        native.allow_maximize = style->getAllowMaximize();
        native.allow_close = style->getAllowClose();
        native.allow_file_drop = style->getAllowFileDrop();
        native.resizable = style->getResizable();
        native.topmost = style->getTopmost();
    }
    return native;
}

void SWindow::updateWindowStyle() {
    // The base update runs first; the rest waits until constructFrame has built the background.
    SAbstractWindow::updateWindowStyle();
    SWindow_Style* style = getStyle();
    if (style == nullptr || w_background == nullptr) {
        return;
    }
    // Compared first, so the label is set only when the title changed.
    if (w_title_text != nullptr && w_title_text->getText() != getTitle()) {
        w_title_text->setText(getTitle());
    }
    SBorder_Style* background = w_background->getStyle();
    background->setMargin(style->getBackgroundMargin());
    w_scale_layer->getStyle()->setScale(style->getDPI());

    SAppWindow* native = getAppWindow();
    const bool maximized = native != nullptr && native->isMaximized();
    SWidget_Style* titleBar = w_title_bar->getStyle();
    // When maximized, the frame loses its border, corners, margin and mask clipping, the resize
    // areas are collapsed, and the title bar takes the maximize title height. Otherwise each of
    // these comes back from the style, with resize areas only for a resizable window.
    if (maximized) {
        w_maximize_icon->setState(U8String("maximized"), true, true);
        titleBar->setHeight(style->getMaximizeTitleHeight());
        background->setBorder(SRectF(0.0f));
        background->setBorderRadius(SRectCornerF(0.0f));
        background->setMargin(SRectF(0.0f));
        m_frame_box->getStyle()->setClip(EClipType::NoClip);
        m_resize_layer->getStyle()->setVisibility(EVisibility::Collapsed);
    } else {
        w_maximize_icon->setState(U8String("normal"), true, true);
        titleBar->setHeight(style->getTitleHeight());
        background->setBorder(style->getBorder());
        background->setBorderRadius(style->getBorderRadius());
        background->setMargin(style->getBackgroundMargin());
        m_frame_box->getStyle()->setClip(EClipType::Mask);
        m_resize_layer->getStyle()->setVisibility(style->getResizable() ? EVisibility::Visible
                                                                        : EVisibility::Collapsed);
    }

    w_minimize_button->getStyle()->setEnabled(style->getAllowMinimize());
    w_maximize_button->getStyle()->setEnabled(style->getAllowMaximize());
    w_close_button->getStyle()->setEnabled(style->getAllowClose());
    // Minimize and maximize are shown or collapsed together, so allowing only minimize shows both,
    // with maximize disabled; the close button is only enabled or disabled, never collapsed here.
    const EVisibility boxes =
        style->getAllowMinimize() || style->getAllowMaximize() ? EVisibility::Visible : EVisibility::Collapsed;
    w_minimize_button->getStyle()->setVisibility(boxes);
    w_maximize_button->getStyle()->setVisibility(boxes);

    const bool noTitle = style->getFrame() == EWindowFrameType::NoFrame || style->getTitleHeight() <= 0.0f;
    // This overrides the collapsed state set at construction in either direction.
    titleBar->setVisibility(noTitle ? EVisibility::Collapsed : EVisibility::Visible);
    background->setBackgroundColor(style->getBackgroundColor());
    m_frame_box->getStyle()->setClipRadius(InnerRadius(style->getBorderRadius(), style->getBorder()));
}

void SWindow::onArrange(SArray<SWidget*>& children) {
    const SWindow_Style* style = getStyle();
    // A DPI change in the style also reaches the scale layer here, before anything is arranged.
    if (style != nullptr && w_scale_layer != nullptr && w_scale_layer->getStyle()->getScale() != style->getDPI()) {
        w_scale_layer->getStyle()->setScale(style->getDPI());
    }
    SAppWindow* native = getAppWindow();
    if (native != nullptr && m_outer_box != nullptr) {
        SRectF padding(0.0f);
        if (native->isMaximized()) {
            // Keeps the frame on the monitor when the system lets a maximized window reach past it.
            const SRect overflow = native->getPixelOverflowRect();
            // Pixel overflow is turned into layout units, rounded down: 8 pixels past the monitor
            // at a layout scale of 1.5 give floor(5.33) = 5 units of padding, and a scale of 0 or
            // less counts as 1.
            float scale = m_outer_box->getGeometry().getLayoutScale();
            scale = scale > 0.0f ? scale : 1.0f;
            padding = SRectF(std::floor(static_cast<float>(overflow.left) / scale),
                             std::floor(static_cast<float>(overflow.top) / scale),
                             std::floor(static_cast<float>(overflow.right) / scale),
                             std::floor(static_cast<float>(overflow.bottom) / scale));
        }
        // Written only when different, and set back to zero once the window is no longer
        // maximized.
        if (m_outer_box->getStyle()->getPadding() != padding) {
            m_outer_box->getStyle()->setPadding(padding);
        }
    }
    // The base arrangement runs last, so this pass already uses the new scale and padding.
    SAbstractWindow::onArrange(children);
}

void SWindow::updateOpaqueArea() {
    SAppWindow* native = getAppWindow();
    if (native == nullptr || w_background == nullptr) {
        return;
    }
    // The background's rounded rectangle in client pixels; outside it lie the shadow margin and the corners.
    const SGeometry& geometry = w_background->getGeometry();
    // The rectangle is rounded to whole pixels and the corner radii are scaled by the layout
    // scale; a radius of 8 at a scale of 1.5 gives 12.
    const SRectF rect = geometry.getPixelRect();
    const float scale = geometry.getLayoutScale();
    const SRectCornerF radius = w_background->getStyle()->getBorderRadius();
    SOpaqueArea area;
    area.rect = SRect(static_cast<int32_t>(std::lround(rect.left)), static_cast<int32_t>(std::lround(rect.top)),
                      static_cast<int32_t>(std::lround(rect.right)), static_cast<int32_t>(std::lround(rect.bottom)));
    area.top_left = radius.top_left * scale;
    area.top_right = radius.top_right * scale;
    area.bottom_left = radius.bottom_left * scale;
    area.bottom_right = radius.bottom_right * scale;
    native->setOpaqueArea(area);
}

namespace {

// Where the frame's shadow can show, in target pixels within `scissor`: a band along each edge of the window,
// as wide as the margin around the background plus its largest corner and the anti-aliased edge. Inside the
// background's rounded rectangle the shadow's mask is black, so nothing is drawn there. A background too small
// for an inside gives the whole target.
SArray<SRect> ShadowBands(const SGeometry& background, const SRectCornerF& radius, unsigned width, unsigned height,
                          const SRect& scissor) {
    const SRectF panel = background.getPixelRect();
    // Corners of 8 at a layout scale of 1.25 give 8 * 1.25 + 2 = 12 pixels.
    const float corner =
        std::max(std::max(radius.top_left, radius.top_right), std::max(radius.bottom_left, radius.bottom_right)) *
            background.getLayoutScale() +
        2.0f;
    const auto w = static_cast<int32_t>(width);
    const auto h = static_cast<int32_t>(height);
    const SRect inner(static_cast<int32_t>(std::ceil(panel.left + corner)),
                      static_cast<int32_t>(std::ceil(panel.top + corner)),
                      static_cast<int32_t>(std::floor(panel.right - corner)),
                      static_cast<int32_t>(std::floor(panel.bottom - corner)));
    SArray<SRect> candidates;
    // An empty inside, or one reaching past the target, falls back to the whole target. For a
    // panel from (20, 20) to (780, 580) in an 800 by 600 target with corner 12, inner is (32,
    // 32)-(768, 568). The bands are then the top and bottom strips across the full width plus the
    // left and right strips between them, none overlapping.
    if (inner.left >= inner.right || inner.top >= inner.bottom || inner.left < 0 || inner.top < 0 || inner.right > w ||
        inner.bottom > h) {
        candidates.append(SRect(0, 0, w, h));
    } else {
        candidates.append(SRect(0, 0, w, inner.top));
        candidates.append(SRect(0, inner.bottom, w, h));
        candidates.append(SRect(0, inner.top, inner.left, inner.bottom));
        candidates.append(SRect(inner.right, inner.top, w, inner.bottom));
    }
    // A scissor with right below left or bottom below top means no clipping; otherwise each band
    // is cut to the scissor, and empty results are dropped.
    const bool clipped = scissor.right >= scissor.left && scissor.bottom >= scissor.top;
    SArray<SRect> bands;
    for (SRect band : candidates) {
        if (clipped) {
            band = SRect(std::max(band.left, scissor.left), std::max(band.top, scissor.top),
                         std::min(band.right, scissor.right), std::min(band.bottom, scissor.bottom));
        }
        if (band.right > band.left && band.bottom > band.top) {
            bands.append(band);
        }
    }
    return bands;
}

} // namespace

void SWindow::onPaint(SGraphics* graphics) {
    // Every layout change is painted, so the native window learns the frame's shape before it is shown.
    updateOpaqueArea();
    SAbstractWindow::onPaint(graphics);
    const SWindow_Style* style = getStyle();
    SGuiContext* context = getContext();
    // The shadow needs a shadow type, a context, the MASK_A render target and the embedded shadow
    // texture; without any of these only the window itself is painted.
    if (style == nullptr || style->getShadow() == EWindowShadowType::NoShadow || context == nullptr ||
        w_background == nullptr) {
        return;
    }
    SRenderTarget* mask = context->getRenderTarget("MASK_A");
    if (mask == nullptr) {
        return;
    }
    const SEmbeddedResources* resources = StyleEmbeddedResources();
    STexture* shadow = resources != nullptr ? resources->m_WindowShadowTexture : nullptr;
    if (shadow == nullptr) {
        return;
    }
    const SRectCornerF radius = w_background->getStyle()->getBorderRadius();
    const SRect saved = graphics->getScissor();
    // Held to the part of the window this pass redraws as well: a pass away from the edges leaves the mask
    // target alone rather than clear it for nothing.
    const SArray<SRect> bands = ShadowBands(w_background->getGeometry(), radius, mask->getWidth(), mask->getHeight(),
                                            graphics->limitScissor(saved));
    if (bands.empty()) {
        return;
    }
    // The current target is kept so drawing returns to it after the mask is written.
    SRenderTarget* own = graphics->getRenderTarget();
    context->noteMaskWrite();
    graphics->setRenderTarget(mask);
    // White marks where the shadow may show; the black rounded fills below, one per band, mark the
    // window body.
    graphics->clear(SColorF::White);
    // The background lies inside the scale layer: its units are the window's times the DPI.
    const float windowScale = getGeometry().getLayoutScale();
    // Window layout scale 2 and background scale 3 give a factor of 1.5, so a background at (10,
    // 10) of size 100 by 80 is filled at (15, 15) with size 150 by 120; a window scale of 0 or
    // less uses factor 1.
    const float factor = windowScale > 0.0f ? w_background->getGeometry().getLayoutScale() / windowScale : 1.0f;
    const SVec2 at = w_background->getGeometry().getAbsolutePosition() * SVec2(factor);
    for (const SRect& band : bands) {
        graphics->setScissor(band);
        graphics->fillRoundRect(SBrush(SColorF(0.0f, 0.0f, 0.0f, 1.0f)), SVec3(at.x, at.y, 0.0f),
                                w_background->getGeometry().getSize() * SVec2(factor),
                                SRectCornerF(radius.top_left * factor, radius.top_right * factor,
                                             radius.bottom_left * factor, radius.bottom_right * factor));
    }
    graphics->setRenderTarget(own);
    // The previous mask texture is saved and restored at the end, with the scissor, so later
    // drawing is not masked.
    STexture* previous = graphics->getMaskTexture();
    graphics->setMaskTexture(mask);
    const SVec2 size = getGeometry().getSize();
    for (const SRect& band : bands) {
        graphics->setScissor(band);
        // The nine-slice texture spans the window's size plus 3 units on each side, keeps 18-unit
        // slice borders, samples the whole texture and is tinted with the shadow colour resolved
        // through the chart.
        graphics->drawTexture9Slice(
            shadow, SVec3(-3.0f, -3.0f, 0.0f), size + SVec2(6.0f), SColorChart::DeRef(style->getShadowColor()),
            SRectF(18.0f),
            SRectF(0.0f, 0.0f, static_cast<float>(shadow->getWidth()), static_cast<float>(shadow->getHeight())));
    }
    graphics->setScissor(saved);
    graphics->setMaskTexture(previous);
}

void SWindow::pinActivation(const char* state) {
    // Background, title bar and title text switch state together; parts not yet built are skipped,
    // so focus events before construction change nothing.
    for (SWidget* widget : {static_cast<SWidget*>(w_background), static_cast<SWidget*>(w_title_bar),
                            static_cast<SWidget*>(w_title_text)}) {
        if (widget != nullptr) {
            widget->setState(U8String(state), true, false);
        }
    }
}

void SWindow::onNativeWindowFocus() {
    pinActivation("active");
}

void SWindow::onNativeWindowLostFocus() {
    pinActivation("normal");
}

void SWindow::onNativeWindowMaximize(bool) {
    // The flag is not used; updateWindowStyle asks the native window itself whether it is
    // maximized.
    updateWindowStyle();
}

void SWindow::requestClose() {
    SAppWindow* native = getAppWindow();
    if (native == nullptr) {
        return;
    }
    // Posted like the system's close command, so that the window may go away after the event that asked.
    native->postClose();
}

void SWindow::requestMinimize() {
    if (SAppWindow* native = getAppWindow()) {
        native->minimize();
    }
}

// Toggles from the native window's own maximized state, not from the glyph's state; nothing
// happens without a native window.
void SWindow::requestMaximizeOrRestore() {
    if (SAppWindow* native = getAppWindow()) {
        if (native->isMaximized()) {
            native->restore();
        } else {
            native->maximize();
        }
    }
}

} // namespace Orv
