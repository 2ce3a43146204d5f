#include "orvgui/widget/SGuiContext.h"

namespace Orv {

namespace {

template <typename T, typename Match> void EraseAll(SArray<T>& array, Match matches) {
    for (int i = array.size() - 1; i >= 0; --i) {
        if (matches(array[static_cast<unsigned>(i)])) {
            array.erase(array.begin() + i, array.begin() + i + 1);
        }
    }
}

} // namespace

SGuiContext::SGuiContext(SAbstractWindow* window) : m_window(window) {
    m_widgets.setGrowth(150);
    m_paint_list.setGrowth(150);
    m_hover_chain.setGrowth(150);
}

SGuiContext::~SGuiContext() = default;

bool SGuiContext::forgetWidget(const SWidget* widget) {
    const bool captured = widget != nullptr && m_captured == widget;
    if (captured) {
        m_captured = nullptr;
    }
    if (m_front == widget) {
        m_front = nullptr;
    }
    if (m_previous_front == widget) {
        m_previous_front = nullptr;
    }
    EraseAll(m_widgets, [widget](const WindgetInfo& info) { return info.widget == widget; });
    EraseAll(m_paint_list, [widget](const SWidget* entry) { return entry == widget; });
    EraseAll(m_hover_chain, [widget](const SWidget* entry) { return entry == widget; });
    return captured;
}

} // namespace Orv
