#include "orvgui/controls/SWindow.h"

#include "orvapp/graphics/SBrush.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvapp/graphics/SPen.h"
#include "orvapp/renderer/SRenderTarget.h"
#include "orvapp/window/SAppWindow.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/SAppWindowHitArea.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SLabel.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/resource/SEmbeddedResources.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SBox_Style.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/style/SWindow_Style.h"
#include "orvgui/style/StyleDefaults.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/widget/SPointerEvent.h"

#include <cassert>
#include <cmath>

namespace Orv {

ORV_REFLECT_CLASS(SWindow, SAbstractWindow);
ORV_REFLECT_FIELDS(SWindow) {}

namespace {

// A title-bar button: a flat border that switches its "press" state itself, runs its action on a release
// over it and draws its glyph. FIXME: SButtonBox with the SVG glyphs (SSvgIcon) and the background-colour
// transition once those controls are on main; the title icon (m_SvgIcon) waits for SSvgIcon too.
class TitleButton : public SBorder {
public:
    enum class Glyph { Minimize, Maximize, Close };

    TitleButton(SWindow* window, Glyph glyph) : m_window(window), m_glyph(glyph) {}

protected:
    SEventReply onMouseDown(const SPointerEvent&) override {
        setState(U8String("press"), false, false);
        SEventReply reply;
        reply.m_capture = this;
        reply.m_handled = true;
        return reply;
    }
    SEventReply onMouseUp(const SPointerEvent& event) override {
        setState(U8String(isMouseEnter() && !event.m_outside ? "hover" : "normal"), false, false);
        if (!event.m_outside) {
            switch (m_glyph) {
            case Glyph::Minimize:
                m_window->requestMinimize();
                break;
            case Glyph::Maximize:
                m_window->requestMaximizeOrRestore();
                break;
            case Glyph::Close:
                m_window->requestClose();
                break;
            }
        }
        SEventReply reply;
        reply.m_release_capture = true;
        reply.m_handled = true;
        return reply;
    }
    void onPaint(SGraphics* graphics) override {
        SBorder::onPaint(graphics);
        const SVec2 size = getGeometry().getSize();
        const float cx = std::floor(size.x / 2.0f);
        const float cy = std::floor(size.y / 2.0f);
        const SColorF ink = SColorChart::DeRef(ChartRef(&SColorChart::m_Text));
        const SPen pen(ink, 1.0f, EStrokeAlign::Center, ECapStyle::Flat);
        switch (m_glyph) {
        case Glyph::Minimize:
            graphics->fillRect(SBrush(ink), SVec3(cx - 5.0f, cy, 0.0f), SVec2(10.0f, 1.0f));
            break;
        case Glyph::Maximize: {
            SAppWindow* native = m_window->getAppWindow();
            if (native != nullptr && native->isMaximized()) {
                graphics->drawRect(pen, SVec3(cx - 3.0f, cy - 5.0f, 0.0f), SVec2(8.0f, 8.0f), SRectF(1.0f));
                graphics->fillRect(SBrush(SColorChart::DeRef(ChartRef(&SColorChart::m_WindowBackground))),
                                   SVec3(cx - 5.0f, cy - 3.0f, 0.0f), SVec2(8.0f, 8.0f));
                graphics->drawRect(pen, SVec3(cx - 5.0f, cy - 3.0f, 0.0f), SVec2(8.0f, 8.0f), SRectF(1.0f));
            } else {
                graphics->drawRect(pen, SVec3(cx - 5.0f, cy - 5.0f, 0.0f), SVec2(10.0f, 10.0f), SRectF(1.0f));
            }
            break;
        }
        case Glyph::Close:
            graphics->drawLine(pen, SVec3(cx - 5.0f, cy - 5.0f, 0.0f), SVec3(cx + 5.0f, cy + 5.0f, 0.0f));
            graphics->drawLine(pen, SVec3(cx + 5.0f, cy - 5.0f, 0.0f), SVec3(cx - 5.0f, cy + 5.0f, 0.0f));
            break;
        }
    }

private:
    SWindow* m_window;
    Glyph m_glyph;
};

template <typename S> S* NewStyle() {
    return new S();
}

// Every corner less the left border width (the inner shape of a rounded border).
SRectCornerF InnerRadius(const SRectCornerF& radius, const SRectF& border) {
    return SRectCornerF(radius.top_left - border.left, radius.top_right - border.left, radius.bottom_left - border.left,
                        radius.bottom_right - border.left);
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

void SWindow::onConstruct(SAbstractConstructArgs* args) {
    SAbstractWindow::onConstruct(args);
    const SWindow_Style* style = getStyle();
    assert(style != nullptr);
    auto* own = dynamic_cast<ConstructArgs*>(args);

    // Resize layer: eight invisible hit areas along the edges and at the corners.
    {
        struct Edge {
            SAppWindow::HitArea kind;
            EHAlign h;
            EVAlign v;
            float width, height; // 0: follows the window
        };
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
            hitArgs.kind = static_cast<int>(edge.kind);
            hitArgs.targetWindow = this;
            auto* hit = new SAppWindowHitArea();
            hit->construct(&hitArgs);
            layerArgs[hit];
        }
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
        contentStyle->Clip(EClipType::ClipToBounds, false).Padding(SRectF(0.0f), false).Fill(true, false);
        SBox::ConstructArgs contentArgs;
        contentArgs.style = SStyleAdaper(contentStyle);
        m_content = new SBox();
        m_content->construct(&contentArgs);
    }

    // Title buttons from one template: flat, 44 wide, hover and press backgrounds.
    const auto makeButton = [this](TitleButton::Glyph glyph, const char* classes, SColorF normal, SColorF hover,
                                   SColorF press) {
        auto* buttonStyle = NewStyle<SBorder_Style>();
        buttonStyle->Border(SRectF(0.0f), false).BorderRadius(SRectCornerF(0.0f), false).BackgroundColor(normal, false);
        buttonStyle->Width(44.0f, false);
        SBorder::ConstructArgs buttonArgs;
        buttonArgs.style = SStyleAdaper(buttonStyle);
        buttonArgs.className = U8String(classes);
        if (auto* hoverStyle = dynamic_cast<SBorder_Style*>(buttonArgs.getState(U8String("hover")))) {
            hoverStyle->Border(SRectF(0.0f), true).BorderRadius(SRectCornerF(0.0f), true).BackgroundColor(hover, true);
        }
        if (auto* pressStyle = dynamic_cast<SBorder_Style*>(buttonArgs.getState(U8String("press")))) {
            pressStyle->Border(SRectF(0.0f), true).BorderRadius(SRectCornerF(0.0f), true).BackgroundColor(press, true);
        }
        auto* button = new TitleButton(this, glyph);
        button->construct(&buttonArgs);
        return button;
    };
    m_close_button =
        makeButton(TitleButton::Glyph::Close, "window-title-close-button", SColorF(1.0f, 0.0f, 0.0f, 0.0f),
                   ChartRef(&SColorChart::m_WindowCloseButtonHover), ChartRef(&SColorChart::m_WindowCloseButtonPress));
    m_maximize_button =
        makeButton(TitleButton::Glyph::Maximize, "window-title-maximize-button", SColorF::Transparent,
                   ChartRef(&SColorChart::m_WindowButtonHover), ChartRef(&SColorChart::m_WindowButtonPress));
    m_minimize_button =
        makeButton(TitleButton::Glyph::Minimize, "window-title-minimize-button", SColorF::Transparent,
                   ChartRef(&SColorChart::m_WindowButtonHover), ChartRef(&SColorChart::m_WindowButtonPress));

    // Title text.
    {
        auto* textStyle = NewStyle<SLabel_Style>();
        textStyle->TextOverflow(ETextOverflow::Ellipsis, false).TextVAlign(ETextVAlign::Center, false);
        textStyle->Margin(SRectF(5.0f, 0.0f, 0.0f, 0.0f), false).VAlign(EVAlign::Center, false).Fill(true, false);
        SLabel::ConstructArgs textArgs;
        textArgs.style = SStyleAdaper(textStyle);
        textArgs.className = U8String("window-title-text");
        textArgs.Text(getTitle());
        m_title_text = new SLabel();
        m_title_text->construct(&textArgs);
    }

    // Caption: a hit area that moves the window, holding the title.
    SAppWindowHitArea* caption = nullptr;
    {
        auto* rowStyle = NewStyle<SStackBox_Style>();
        SStackBox::ConstructArgs rowArgs = SHorizontalBox::MakeConstructArgs();
        rowArgs.style = SStyleAdaper(rowStyle);
        rowArgs.Direction(ELayoutDir::Horizontal);
        rowArgs[m_title_text];
        auto* captionRow = new SHorizontalBox();
        captionRow->construct(&rowArgs);

        auto* captionStyle = NewStyle<SControlWidget_Style>();
        captionStyle->Fill(true, false);
        SAppWindowHitArea::ConstructArgs captionArgs;
        captionArgs.style = SStyleAdaper(captionStyle);
        captionArgs.kind = static_cast<int>(SAppWindow::HitArea::Caption);
        captionArgs.targetWindow = this;
        captionArgs[captionRow];
        caption = new SAppWindowHitArea();
        caption->construct(&captionArgs);
    }

    // Title row and title bar.
    {
        SStackBox::ConstructArgs rowArgs = SHorizontalBox::MakeConstructArgs();
        rowArgs.Direction(ELayoutDir::Horizontal);
        rowArgs[caption];
        rowArgs[m_minimize_button];
        rowArgs[m_maximize_button];
        rowArgs[m_close_button];
        auto* titleRow = new SHorizontalBox();
        titleRow->construct(&rowArgs);

        auto* barStyle = NewStyle<SBorder_Style>();
        barStyle->BackgroundColor(SColorF::Transparent, false).Border(SRectF(0.0f), false);
        barStyle->Height(style->getTitleHeight(), false).Margin(SRectF(0.0f), false);
        if (style->getTitleHeight() <= 0.0f) {
            barStyle->Visibility(EVisibility::Collapsed, false);
        }
        SBorder::ConstructArgs barArgs;
        barArgs.style = SStyleAdaper(barStyle);
        barArgs.className = U8String("window-title-bar");
        if (auto* active = dynamic_cast<SBorder_Style*>(barArgs.getState(U8String("active")))) {
            active->BackgroundColor(ChartRef(&SColorChart::m_WindowActiveTitle), true);
        }
        barArgs[titleRow];
        m_title_bar = new SBorder();
        m_title_bar->construct(&barArgs);
    }

    // Frame box: title bar above content, clipped to the inner rounded shape.
    {
        auto* frameStyle = NewStyle<SStackBox_Style>();
        frameStyle->Clip(EClipType::Mask, false)
            .ClipRadius(InnerRadius(style->getBorderRadius(), style->getBorder()), false);
        SStackBox::ConstructArgs frameArgs = SVerticalBox::MakeConstructArgs();
        frameArgs.style = SStyleAdaper(frameStyle);
        frameArgs.Direction(ELayoutDir::Vertical);
        frameArgs[m_title_bar];
        frameArgs[m_content];
        m_frame_box = new SVerticalBox();
        m_frame_box->construct(&frameArgs);
    }

    // Background: the visible window body.
    {
        SBorder::ConstructArgs backgroundArgs = own != nullptr ? own->background : SBorder::MakeConstructArgs();
        if (backgroundArgs.style.get() == nullptr) {
            backgroundArgs.style = SStyleAdaper(new SBorder_Style());
        }
        if (auto* backgroundStyle = dynamic_cast<SBorder_Style*>(backgroundArgs.style.get())) {
            backgroundStyle->BorderRadius(style->getBorderRadius(), false)
                .Border(style->getBorder(), false)
                .BackgroundColor(style->getBackgroundColor(), false)
                .BorderColor(style->getBorderColor(), false);
            backgroundStyle->Margin(style->getBackgroundMargin(), false);
        }
        backgroundArgs.className = U8String("window-background");
        backgroundArgs[m_frame_box];
        backgroundArgs[m_popup_layer];
        m_background = new SBorder();
        m_background->construct(&backgroundArgs);
    }

    // Outer box and scale layer.
    {
        auto* outerStyle = NewStyle<SBox_Style>();
        outerStyle->Margin(SRectF(0.0f), false);
        SBox::ConstructArgs outerArgs;
        outerArgs.style = SStyleAdaper(outerStyle);
        outerArgs[m_background];
        outerArgs[m_resize_layer];
        m_outer_box = new SBox();
        m_outer_box->construct(&outerArgs);

        // FIXME: an SScaleBox once it is on main; the layout scale of a plain box scales the frame meanwhile.
        auto* scaleStyle = NewStyle<SBox_Style>();
        scaleStyle->Margin(SRectF(0.0f), false);
        SBox::ConstructArgs scaleArgs;
        scaleArgs.style = SStyleAdaper(scaleStyle);
        scaleArgs[m_outer_box];
        m_scale_layer = new SBox();
        m_scale_layer->construct(&scaleArgs);
        m_scale_layer->setLayoutScale(style->getDPI());
    }
    SAbstractWindow::addWidget(m_scale_layer);
    updateWindowStyle();
}

void SWindow::onConstruct_SetupChildren(SArray<SConstructProxyWidget>& children) {
    for (SConstructProxyWidget& child : children) {
        if (child.widget != nullptr) {
            m_content->addWidget(child.widget);
        }
    }
}

void SWindow::addWidget(SWidget* child, int index, short zHint) {
    if (m_content == nullptr) {
        SAbstractWindow::addWidget(child, index, zHint);
        return;
    }
    m_content->addWidget(child, index, zHint);
}

void SWindow::clearChildren() {
    if (m_content != nullptr) {
        m_content->clearChildren();
    }
}

SVec2 SWindow::getFrameOffset() const {
    return m_background != nullptr ? m_background->getGeometry().getAbsolutePosition() : SVec2(0.0f);
}

SColorF SWindow::getClearColor() {
    return SColorF::Transparent;
}

SWindowStyle SWindow::makeNativeWindowStyle() {
    SWindowStyle native;
    const SWindow_Style* style = getStyle();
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
    SAbstractWindow::updateWindowStyle();
    SWindow_Style* style = getStyle();
    if (style == nullptr || m_background == nullptr) {
        return;
    }
    if (m_title_text != nullptr && m_title_text->getText() != getTitle()) {
        m_title_text->setText(getTitle());
    }
    SBorder_Style* background = m_background->getStyle();
    background->setMargin(style->getBackgroundMargin());
    if (m_scale_layer->getGeometry().getLayoutScale() != style->getDPI()) {
        m_scale_layer->setLayoutScale(style->getDPI());
    }

    SAppWindow* native = getAppWindow();
    const bool maximized = native != nullptr && native->isMaximized();
    SWidget_Style* titleBar = m_title_bar->getStyle();
    if (maximized) {
        m_maximize_button->setState(U8String("maximized"), true, true);
        titleBar->setHeight(style->getMaximizeTitleHeight());
        background->setBorder(SRectF(0.0f));
        background->setBorderRadius(SRectCornerF(0.0f));
        background->setMargin(SRectF(0.0f));
        m_frame_box->getStyle()->setClip(EClipType::NoClip);
        m_resize_layer->getStyle()->setVisibility(EVisibility::Collapsed);
    } else {
        m_maximize_button->setState(U8String("normal"), true, true);
        titleBar->setHeight(style->getTitleHeight());
        background->setBorder(style->getBorder());
        background->setBorderRadius(style->getBorderRadius());
        background->setMargin(style->getBackgroundMargin());
        m_frame_box->getStyle()->setClip(EClipType::Mask);
        m_resize_layer->getStyle()->setVisibility(style->getResizable() ? EVisibility::Visible
                                                                        : EVisibility::Collapsed);
    }

    m_minimize_button->getStyle()->setEnabled(style->getAllowMinimize());
    m_maximize_button->getStyle()->setEnabled(style->getAllowMaximize());
    m_close_button->getStyle()->setEnabled(style->getAllowClose());
    const EVisibility boxes =
        style->getAllowMinimize() || style->getAllowMaximize() ? EVisibility::Visible : EVisibility::Collapsed;
    m_minimize_button->getStyle()->setVisibility(boxes);
    m_maximize_button->getStyle()->setVisibility(boxes);

    const bool noTitle = style->getFrame() == EWindowFrameType::NoFrame || style->getTitleHeight() <= 0.0f;
    titleBar->setVisibility(noTitle ? EVisibility::Collapsed : EVisibility::Visible);
    background->setBackgroundColor(style->getBackgroundColor());
    m_frame_box->getStyle()->setClipRadius(InnerRadius(style->getBorderRadius(), style->getBorder()));
}

void SWindow::onArrange(SArray<SWidget*>& children) {
    const SWindow_Style* style = getStyle();
    if (style != nullptr && m_scale_layer != nullptr &&
        m_scale_layer->getGeometry().getLayoutScale() != style->getDPI()) {
        m_scale_layer->setLayoutScale(style->getDPI());
    }
    SAppWindow* native = getAppWindow();
    if (native != nullptr && m_outer_box != nullptr) {
        SRectF padding(0.0f);
        if (native->isMaximized()) {
            // Keeps the frame on the monitor when the system lets a maximized window reach past it.
            const SRect overflow = native->getPixelOverflowRect();
            float scale = m_outer_box->getGeometry().getLayoutScale();
            scale = scale > 0.0f ? scale : 1.0f;
            padding = SRectF(std::floor(static_cast<float>(overflow.left) / scale),
                             std::floor(static_cast<float>(overflow.top) / scale),
                             std::floor(static_cast<float>(overflow.right) / scale),
                             std::floor(static_cast<float>(overflow.bottom) / scale));
        }
        if (m_outer_box->getStyle()->getPadding() != padding) {
            m_outer_box->getStyle()->setPadding(padding);
        }
    }
    SAbstractWindow::onArrange(children);
}

void SWindow::onPaint(SGraphics* graphics) {
    SAbstractWindow::onPaint(graphics);
    const SWindow_Style* style = getStyle();
    SGuiContext* context = getContext();
    if (style == nullptr || style->getShadow() == EWindowShadowType::NoShadow || context == nullptr ||
        m_background == nullptr) {
        return;
    }
    SRenderTarget* mask = context->getRenderTarget("MASK_A");
    if (mask == nullptr) {
        return;
    }
    if (m_resources == nullptr) {
        m_resources = std::make_unique<SEmbeddedResources>();
    }
    STexture* shadow = m_resources->m_WindowShadowTexture;
    if (shadow == nullptr) {
        return;
    }
    SRenderTarget* own = graphics->getRenderTarget();
    graphics->setRenderTarget(mask);
    graphics->clear(SColorF::White);
    const SVec2 at = m_background->getGeometry().getAbsolutePosition();
    graphics->fillRoundRect(SBrush(SColorF(0.0f, 0.0f, 0.0f, 1.0f)), SVec3(at.x, at.y, 0.0f),
                            m_background->getGeometry().getSize(), m_background->getStyle()->getBorderRadius());
    graphics->setRenderTarget(own);
    STexture* previous = graphics->getMaskTexture();
    graphics->setMaskTexture(mask);
    const SVec2 size = getGeometry().getSize();
    graphics->drawTexture9Slice(
        shadow, SVec3(-3.0f, -3.0f, 0.0f), size + SVec2(6.0f), SColorChart::DeRef(style->getShadowColor()),
        SRectF(18.0f),
        SRectF(0.0f, 0.0f, static_cast<float>(shadow->getWidth()), static_cast<float>(shadow->getHeight())));
    graphics->setMaskTexture(previous);
}

void SWindow::pinActivation(const char* state) {
    for (SWidget* widget : {static_cast<SWidget*>(m_background), static_cast<SWidget*>(m_title_bar),
                            static_cast<SWidget*>(m_title_text)}) {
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
