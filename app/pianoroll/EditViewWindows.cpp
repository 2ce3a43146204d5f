/*
 * Opens, tracks and closes the piano roll's dialog windows through weak widget references. Each
 * open call first destroys and clears the live window of its kind. It then fills the construct
 * args through Place and makes the window with its class's newInstance and construct. The
 * reference is stored and the window shown only when making succeeded. Getters and closers both go
 * through LiveWindow, so a reference to an already destroyed window counts as none.
 */
#include "app/pianoroll/EditViewWindows.h"

#include "app/dialogs/UIBPMAndTimeSignatureSettingWindow.h"
#include "app/dialogs/UICommentMarkerSettingWindow.h"
#include "app/dialogs/UIScaleWindow.h"
#include "app/dialogs/UIVelocityWindow.h"
#include "app/services/WindowPlacement.h"
#include "orvcore/reflect/SClass.h"
#include "orvgui/controls/SAbstractWindow.h"
#include "orvgui/style/SAbstractWindow_Style.h"

#include <memory>

namespace Qvk {

namespace {

// A reference can still point at a destroyed window, so both an empty reference and a destroyed
// window give null.
template <typename W> W* LiveWindow(const Orv::SWidgetRef<W>& ref) {
    W* window = ref.get();
    return window != nullptr && !window->isDestroyed() ? window : nullptr;
}

// The reference is cleared even when the window was already gone, so getters then return null.
template <typename W> void DestroyOpen(Orv::SWidgetRef<W>& ref) {
    if (W* window = LiveWindow(ref)) {
        window->destroyAll(false);
    }
    ref = nullptr;
}

// Made by class, as the program makes every dialog.
template <typename W> W* MakeWindow(typename W::ConstructArgs& args) {
    // Null when the class makes no instance or one that is not a W; construct is then skipped and
    // the caller neither stores nor shows anything.
    auto* window = dynamic_cast<W*>(W::StaticClass()->newInstance());
    if (window != nullptr) {
        window->construct(&args);
    }
    return window;
}

template <typename Args> void Place(Args& args, Orv::SWidget* view, const Orv::SVec2& size) {
    // Without a view the window gets a null parent, and GetCenteredWindowPosition gets a null
    // root.
    Orv::SAbstractWindow* root = view != nullptr ? view->getRootWindow() : nullptr;
    args.parentWindow = root;
    args.size = size;
    args.position = GetCenteredWindowPosition(size, root);
    // Only a window style is switched; any other style is left as set.
    if (auto* style = dynamic_cast<Orv::SAbstractWindow_Style*>(args.style.get())) {
        style->AutoSize(false, true);
    }
}

} // namespace

UIScaleWindow* EditViewWindows::openScaleWindow() {
    DestroyOpen(m_scale_window);
    UIScaleWindow::ConstructArgs args = UIScaleWindow::MakeConstructArgs();
    Place(args, m_view, Orv::SVec2(200.0f, 160.0f));
    args.editView = m_view;
    UIScaleWindow* window = MakeWindow<UIScaleWindow>(args);
    if (window != nullptr) {
        m_scale_window = window;
        window->show();
    }
    return window;
}

UIVelocityWindow* EditViewWindows::openVelocityWindow() {
    DestroyOpen(m_velocity_window);
    UIVelocityWindow::ConstructArgs args = UIVelocityWindow::MakeConstructArgs();
    Place(args, m_view, Orv::SVec2(170.0f, 140.0f));
    args.editView = m_view;
    UIVelocityWindow* window = MakeWindow<UIVelocityWindow>(args);
    if (window != nullptr) {
        m_velocity_window = window;
        window->show();
        // Among these windows, only the velocity window takes the keyboard focus when opened.
        window->focus(false);
    }
    return window;
}

UITimeMarkerSettingWindow* EditViewWindows::openMarkerSettingWindow(int32_t kind, bool isNew,
                                                                    Project::TimeMarker* marker, uint32_t tick) {
    // The open marker window is destroyed before kind is checked, so a call with an unknown kind
    // still closes it and returns null.
    DestroyOpen(m_marker_window);
    UITimeMarkerSettingWindow* window = nullptr;
    auto fill = [&](UITimeMarkerSettingWindow::ConstructArgs& args, const Orv::SVec2& size) {
        Place(args, m_view, size);
        args.view = m_view;
        // For a new marker the passed marker is dropped, and only tick places it.
        args.marker = isNew ? nullptr : marker;
        args.tick = tick;
        args.isNew = isNew;
    };
    if (kind == BPMAndTimeSignature) {
        UIBPMAndTimeSignatureSettingWindow::ConstructArgs args =
            UIBPMAndTimeSignatureSettingWindow::MakeConstructArgs();
        fill(args, Orv::SVec2(180.0f, 200.0f));
        window = MakeWindow<UIBPMAndTimeSignatureSettingWindow>(args);
    } else if (kind == Comment) {
        UICommentMarkerSettingWindow::ConstructArgs args = UICommentMarkerSettingWindow::MakeConstructArgs();
        fill(args, Orv::SVec2(240.0f, 160.0f));
        window = MakeWindow<UICommentMarkerSettingWindow>(args);
    }
    if (window != nullptr) {
        m_marker_window = window;
        window->show();
    }
    return window;
}

void EditViewWindows::closeScaleWindow() {
    DestroyOpen(m_scale_window);
}

void EditViewWindows::closeMarkerWindow() {
    DestroyOpen(m_marker_window);
}

UIScaleWindow* EditViewWindows::getScaleWindow() const {
    return LiveWindow(m_scale_window);
}

UIVelocityWindow* EditViewWindows::getVelocityWindow() const {
    return LiveWindow(m_velocity_window);
}

UITimeMarkerSettingWindow* EditViewWindows::getMarkerWindow() const {
    return LiveWindow(m_marker_window);
}

} // namespace Qvk
