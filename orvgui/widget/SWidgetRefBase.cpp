/*
 * Keeps a weak widget reference and the widget's list of references in step: attach appends the
 * reference to the widget's list, detach takes it out, so the widget can reach every reference
 * still pointing at it when it goes away. Copying and assigning both go through this attach/detach
 * pair.
 */
#include "orvgui/widget/SWidgetRefBase.h"

#include "orvgui/widget/SWidget.h"

namespace Orv {

SWidgetRefBase::SWidgetRefBase(SWidget* widget) {
    attach(widget);
}

SWidgetRefBase::SWidgetRefBase(const SWidgetRefBase& other) : SObject(other) {
    attach(other.m_widget);
}

SWidgetRefBase& SWidgetRefBase::operator=(const SWidgetRefBase& other) {
    // Goes through the widget-pointer assignment, so assigning a reference that already points at
    // the same widget changes nothing.
    return *this = other.m_widget;
}

SWidgetRefBase::~SWidgetRefBase() {
    detach();
}

SWidgetRefBase& SWidgetRefBase::operator=(SWidget* widget) {
    if (widget != m_widget) {
        detach();
        attach(widget);
    }
    return *this;
}

void SWidgetRefBase::attach(SWidget* widget) {
    m_widget = widget;
    if (widget != nullptr) {
        widget->m_references.append(this);
    }
}

void SWidgetRefBase::detach() {
    if (m_widget == nullptr) {
        return;
    }
    SArray<SWidgetRefBase*>& list = m_widget->m_references;
    // Walks from the back so that an erase does not shift entries still to be checked; every entry
    // equal to this reference is removed.
    for (int i = list.size() - 1; i >= 0; --i) {
        if (list[static_cast<unsigned>(i)] == this) {
            list.erase(list.begin() + i, list.begin() + i + 1);
        }
    }
    m_widget = nullptr;
}

} // namespace Orv
