#include "orvgui/widget/SGuiContext.h"

#include "orvapp/application/SApplication.h"
#include "orvapp/window/SAppWindow.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/widget/SWidget.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>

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

SGuiContext::SGuiContext(SAbstractWindow* window)
    : m_window(window), m_view_matrix(SMatrix4x4::Scale3D(SVec3(1.0f, -1.0f, 1.0f))) {
    m_widgets.setGrowth(150);
    m_paint_list.setGrowth(150);
    m_hover_chain.setGrowth(150);
}

SGuiContext::~SGuiContext() = default;

float SGuiContext::GetDpi() {
    const SApplication* application = SApplication::Get();
    return application != nullptr ? application->getDpi() : 1.0f;
}

SVec2 SGuiContext::getGraphicsSize() const {
    SAppWindow* native = getAppWindow();
    if (native == nullptr) {
        return SVec2(0.0f, 0.0f);
    }
    const SSize pixels = native->getClientPixelSize();
    return SVec2(static_cast<float>(pixels.width), static_cast<float>(pixels.height));
}

void SGuiContext::updateWidgetTree(SWidget* root) {
    m_widgets.clear();
    if (root == nullptr || root->isDestroyed()) {
        return;
    }
    struct Item {
        SWidget* widget;
        uint32_t layer;
    };
    SArray<Item> stack;
    stack.setGrowth(500);
    m_widgets.append(WindgetInfo{root});
    stack.append(Item{root, 0});
    SArray<SWidget*> order;
    while (!stack.empty()) {
        const Item item = stack[static_cast<unsigned>(stack.size() - 1)];
        stack.erase(stack.end() - 1, stack.end());
        item.widget->m_layer = item.layer;
        const SArray<SWidget*>& children = item.widget->m_children;
        order.clear();
        if (item.widget->m_has_z_ordered_children) {
            for (SWidget* child : children) {
                order.append(child);
            }
            std::stable_sort(order.begin(), order.end(), [](SWidget* a, SWidget* b) {
                return a->getStyle()->getZOrder() < b->getStyle()->getZOrder();
            });
        } else {
            for (int i = children.size() - 1; i >= 0; --i) {
                order.append(children[static_cast<unsigned>(i)]);
            }
        }
        for (SWidget* child : order) {
            const SWidget_Style* style = child->getStyle();
            if (child->isDestroyed() || (style != nullptr && style->getVisibility() == EVisibility::Collapsed)) {
                continue;
            }
            stack.append(Item{child, item.layer + 1});
            m_widgets.append(WindgetInfo{child});
        }
    }
}

bool SGuiContext::updateLayout(bool force) {
    if (m_widgets.empty()) {
        return false;
    }
    SWidget* root = m_widgets[0].widget;
    if (SAppWindow* native = getAppWindow()) {
        // The root is laid out in device-independent units; its scale turns them back into pixels.
        const float dpi = GetDpi();
        const SSize pixels = native->getClientPixelSize();
        root->m_geometry.m_size =
            SVec2(static_cast<float>(pixels.width) / dpi, static_cast<float>(pixels.height) / dpi);
        root->m_layout_scale = dpi;
    }
    for (int i = m_widgets.size() - 1; i >= 0; --i) {
        SWidget* widget = m_widgets[static_cast<unsigned>(i)].widget;
        if (force || !widget->isAfterMeasure()) {
            widget->measure();
        }
    }
    SArray<SWidget*> after;
    for (const WindgetInfo& info : m_widgets) {
        info.widget->arrange();
        if (!force && info.widget->isAfterMeasure()) {
            after.append(info.widget);
        }
    }
    const bool secondRound = !after.empty();
    if (secondRound) {
        // Ancestors of the widgets measured again, each once; deepest first, and among equal layers the
        // one recorded last first.
        SArray<SWidget*> ancestors;
        for (SWidget* widget : after) {
            widget->measure();
            for (SWidget* up = widget->m_parent; up != nullptr; up = up->m_parent) {
                if (std::find(ancestors.begin(), ancestors.end(), up) == ancestors.end()) {
                    ancestors.append(up);
                }
            }
        }
        std::multimap<uint32_t, SWidget*, std::greater<uint32_t>> byLayer;
        for (int i = ancestors.size() - 1; i >= 0; --i) {
            SWidget* ancestor = ancestors[static_cast<unsigned>(i)];
            byLayer.emplace(ancestor->m_layer, ancestor);
        }
        for (const auto& entry : byLayer) {
            entry.second->measure();
        }
        for (const WindgetInfo& info : m_widgets) {
            info.widget->arrange();
        }
    }
    for (const WindgetInfo& info : m_widgets) {
        info.widget->updateGeometry();
    }
    return secondRound;
}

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
