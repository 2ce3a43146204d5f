#pragma once

#include "orvapp/window/SWindowStyle.h"
#include "orvcore/math/SVec2.h"
#include "orvcore/string/U8String.h"
#include "orvgui/widget/SControlWidget.h"

#include <cstdint>
#include <vector>

namespace Orv {

class SAbstractWindow_Style;
class SAppWindow;
class SBorder;
class SGuiContext;

// How show presents the native window.
enum class EWindowShowMode : int32_t { Normal = 0, NoActivate = 1, Maximized = 2, Minimized = 3 };

// The root widget of a native window. Its native window and GUI context are made at the first show and go
// at close (or when the system destroys the native window, which also destroys the tree); hide keeps them.
// The window turns its style into the native window's style, keeps title and size limits in step with it
// and hears the native window's maximize, minimize, focus, file-drop and close notifications through the
// context. It draws no frame: SWindow adds one. GUI thread only.
class SAbstractWindow : public SControlWidget {
    ORV_REFLECT_BODY(SAbstractWindow);

public:
    class ConstructArgs;

    SAbstractWindow();
    // The native window and the context belong to one shown window: windows are not copied.
    SAbstractWindow(const SAbstractWindow&) = delete;
    SAbstractWindow& operator=(const SAbstractWindow&) = delete;
    // Deletes the GUI context when one is left.
    ~SAbstractWindow() override;
    // Default arguments: title "Window", position (0, 0), size (512, 512), no parent window, focusable.
    static ConstructArgs MakeConstructArgs();

    SAbstractWindow_Style* getStyle() const;
    SAbstractWindow_Style* getState(const U8String& name);

    // The first call makes the GUI context and the native window (not for a window that has a parent
    // widget: nothing happens then); every call shows the native window with the mode and asks for a full
    // update.
    void show(EWindowShowMode mode = EWindowShowMode::Normal);
    void hide();
    // Destroys the native window and gives up the GUI context; the widget tree stays, and show builds both
    // anew. Safe inside the window's own event handling.
    void close();

    // The native window's client position (units); (0, 0) before the first show.
    SVec2 getPosition();
    void setPosition(SVec2 position) override;
    // Without a native window the widget's size; with one, the size clamped to the style's limits is given
    // to the native window when it differs from the native size (the context then takes it on).
    void setSize(SVec2 size) override;
    void setTitle(const U8String& title);
    const U8String& getTitle() const { return m_title; }

    SAppWindow* getAppWindow() const { return m_app_window; }
    SGuiContext* getContext() const { return m_context; }
    SAbstractWindow* getParentWindow() const { return m_parent_window; }

    bool destroy() override;
    void destroyAll(bool immediate) override;
    SAbstractConstructArgs* newConstructArgs() override;

    // The native window's style from the window's style.
    virtual SWindowStyle makeNativeWindowStyle();
    // Brings the native window (style, title, size limits) in line with the widget; nothing without one.
    virtual void updateWindowStyle();

    // The native window's style fields that, when changed, are passed on to a window already shown.
    static bool NativeStyleChanged(const SWindowStyle& current, const SWindowStyle& wanted);

    // The rounded panel a window with a see-through background draws itself on (null: none). Its rounded
    // rectangle is reported to the native window at every paint, which cuts the window to it where no
    // compositor blends the see-through margin (as SWindow does with its frame).
    void setOpaquePanel(SBorder* panel) { m_opaque_panel = panel; }

protected:
    void onConstruct(SAbstractConstructArgs* args) override;
    void onStyleUpdate() override;

    SAbstractWindow* asAbstractWindow() override { return this; }
    SGuiContext* getOwnContext() const override { return m_context; }
    SWidget* getParentWindowWidget() override;
    SColorF getClearColor() override;
    // Without a compositor to blend it, a window shows at rest from its first frame: its own fade and turn
    // would show black (its content's animations still play).
    bool drawsOwnPose() override;
    void onPaint(SGraphics* graphics) override;
    void onNativeWindowMaximize(bool maximized) override;
    void onNativeWindowMinimize(bool minimized) override;
    void onNativeWindowFocus() override;
    void onNativeWindowLostFocus() override;
    void onNativeWindowDropFiles(const SArray<SWindowMessageHandler::DrapFile>& files) override;
    // A close request (close box, system keys, the title bar's close button): closes the window.
    void onCloseButtonClick() override;
    void onNativeWindowDestroyed() override;

private:
    SStyle* newStyle(SStyle* source) override;
    // Destroys the native window; the tree stays.
    void destroyNativeWindow();
    // Deletes the retired contexts that no dispatch can still be inside: all of them outside a dispatch, else
    // those retired in an earlier outermost dispatch.
    void deleteRetiredContexts();

    // A context given up by close, with the outermost dispatch it was given up in (0: none).
    struct RetiredContext {
        SGuiContext* context = nullptr;
        uint64_t dispatch = 0;
    };

    U8String m_title;
    SGuiContext* m_context = nullptr; // owned
    // Owned: the contexts of closes, deleted once no dispatch can still be inside them. A window closed, shown
    // and closed again inside one dispatch holds two here.
    std::vector<RetiredContext> m_retired_contexts;
    SAppWindow* m_app_window = nullptr;
    SAbstractWindow* m_parent_window = nullptr; // not owned
    SVec2 m_position;
    bool m_dropping_native = false;    // inside destroyNativeWindow
    SBorder* m_opaque_panel = nullptr; // owned by the widget tree
};

class SAbstractWindow::ConstructArgs : public SControlWidget::ConstructArgs {
public:
    // The main style is a default SAbstractWindow_Style.
    ConstructArgs();
    // Makes the window focusable.
    void construct() override;

    U8String title = U8String("Window");
    SVec2 position = SVec2(0.0f, 0.0f);
    SVec2 size = SVec2(512.0f, 512.0f);
    SAbstractWindow* parentWindow = nullptr;
};

} // namespace Orv
