#pragma once

#include "orvgui/controls/SAbstractWindow.h"
#include "orvgui/widget/SBorder.h"

namespace Orv {

class SAppWindowHitArea;
class SButtonBox;
class SLabel;
class SScaleBox;
class SSvgIcon;
class SVerticalBox;
class SWindow_Style;

// The standard decorated window. Its native window is frameless; the window draws its own frame inside it:
// a rounded background with border, a title bar with title and minimize, maximize/restore and close
// buttons, invisible resize edges, a soft shadow around the background and the content area that takes all
// children. While the native window is maximized the frame has no margin, no rounded corners and no resize
// edges. The title buttons are button boxes holding SVG glyphs, and the whole frame sits in a scale box
// scaled by the style's DPI. The frame widgets that style sheets and widget XML may reach are reflected
// as "w-..." fields ("w-title-bar", "w-close-button", ...). GUI thread only.
class SWindow : public SAbstractWindow {
    ORV_REFLECT_BODY(SWindow);

public:
    class ConstructArgs;

    SWindow();
    ~SWindow() override;
    // Default arguments: those of SAbstractWindow, a default SWindow_Style and a default background border.
    static ConstructArgs MakeConstructArgs();

    SWindow_Style* getStyle() const;
    SWindow_Style* getState(const U8String& name);

    // The client area: children added to the window go here.
    SBox* getContent() const { return m_content; }
    SWidget* getPopupLayer() override { return m_popup_layer; }
    // Where the visible frame begins: the background's position within the window.
    SVec2 getFrameOffset() const;
    float getDpi() const { return 1.0f; }

    // The frame widgets, for style code and tests.
    SScaleBox* getScaleLayer() const { return w_scale_layer; }
    SBorder* getBackground() const { return w_background; }
    SVerticalBox* getFrameBox() const { return m_frame_box; }
    SBox* getResizeLayer() const { return m_resize_layer; }
    SBox* getOuterBox() const { return m_outer_box; }
    SBorder* getTitleBar() const { return w_title_bar; }
    SLabel* getTitleText() const { return w_title_text; }
    SSvgIcon* getTitleIcon() const { return w_title_icon; }
    SButtonBox* getMinimizeButton() const { return w_minimize_button; }
    SButtonBox* getMaximizeButton() const { return w_maximize_button; }
    SButtonBox* getCloseButton() const { return w_close_button; }
    SSvgIcon* getMinimizeIcon() const { return w_minimize_icon; }
    SSvgIcon* getMaximizeIcon() const { return w_maximize_icon; }
    SSvgIcon* getCloseIcon() const { return w_close_icon; }

    void addWidget(SWidget* child, int index = INT32_MAX, short zHint = 0) override;
    void clearChildren() override;
    SAbstractConstructArgs* newConstructArgs() override;

    void updateWindowStyle() override;
    SWindowStyle makeNativeWindowStyle() override;

    // What the title buttons do; nothing without a native window. Close asks the native window to close as
    // the system's close command does (the request comes back through onCloseButtonClick after the current
    // event); maximize restores a maximized window.
    void requestClose();
    void requestMinimize();
    void requestMaximizeOrRestore();

protected:
    void onConstruct(SAbstractConstructArgs* args) override;
    void onConstruct_SetupChildren(SArray<SConstructProxyWidget>& children) override;
    void onPaint(SGraphics* graphics) override;
    void onArrange(SArray<SWidget*>& children) override;
    void onNativeWindowMaximize(bool maximized) override;
    void onNativeWindowFocus() override;
    void onNativeWindowLostFocus() override;
    // Transparent: the area around the frame stays see-through.
    SColorF getClearColor() override;

private:
    SStyle* newStyle(SStyle* source) override;
    void pinActivation(const char* state);
    // Tells the native window where the frame paints opaque (the background's rounded rectangle).
    void updateOpaqueArea();
    // The parts onConstruct builds, in order: the resize, pop-up and content layers; the close, maximize
    // and minimize buttons; the caption (title icon and text) and the title bar around it and the buttons;
    // the frame box, the background, the outer box and the scale layer.
    void constructLayers();
    void constructTitleButtons();
    SAppWindowHitArea* constructCaption(const SWindow_Style& style);
    void constructTitleBar(const SWindow_Style& style, SAppWindowHitArea* caption);
    void constructFrame(const SWindow_Style& style, const ConstructArgs* own);

    SBox* m_content = nullptr;
    SScaleBox* w_scale_layer = nullptr;
    SBox* m_outer_box = nullptr;
    SVerticalBox* m_frame_box = nullptr;
    SBox* m_resize_layer = nullptr;
    SBox* m_popup_layer = nullptr;
    SBorder* w_background = nullptr;
    SBorder* w_title_bar = nullptr;
    SLabel* w_title_text = nullptr;
    SButtonBox* w_minimize_button = nullptr;
    SButtonBox* w_maximize_button = nullptr;
    SButtonBox* w_close_button = nullptr;
    SSvgIcon* w_title_icon = nullptr;
    SSvgIcon* w_minimize_icon = nullptr;
    SSvgIcon* w_maximize_icon = nullptr;
    SSvgIcon* w_close_icon = nullptr;
};

class SWindow::ConstructArgs : public SAbstractWindow::ConstructArgs {
public:
    // The main style is a default SWindow_Style.
    ConstructArgs();

    // The arguments of the window background.
    SBorder::ConstructArgs background;
};

} // namespace Orv
