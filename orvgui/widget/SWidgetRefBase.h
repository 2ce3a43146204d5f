#pragma once

#include "orvcore/reflect/SObject.h"

namespace Orv {

class SWidget;

// A weak reference to a widget: it follows the widget it is given and reads null once that widget is
// deleted (at the end of the frame in which it was destroyed). The widget keeps the list of references
// that point to it. User-interface thread only.
class SWidgetRefBase : public SObject {
public:
    SWidgetRefBase() = default;
    // Refers to `widget` (nothing for null).
    SWidgetRefBase(SWidget* widget);
    SWidgetRefBase(const SWidgetRefBase& other);
    SWidgetRefBase& operator=(const SWidgetRefBase& other);
    ~SWidgetRefBase() override;

    // Moves to another widget; nothing changes when it is the current one.
    SWidgetRefBase& operator=(SWidget* widget);

    SWidget* get() const { return m_widget; }
    explicit operator bool() const { return m_widget != nullptr; }

private:
    friend class SWidget;

    void attach(SWidget* widget);
    void detach();

    SWidget* m_widget = nullptr;
};

} // namespace Orv
