/*
 * Declares the licence window. It keeps the licence text and a close-icon PNG until OnCreateUI
 * builds the widgets, and it exposes the text edit.
 */
#pragma once

#include "setup/framework/CWindow.h"

#include <string>

namespace Setup {
class CButton;
class CImage;
class CPanel;
class CTextEdit;
} // namespace Setup

namespace Setup::Installer {

// The licence window: a resizable frameless window showing the licence text read-only.
class CEULAWindow : public CWindow {
public:
    // The icon bytes are kept only as a pointer and are read in OnCreateUI, so they must stay
    // valid until Create has run.
    explicit CEULAWindow(std::string licenceText, const unsigned char* closeIconPng, std::size_t closeIconSize)
        : m_licenceText(std::move(licenceText)), m_closeIconPng(closeIconPng), m_closeIconSize(closeIconSize) {}

    void OnCreateUI() override;
    void OnResize(int width, int height) override;

    CTextEdit* TextEdit() const { return m_edit; }

private:
    std::string m_licenceText;
    const unsigned char* m_closeIconPng;
    std::size_t m_closeIconSize;
    CPanel* m_panel = nullptr;
    CTextEdit* m_edit = nullptr;
    CButton* m_closeButton = nullptr;
    CImage* m_closeIcon = nullptr;
    CButton* m_closeTextButton = nullptr;
};

} // namespace Setup::Installer
