#include "orvgui/widget/SGuiApplication.h"

#include "orvcore/reflect/SClass.h"
#include "orvgui/stylesheet/SApplicationStyleSheet.h"
#include "orvgui/widget/SWidget.h"

namespace Orv {

namespace {

SGuiApplication* g_instance = nullptr;

} // namespace

SGuiApplication::SGuiApplication() {
    m_deprecated_widgets.setGrowth(150);
    m_focus_chain.setGrowth(150);
    g_instance = this;
}

SGuiApplication::~SGuiApplication() {
    cleanDeprecatedWidgets();
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

SStyleSheet* SGuiApplication::getStyleSheet() const {
    return SApplicationStyleSheet::Get();
}

bool SGuiApplication::setStyleSheet(const U8String& text) {
    return SApplicationStyleSheet::Set(text);
}

bool SGuiApplication::onWidgetHitFilter(SWidget*) {
    return true;
}

SGuiApplication* SGuiApplication::Get() {
    return g_instance;
}

void SGuiApplication::pushDeprecatedWidget(SWidget* widget) {
    if (widget == nullptr) {
        return;
    }
    for (SWidget* queued : m_deprecated_widgets) {
        if (queued == widget) {
            return;
        }
    }
    m_deprecated_widgets.append(widget);
}

void SGuiApplication::cleanDeprecatedWidgets() {
    if (m_deprecated_widgets.empty()) {
        return;
    }
    // A widget's destructor may destroy others (which queue themselves): take the list first.
    SArray<SWidget*> widgets;
    widgets = m_deprecated_widgets;
    m_deprecated_widgets.clear();
    for (SWidget* widget : widgets) {
        widget->getClass()->release(widget);
    }
}

} // namespace Orv
