/*
 * Shows a message either through an installed hook or in a modal window sized to its text.
 * ShowMessageBox always echoes the message to stderr first, then defers to the hook if one is set.
 * Otherwise it needs video; it measures the text, centres the window on the owner when there is
 * one, and runs it modally. CMessageWindow builds its panel, icon, label and OK button in
 * OnCreateUI and closes itself from the button or the keyboard.
 */
#include "setup/framework/CMessageBox.h"

#include "setup/framework/CApplication.h"
#include "setup/framework/CButton.h"
#include "setup/framework/CCanvas.h"
#include "setup/framework/CFont.h"
#include "setup/framework/CLabel.h"
#include "setup/framework/CPanel.h"
#include "setup/framework/CWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

namespace Setup {

namespace {

// The icon: a coloured disc with "i", "!" or a cross.
class CMessageIcon32 : public CWidget {
public:
    explicit CMessageIcon32(CMessageIcon kind) : m_kind(kind) { acceptsMouse = false; }
    void Paint(CCanvas& canvas) override {
        // The disc colour: red for errors, amber for warnings, blue for information.
        const CColor color = m_kind == CMessageIcon::Error     ? 0xFFE04848
                             : m_kind == CMessageIcon::Warning ? 0xFFF0B429
                                                               : 0xFF3C8CE7;
        const float cx = static_cast<float>(x) + 16.0f;
        const float cy = static_cast<float>(y) + 16.0f;
        canvas.DrawLine(cx, cy, cx, cy, 30.0f, color);
        const CColor mark = 0xFFFFFFFF;
        if (m_kind == CMessageIcon::Error) {
            canvas.DrawLine(cx - 6, cy - 6, cx + 6, cy + 6, 3.0f, mark);
            canvas.DrawLine(cx + 6, cy - 6, cx - 6, cy + 6, 3.0f, mark);
        } else if (m_kind == CMessageIcon::Warning) {
            canvas.DrawLine(cx, cy - 9, cx, cy + 3, 3.0f, mark);
            canvas.DrawLine(cx, cy + 8, cx, cy + 8, 3.5f, mark);
        } else {
            canvas.DrawLine(cx, cy - 8, cx, cy - 8, 3.5f, mark);
            canvas.DrawLine(cx, cy - 3, cx, cy + 9, 3.0f, mark);
        }
    }

private:
    CMessageIcon m_kind;
};

class CMessageWindow : public CWindow {
public:
    CMessageWindow(std::string text, CMessageIcon icon) : m_text(std::move(text)), m_icon(icon) {}

    void OnCreateUI() override {
        const int w = ClientWidth();
        const int h = ClientHeight();
        // One panel covers the whole client area and holds the icon, the label and the OK button.
        CPanel* panel = New<CPanel>(0, 0, w, h, 0xFF1C1E26);
        AddPanel(panel);
        auto* icon = New<CMessageIcon32>(m_icon);
        icon->x = 20;
        icon->y = 20;
        icon->width = icon->height = 32;
        panel->AddWidget(icon);
        auto* label = New<CLabel>();
        // The text starts right of the 32-pixel icon at x = 20, leaving a 16-pixel gap.
        label->x = 68;
        label->y = 24;
        label->text = m_text;
        label->textColor = 0xFFDCDCDC;
        panel->AddWidget(label);
        auto* ok = New<CButton>();
        ok->text = "确定";
        // The button is anchored to the bottom-right corner: 20 pixels from the right and 15 from
        // the bottom.
        ok->x = w - 100;
        ok->y = h - 40;
        ok->width = 80;
        ok->height = 25;
        ok->textColor = 0xFFDCDCDC;
        ok->normalBackground = 0xFF2B2E3B;
        ok->hoverBackground = 0xFF383C4D;
        ok->pressedBackground = 0xFF2F3240;
        ok->onClick = [this] { Destroy(); };
        panel->AddWidget(ok);
    }

    void OnKeyDown(int keycode, int) override {
        // Enter, keypad Enter, Escape and Space all close the message.
        if (keycode == SDLK_RETURN || keycode == SDLK_KP_ENTER || keycode == SDLK_ESCAPE || keycode == SDLK_SPACE) {
            Destroy();
        }
    }

private:
    std::string m_text;
    CMessageIcon m_icon;
};

CMessageHook& MessageHook() {
    static CMessageHook hook;
    return hook;
}

} // namespace

void SetMessageBoxHook(CMessageHook hook) {
    MessageHook() = std::move(hook);
}

void ShowMessageBox(CWindow* owner, const std::string& text, const std::string& caption, CMessageIcon icon) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    // The hook is copied before it is called, so it may call SetMessageBoxHook itself.
    if (const CMessageHook hook = MessageHook()) {
        hook(text, caption, icon);
        return;
    }
    CApplication& application = CApplication::Instance();
    if (!application.EnsureVideo()) {
        return;
    }
    CFont& font = CFont::Instance();
    int textWidth = 0;
    int lines = 0;
    for (size_t start = 0; start <= text.size(); ++lines) {
        const size_t end = text.find('\n', start);
        // The widest line sets the text width.
        textWidth = std::max(textWidth, font.MeasureWidth(std::string_view(text).substr(
                                            start, end == std::string::npos ? std::string::npos : end - start)));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    // 68 pixels for the icon column plus a 24-pixel right margin, kept between 300 and 900: a
    // 150-pixel text gives 300, a 700-pixel text 792.
    const int width = std::clamp(textWidth + 68 + 24, 300, 900);
    // Text height plus 24, at least 52, then 60 for the button row: with lines = 3 and LineHeight
    // 17 this is max(75, 52) + 60 = 135.
    const int height = std::max(lines * std::max(font.LineHeight(), 16) + 24, 52) + 60;
    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    if (owner != nullptr && owner->NativeWindow() != nullptr) {
        int ownerX = 0;
        int ownerY = 0;
        SDL_GetWindowPosition(owner->NativeWindow(), &ownerX, &ownerY);
        // Centres the box on the owner: SDL's window position plus half the owner's client size,
        // minus half the box's size.
        x = ownerX + owner->ClientWidth() / 2 - width / 2;
        y = ownerY + owner->ClientHeight() / 2 - height / 2;
    }
    // A local object, so the window exists only while this call runs.
    CMessageWindow window(text, icon);
    window.fixedSize = true;
    window.maximizable = false;
    window.toolWindow = true;
    if (!window.Create(nullptr, caption, x, y, width, height)) {
        return;
    }
    if (owner != nullptr && owner->NativeWindow() != nullptr) {
        // Created without a parent, it is then tied to the owner so it stays modal over it.
        SDL_SetWindowModalFor(window.NativeWindow(), owner->NativeWindow());
    }
    window.Show();
    SDL_RaiseWindow(window.NativeWindow());
    application.RunModal(&window);
}

} // namespace Setup
