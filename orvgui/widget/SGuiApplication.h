#pragma once

#include "orvcore/container/SArray.h"

namespace Orv {

class SStyleSheet;
class U8String;
class SWidget;

// The toolkit's GUI application. This part holds the deferred deletion of destroyed widgets: a widget
// destroyed during a frame is deleted at the end of it (cleanDeprecatedWidgets), so that a widget may
// destroy itself or its ancestors from inside its own handlers.
// FIXME: the application base (SApplication), init, the frame hooks, the colour chart, the style sheet
// and the property handlers come with the GUI application's own work.
// GUI thread only.
class SGuiApplication {
public:
    SGuiApplication();
    SGuiApplication(const SGuiApplication&) = delete;
    SGuiApplication& operator=(const SGuiApplication&) = delete;
    // Deletes the widgets still waiting.
    virtual ~SGuiApplication();

    // The running GUI application, or null.
    static SGuiApplication* Get();

    // Releases every waiting widget through its own class, in the order they were destroyed.
    void cleanDeprecatedWidgets();
    int getDeprecatedWidgetCount() const { return m_deprecated_widgets.size(); }

    // The application-wide style sheet, or null (held by SApplicationStyleSheet until the application
    // owns it).
    SStyleSheet* getStyleSheet() const;
    bool setStyleSheet(const U8String& text);
    // Whether SWidget::resetStyle is enabled. FIXME: the setting comes with the application's own work.
    bool isStyleDynamicRestoreEnable() const { return false; }

private:
    friend class SWidget;

    // Queues a destroyed widget; a widget already queued is ignored, so none is released twice.
    void pushDeprecatedWidget(SWidget* widget);

    SArray<SWidget*> m_deprecated_widgets;
};

} // namespace Orv
