/*
 * Builds the licence window's layout. OnCreateUI adds one dark panel holding a close button with
 * an icon over it, a title label, a read-only multi-line text edit and a text close button.
 * OnResize then places these against the real client size. Create calls OnResize right after
 * OnCreateUI, so the panel's first size of 1000×1000 and the unplaced widgets are corrected before
 * the window is shown. Both close buttons call Destroy.
 */
#include "setup/installer/CEULAWindow.h"

#include "setup/framework/CButton.h"
#include "setup/framework/CImage.h"
#include "setup/framework/CLabel.h"
#include "setup/framework/CPanel.h"
#include "setup/framework/CTextEdit.h"

namespace Setup::Installer {

void CEULAWindow::OnCreateUI() {
    m_panel = New<CPanel>(0, 0, 1000, 1000, 0xFF1C1E26);
    AddPanel(m_panel);

    m_closeButton = New<CButton>();
    m_closeButton->SetPosition(ClientWidth() - 40, 0);
    m_closeButton->width = 40;
    m_closeButton->height = 28;
    m_closeButton->text.clear();
    // The zero alpha leaves the button invisible until it is hovered or pressed, when it shows a
    // red tint behind the icon.
    m_closeButton->normalBackground = 0x00FFFFFF;
    m_closeButton->hoverBackground = 0x64FF0000;
    m_closeButton->pressedBackground = 0x50FF0000;
    m_closeButton->onClick = [this] { Destroy(); };
    m_panel->AddWidget(m_closeButton);

    m_closeIcon = New<CImage>();
    m_closeIcon->LoadPng(m_closeIconPng, m_closeIconSize);
    m_closeIcon->x = ClientWidth() - 40;
    m_closeIcon->width = 40;
    m_closeIcon->height = 28;
    m_panel->AddWidget(m_closeIcon);

    auto* title = New<CLabel>();
    title->x = 6;
    title->y = 6;
    title->text = "用户许可协议";
    title->textColor = 0xFFF0F0F0;
    m_panel->AddWidget(title);

    m_edit = New<CTextEdit>();
    m_edit->x = 8;
    m_edit->y = 28;
    m_edit->multiLine = true;
    m_edit->readOnly = true;
    m_edit->noHorizontalScroll = true;
    m_edit->textColor = 0xFFFFFFFF;
    m_edit->background = 0xFF2B2E3B;
    m_edit->SetText(m_licenceText);
    m_panel->AddWidget(m_edit);

    m_closeTextButton = New<CButton>();
    m_closeTextButton->text = "关闭";
    m_closeTextButton->width = 80;
    m_closeTextButton->height = 20;
    m_closeTextButton->textColor = 0xFFDCDCDC;
    m_closeTextButton->normalBackground = 0xFF2B2E3B;
    m_closeTextButton->hoverBackground = 0xFF383C4D;
    m_closeTextButton->pressedBackground = 0xFF2F3240;
    m_closeTextButton->onClick = [this] { Destroy(); };
    m_panel->AddWidget(m_closeTextButton);
}

void CEULAWindow::OnResize(int width, int height) {
    // The check skips any resize that comes before the widgets exist.
    if (m_panel == nullptr) {
        return;
    }
    m_closeTextButton->SetPosition(width - 84, height - 24);
    m_closeButton->SetPosition(width - 40, 0);
    m_closeIcon->SetPosition(width - 40, 0);
    m_panel->width = width;
    m_panel->height = height;
    // The edit is inset 8 px at the sides and 28 px at top and bottom. On a 600×400 window it is
    // 584×344 at (8,28), and the text button sits at (516,376).
    m_edit->SetSize(width - 2 * m_edit->x, height - 2 * m_edit->y);
    // Only the title strip left of the 40-px close button drags the window.
    SetDragRegion({{0, 0, width - 40, 28, true}});
    InvalidateAll();
}

} // namespace Setup::Installer
