#include "orvgui/widget/SGuiContext.h"

#include "orvapp/application/SApplication.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvapp/platform/PlatformBeep.h"
#include "orvapp/renderer/SRenderContext.h"
#include "orvapp/renderer/SRenderTarget.h"
#include "orvapp/renderer/SRenderer.h"
#include "orvapp/renderer/STextureRenderParams.h"
#include "orvapp/window/SAppWindow.h"
#include "orvgui/style/SAbstractWindow_Style.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/widget/SControlWidget.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SKeyboardEvent.h"
#include "orvgui/widget/SPointerEvent.h"
#include "orvgui/widget/SWidget.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>

namespace Orv {

namespace {

constexpr EInvalidFlag kStructureChanged = EInvalidFlag::Tree | EInvalidFlag::Layout | EInvalidFlag::Paint;
// What leaving the window asks for: find the (absent) front control again and redraw.
constexpr EInvalidFlag kLeave = EInvalidFlag::Hover | EInvalidFlag::Layout | EInvalidFlag::Paint;
constexpr uint32_t kWarningBeep = 0x30;

SVec2 SizeOf(const SSize& pixels) {
    return SVec2(static_cast<float>(pixels.width), static_cast<float>(pixels.height));
}

template <typename T, typename Match> void EraseAll(SArray<T>& array, Match matches) {
    for (int i = array.size() - 1; i >= 0; --i) {
        if (matches(array[static_cast<unsigned>(i)])) {
            array.erase(array.begin() + i, array.begin() + i + 1);
        }
    }
}

} // namespace

SGuiContext::SGuiContext(SWidget* window)
    : m_window(window), m_view_matrix(SMatrix4x4::Scale3D(SVec3(1.0f, -1.0f, 1.0f))) {
    for (SArray<SWidget*>* list : {&m_paint_list, &m_hover_chain, &m_mask_stack, &m_popup_list, &m_scratch_old,
                                   &m_scratch_entered, &m_scratch_popups, &m_scratch_keys}) {
        list->setGrowth(150);
    }
    m_widgets.setGrowth(150);
}

SGuiContext::~SGuiContext() {
    SGuiApplication* application = SGuiApplication::Get();
    if (application != nullptr && m_window != nullptr && application->getMonopolyWindow() == m_window) {
        application->setMonopolyWindow(nullptr);
    }
    // The graphics' render context draws into the targets: it goes first.
    if (m_graphics != nullptr) {
        m_graphics->destroy();
        m_graphics = nullptr;
    }
    if (m_main_target != nullptr) {
        m_main_target->destroy();
        m_main_target = nullptr;
    }
    for (auto& entry : m_render_targets) {
        entry.second->destroy();
    }
    m_render_targets.clear();
}

float SGuiContext::GetDpi() {
    const SApplication* application = SApplication::Get();
    return application != nullptr ? application->getDpi() : 1.0f;
}

SVec2 SGuiContext::getGraphicsSize() const {
    if (m_graphics != nullptr) {
        return SizeOf(m_graphics->getSize());
    }
    SAppWindow* native = nativeWindow();
    return native != nullptr ? SizeOf(native->getClientPixelSize()) : SVec2(0.0f, 0.0f);
}

void SGuiContext::markDirty(EInvalidFlag flags) {
    if (HasFlags(flags, EInvalidFlag::Paint)) {
        damageAll();
    }
    m_dirty |= flags;
    SApplication::RequestFrame();
}

// ---- damage -------------------------------------------------------------------------------------------

namespace {

// Pixels every widget may draw past its box: anti-aliased edges, a mask's soft edge, rounding of the box.
constexpr float kDamageMargin = 2.0f;
// A region of several rectangles covering more of the window than this is redrawn whole: the passes would cost
// more.
constexpr int64_t kDamageFullPercent = 60;

int64_t Area(const SRect& r) {
    return static_cast<int64_t>(r.right - r.left) * static_cast<int64_t>(r.bottom - r.top);
}

SRect Union(const SRect& a, const SRect& b) {
    return SRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom));
}

bool Contains(const SRect& outer, const SRect& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool Meets(const SRect& a, const SRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Meets(const SRectF& a, const SRect& b) {
    return a.left < static_cast<float>(b.right) && static_cast<float>(b.left) < a.right &&
           a.top < static_cast<float>(b.bottom) && static_cast<float>(b.top) < a.bottom;
}

SRectF Inflate(const SRectF& r, float x, float y) {
    return SRectF(r.left - x, r.top - y, r.right + x, r.bottom + y);
}

SRectF Cut(const SRectF& r, const SRectF& by) {
    SRectF cut(std::max(r.left, by.left), std::max(r.top, by.top), std::min(r.right, by.right),
               std::min(r.bottom, by.bottom));
    cut.right = std::max(cut.right, cut.left);
    cut.bottom = std::max(cut.bottom, cut.top);
    return cut;
}

bool PaintedVisibility(EVisibility visibility) {
    return visibility == EVisibility::Visible || visibility == EVisibility::HitTestInvisible ||
           visibility == EVisibility::HitTestInvisibleSelf;
}

} // namespace

void SGuiContext::damageAll() {
    m_damage_all = true;
    m_damage.clear();
}

void SGuiContext::damagePixels(const SRectF& pixels) {
    // Without a window (gone, or not yet made) the next frame, if any, is a full one.
    if (m_damage_all || m_main_target == nullptr || m_native_destroyed) {
        return;
    }
    if (!(pixels.left == pixels.left) || !(pixels.top == pixels.top) || !(pixels.right == pixels.right) ||
        !(pixels.bottom == pixels.bottom)) {
        damageAll();
        return;
    }
    const SVec2 size(static_cast<float>(m_main_target->getWidth()), static_cast<float>(m_main_target->getHeight()));
    const auto edge = [](float value, float high) { return static_cast<int32_t>(std::clamp(value, 0.0f, high)); };
    const SRect rect(edge(std::floor(pixels.left), size.x), edge(std::floor(pixels.top), size.y),
                     edge(std::ceil(pixels.right), size.x), edge(std::ceil(pixels.bottom), size.y));
    if (rect.right > rect.left && rect.bottom > rect.top) {
        addDamage(rect);
    }
}

void SGuiContext::addDamage(SRect rect) {
    // Each rectangle is cleared and redrawn whole by its own pass, so overlaps are only extra work: an
    // overlapping pair merges when the union wastes little.
    for (int i = 0; i < m_damage.size();) {
        const SRect& other = m_damage[static_cast<unsigned>(i)];
        if (Contains(other, rect)) {
            return;
        }
        const SRect joined = Union(other, rect);
        if (Contains(rect, other) || (Meets(other, rect) && Area(joined) * 2 <= (Area(other) + Area(rect)) * 3)) {
            rect = Contains(rect, other) ? rect : joined;
            m_damage.erase(m_damage.begin() + i, m_damage.begin() + i + 1);
            i = 0;
            continue;
        }
        ++i;
    }
    m_damage.append(rect);
    while (m_damage.size() > MaxDamageRects) {
        // The pair whose union adds the least area.
        int bestA = 0;
        int bestB = 1;
        int64_t bestWaste = INT64_MAX;
        for (int a = 0; a < m_damage.size(); ++a) {
            for (int b = a + 1; b < m_damage.size(); ++b) {
                const SRect& ra = m_damage[static_cast<unsigned>(a)];
                const SRect& rb = m_damage[static_cast<unsigned>(b)];
                const int64_t waste = Area(Union(ra, rb)) - Area(ra) - Area(rb);
                if (waste < bestWaste) {
                    bestWaste = waste;
                    bestA = a;
                    bestB = b;
                }
            }
        }
        const SRect joined = Union(m_damage[static_cast<unsigned>(bestA)], m_damage[static_cast<unsigned>(bestB)]);
        m_damage.erase(m_damage.begin() + bestB, m_damage.begin() + bestB + 1);
        m_damage[static_cast<unsigned>(bestA)] = joined;
    }
    const int64_t whole =
        static_cast<int64_t>(m_main_target->getWidth()) * static_cast<int64_t>(m_main_target->getHeight());
    int64_t covered = 0;
    for (const SRect& r : m_damage) {
        covered += Area(r);
    }
    // One rectangle is one pass, always cheaper than the whole window.
    if (m_damage.size() > 1 && covered * 100 > whole * kDamageFullPercent) {
        damageAll();
    }
}

void SGuiContext::damageWidget(const SWidget* widget) {
    const SWidget::PaintRecord& record = widget->m_paint_record;
    if (m_frame != 0 && record.context == this && record.frame == m_frame) {
        if (!record.bounded) {
            damageAll();
        } else {
            damagePixels(record.box);
        }
        return;
    }
    // Not drawn itself (hidden, collapsed, lending its place to its children): what it changed shows, if at
    // all, in its drawn descendants.
    for (const SWidget* child : widget->m_children) {
        if (!m_damage_all) {
            damageWidget(child);
        }
    }
}

void SGuiContext::markTreeChanged(EInvalidFlag flags) {
    m_dirty |= flags;
    SApplication::RequestFrame();
}

void SGuiContext::markWidgetDirty(SWidget* widget, EInvalidFlag flags) {
    // A widget collapsed or shown again changes the widget list: the damage pass finds where widgets appeared,
    // vanished or moved.
    if (HasFlags(flags, EInvalidFlag::Paint) && widget != nullptr) {
        damageWidget(widget);
    }
    m_dirty |= flags;
    SApplication::RequestFrame();
}

void SGuiContext::damageWidgetRect(SWidget* widget, const SRectF& rect) {
    const SWidget::PaintRecord& record = widget->m_paint_record;
    const SGeometry& g = widget->m_geometry;
    if (m_frame != 0 && record.context == this && record.frame == m_frame && record.bounded &&
        g.getRenderTransformMatrix() == SGeometry::SharedIdentity()) {
        const float scale = g.m_layout_scale;
        const SVec2 at = g.m_absolute_position;
        const SRectF pixels((at.x + rect.left) * scale, (at.y + rect.top) * scale, (at.x + rect.right) * scale,
                            (at.y + rect.bottom) * scale);
        damagePixels(Cut(Inflate(pixels, kDamageMargin, kDamageMargin), record.box));
    } else {
        damageWidget(widget);
    }
    m_dirty |= EInvalidFlag::Paint;
    SApplication::RequestFrame();
}

bool SGuiContext::passLiesIn(const SRect& rect) const {
    return m_paint_rect != nullptr && rect.right > rect.left && rect.bottom > rect.top && Contains(rect, *m_paint_rect);
}

bool SGuiContext::frameRepaints(const SRect& rect) const {
    if (!m_painting) {
        return false;
    }
    if (m_paint_rect == nullptr) {
        return true;
    }
    for (const SRect& part : m_paint_region) {
        if (Contains(part, rect)) {
            return true;
        }
    }
    return false;
}

bool SGuiContext::paintsWidget(const SWidget* widget) const {
    if (m_paint_rect == nullptr) {
        return true;
    }
    if (m_paint_skip > 0) {
        return false;
    }
    const SWidget::PaintRecord& record = widget->m_paint_record;
    // A widget the damage pass did not see (added by a paint hook) is drawn.
    if (record.context != this || record.frame != m_frame + 1) {
        return true;
    }
    return Meets(record.box, *m_paint_rect);
}

void SGuiContext::walkDamage(SWidget* widget, bool popupPass, SArray<SWidget*>& popups) {
    const SWidget_Style* style = widget->getStyle();
    if (style == nullptr) {
        return;
    }
    if (style->getPopup() && !popupPass) {
        popups.append(widget);
        return;
    }
    const auto walkChildren = [this, widget, &popups]() {
        if (!widget->m_has_z_ordered_children) {
            for (int i = 0; i < widget->m_children.size(); ++i) {
                walkDamage(widget->m_children[static_cast<unsigned>(i)], false, popups);
            }
            return;
        }
        SArray<SWidget*> ordered;
        ordered = widget->m_children;
        std::stable_sort(ordered.begin(), ordered.end(), [](SWidget* a, SWidget* b) {
            return a->getStyle()->getZOrder() < b->getStyle()->getZOrder();
        });
        for (SWidget* child : ordered) {
            walkDamage(child, false, popups);
        }
    };
    const EVisibility visibility = style->getVisibility();
    if (!PaintedVisibility(visibility) || !widget->cullingTest(m_graphics)) {
        if (visibility == EVisibility::ChildrenOnly) {
            walkChildren();
        }
        return;
    }
    widget->updatePaintState(popupPass);

    const SGeometry& g = widget->m_geometry;
    const float scale = g.m_layout_scale;
    const float overhang = widget->getPaintOverhang();
    const bool bounded = overhang >= 0.0f;
    SRectF box = g.m_bound_box;
    float marginX = kDamageMargin + (bounded ? overhang * scale : 0.0f);
    float marginY = marginX;
    if (style->getClip() == EClipType::NoClip) {
        // Content larger than the box (a text longer than its label) spills out on either side.
        marginX += std::max(widget->m_desired_size.x - g.m_size.x, 0.0f) * scale;
        marginY += std::max(widget->m_desired_size.y - g.m_size.y, 0.0f) * scale;
    }
    box = Inflate(box, marginX, marginY);
    SGuiApplication* application = SGuiApplication::Get();
    const bool clipsApply = !(application != nullptr && application->getDebugConfig().disableClipping);
    if (clipsApply && g.getRenderTransformMatrix() == SGeometry::SharedIdentity()) {
        box = Cut(box, Inflate(widget->m_clip_rect, kDamageMargin, kDamageMargin));
    }

    SWidget::PaintRecord& record = widget->m_paint_record;
    const bool wasDrawn = m_frame != 0 && record.context == this && record.frame == m_frame;
    if (!wasDrawn) {
        damagePixels(box);
    } else {
        if (record.box != box || record.color != widget->m_effective_color ||
            record.enabled != widget->m_enabled_in_tree || record.bounded != bounded) {
            damagePixels(record.box);
            damagePixels(box);
        }
        // Widgets drawn in another order cover each other differently.
        if (record.order < m_walk_last_order) {
            m_walk_unordered = true;
        }
        m_walk_last_order = record.order;
    }
    record.context = this;
    record.box = box;
    record.color = widget->m_effective_color;
    record.enabled = widget->m_enabled_in_tree;
    record.bounded = bounded;
    record.frame = m_frame + 1;
    record.order = m_walk_order++;
    if (!bounded) {
        m_unbounded.append(widget);
    }
    if (!popupPass) {
        const SRect inside = widget->getMaskFreeInterior();
        if (inside.right > inside.left && inside.bottom > inside.top) {
            m_mask_free.append(inside);
        }
    }
    walkChildren();
}

void SGuiContext::findDamage() {
    m_walk_order = 0;
    m_walk_last_order = -1;
    m_walk_unordered = false;
    m_unbounded.clear();
    m_mask_free.clear();
    SArray<SWidget*>& popups = m_scratch_walk;
    popups.clear();
    walkDamage(m_window, false, popups);
    // The pop-ups as the paint draws them: by z-order, a pop-up inside a pop-up after the ones before it.
    SArray<SWidget*> level;
    while (!popups.empty()) {
        level = popups;
        popups.clear();
        std::stable_sort(level.begin(), level.end(), [](SWidget* a, SWidget* b) {
            return a->getStyle()->getZOrder() < b->getStyle()->getZOrder();
        });
        for (SWidget* popup : level) {
            walkDamage(popup, true, popups);
        }
    }
    // Widgets drawn in the last frame and not in this one leave their place.
    for (SWidget* widget : m_paint_list) {
        const SWidget::PaintRecord& record = widget->m_paint_record;
        if (record.context == this && record.frame == m_frame && m_frame != 0) {
            damagePixels(record.box);
        }
    }
    if (m_walk_unordered) {
        damageAll();
    }
    damageBackdrops();
}

void SGuiContext::damageBackdrops() {
    // A widget drawing from what lies behind it reads the window's target around its box: where the region meets
    // that area, the area becomes one rectangle, redrawn in one pass, so that the widget reads only pixels of this
    // frame (or pixels no rectangle changes). The parts of the rectangles meeting it that lie outside it keep passes
    // of their own while the region has room for them (a line across the window under a small blurred panel does
    // not widen to the panel's width); otherwise, and after a few rounds, they join the area's rectangle. Each such
    // merge leaves fewer rectangles, so the loop ends.
    bool merged = m_main_target != nullptr;
    int rounds = 0;
    while (merged && !m_damage_all) {
        merged = false;
        ++rounds;
        // The area is cut to the window: a rectangle holding it must be able to, or the merging would not end.
        const SRectF window(0.0f, 0.0f, static_cast<float>(m_main_target->getWidth()),
                            static_cast<float>(m_main_target->getHeight()));
        for (SWidget* widget : m_unbounded) {
            const float reach = widget->getBackdropReach();
            const SRectF& box = widget->m_paint_record.box;
            const SRectF area = Cut(Inflate(box, std::max(reach, 0.0f), std::max(reach, 0.0f)), window);
            if (!(area.right > area.left && area.bottom > area.top)) {
                continue;
            }
            int meeting = 0;
            bool holds = false;
            SRect joined;
            for (const SRect& rect : m_damage) {
                if (Meets(area, rect)) {
                    joined = meeting == 0 ? rect : Union(joined, rect);
                    holds = meeting == 0 && rect.left <= area.left && rect.top <= area.top &&
                            area.right <= rect.right && area.bottom <= rect.bottom;
                    ++meeting;
                }
            }
            if (meeting == 0 || (meeting == 1 && holds)) {
                continue;
            }
            if (reach < 0.0f) {
                damageAll();
                return;
            }
            const auto edge = [](float value, uint32_t high) {
                return static_cast<int32_t>(std::clamp(value, 0.0f, static_cast<float>(high)));
            };
            const uint32_t width = m_main_target->getWidth();
            const uint32_t height = m_main_target->getHeight();
            const SRect held(edge(std::floor(area.left), width), edge(std::floor(area.top), height),
                             edge(std::ceil(area.right), width), edge(std::ceil(area.bottom), height));
            SArray<SRect> outside;
            for (const SRect& rect : m_damage) {
                if (Meets(area, rect)) {
                    const int32_t top = std::max(rect.top, held.top);
                    const int32_t bottom = std::min(rect.bottom, held.bottom);
                    for (const SRect& part :
                         {SRect(rect.left, rect.top, rect.right, held.top),
                          SRect(rect.left, held.bottom, rect.right, rect.bottom),
                          SRect(rect.left, top, held.left, bottom), SRect(held.right, top, rect.right, bottom)}) {
                        if (part.right > part.left && part.bottom > part.top) {
                            outside.append(part);
                        }
                    }
                }
            }
            EraseAll(m_damage, [&area](const SRect& rect) { return Meets(area, rect); });
            constexpr int kSplitRounds = 8;
            if (rounds <= kSplitRounds && m_damage.size() + 1 + outside.size() <= MaxDamageRects) {
                addDamage(held);
                for (const SRect& part : outside) {
                    addDamage(part);
                }
            } else {
                addDamage(Union(joined, held));
            }
            merged = true;
            break;
        }
    }
}

void SGuiContext::planPasses() {
    m_passes.clear();
    for (const SRect& rect : m_paint_region) {
        SRect best;
        int64_t bestArea = 0;
        for (const SRect& inside : m_mask_free) {
            const SRect cut(std::max(rect.left, inside.left), std::max(rect.top, inside.top),
                            std::min(rect.right, inside.right), std::min(rect.bottom, inside.bottom));
            if (cut.right <= cut.left || cut.bottom <= cut.top || Contains(inside, rect)) {
                continue;
            }
            const int64_t area = Area(cut);
            if (area > bestArea && area >= m_smallest_cut_inside && area * 2 >= Area(rect)) {
                best = cut;
                bestArea = area;
            }
        }
        if (bestArea == 0) {
            m_passes.append(rect);
            continue;
        }
        // Above, the row of the inside (left of it, it, right of it), below.
        SRect pieces[5] = {
            SRect(rect.left, rect.top, rect.right, best.top),
            SRect(rect.left, best.top, best.left, best.bottom),
            best,
            SRect(best.right, best.top, rect.right, best.bottom),
            SRect(rect.left, best.bottom, rect.right, rect.bottom),
        };
        // What a widget reads from behind it must be drawn in one pass: an area met by a cut keeps the rectangle.
        bool straddled = false;
        if (m_main_target != nullptr) {
            const SRectF window(0.0f, 0.0f, static_cast<float>(m_main_target->getWidth()),
                                static_cast<float>(m_main_target->getHeight()));
            for (SWidget* widget : m_unbounded) {
                const float reach = std::max(widget->getBackdropReach(), 0.0f);
                const SRectF area = Cut(Inflate(widget->m_paint_record.box, reach, reach), window);
                if (!Meets(area, rect)) {
                    continue;
                }
                int meeting = 0;
                for (const SRect& piece : pieces) {
                    if (piece.right > piece.left && piece.bottom > piece.top && Meets(area, piece)) {
                        ++meeting;
                    }
                }
                straddled = straddled || meeting > 1;
            }
        }
        if (straddled) {
            m_passes.append(rect);
            continue;
        }
        for (const SRect& piece : pieces) {
            if (piece.right > piece.left && piece.bottom > piece.top) {
                m_passes.append(piece);
            }
        }
    }
}

// ---- graphics -----------------------------------------------------------------------------------------

void SGuiContext::initGraphics() {
    SAppWindow* native = nativeWindow();
    if (m_graphics != nullptr || native == nullptr) {
        return;
    }
    m_graphics = SRenderer::CreateGraphics(native);
    if (m_main_target == nullptr) {
        const SSize pixels = native->getClientPixelSize();
        m_main_target = SRenderer::CreateRenderTarget(static_cast<unsigned>(std::max(pixels.width, 1)),
                                                      static_cast<unsigned>(std::max(pixels.height, 1)));
    }
}

SRenderTarget* SGuiContext::getRenderTarget(const char* name) {
    const auto found = m_render_targets.find(name);
    if (found != m_render_targets.end()) {
        return found->second;
    }
    SAppWindow* native = nativeWindow();
    const SSize pixels = native != nullptr ? native->getClientPixelSize() : SSize(1, 1);
    SRenderTarget* target = SRenderer::CreateRenderTarget(static_cast<unsigned>(std::max(pixels.width, 1)),
                                                          static_cast<unsigned>(std::max(pixels.height, 1)));
    if (target != nullptr) {
        m_render_targets.emplace(name, target);
    }
    return target;
}

void SGuiContext::paintWindow() {
    if (m_graphics == nullptr || m_window == nullptr || m_painting) {
        return;
    }
    const SVec2& size = m_window->m_geometry.m_size;
    SAppWindow* native = nativeWindow();
    if (!(size.x > 0.0f) || !(size.y > 0.0f) || native == nullptr || native->isMinimized()) {
        return;
    }
    m_painting = true;
    SGraphics* graphics = m_graphics;
    SGuiApplication* application = SGuiApplication::Get();

    findDamage();
    if (application != nullptr && application->getDebugConfig().repaintWholeWindow) {
        damageAll();
    }
    const bool full = m_damage_all;
    m_paint_region = m_damage;
    m_damage.clear();
    m_damage_all = false;
    if (!full && m_paint_region.empty()) {
        // Nothing drawn changed: the window shows the frame already.
        ++m_frame;
        m_painting = false;
        return;
    }

    graphics->begin();
    graphics->setRenderTarget(m_main_target);
    graphics->setSyncInterval(application != nullptr && application->isSyncIntervalEnabled());
    // One pass over the tree per rectangle of the region, each cut to its rectangle.
    if (!full) {
        planPasses();
    }
    const int passes = full ? 1 : m_passes.size();
    for (int pass = 0; pass < passes; ++pass) {
        m_paint_list.clear();
        m_mask_stack.clear();
        m_popup_list.clear();
        m_paint_skip = 0;
        if (!full) {
            m_paint_rect = &m_passes[static_cast<unsigned>(pass)];
            graphics->setScissorLimit(*m_paint_rect);
        }
        graphics->setScissor(SRect(0, 0, -1, -1));
        graphics->setRenderTarget(m_main_target);
        graphics->clear(SColorF(0.0f, 0.0f, 0.0f, 0.0f));
        graphics->setViewMatrix(m_view_matrix);
        m_window->paint(false, &m_popup_list, &m_paint_list, graphics, this, &m_mask_stack);
        graphics->setMaskTexture(nullptr);

        // Pop-ups are drawn over the whole tree, lowest z-order first; a pop-up inside a pop-up waits for the
        // next pass and so lands over the pop-ups before it.
        while (!m_popup_list.empty()) {
            m_mask_stack.clear();
            std::stable_sort(m_popup_list.begin(), m_popup_list.end(), [](SWidget* a, SWidget* b) {
                return a->getStyle()->getZOrder() < b->getStyle()->getZOrder();
            });
            m_scratch_popups.clear();
            for (int i = 0; i < m_popup_list.size(); ++i) {
                m_popup_list[static_cast<unsigned>(i)]->paint(true, &m_scratch_popups, &m_paint_list, graphics, this,
                                                              &m_mask_stack);
            }
            std::swap(m_popup_list, m_scratch_popups);
        }
    }
    m_paint_rect = nullptr;
    m_paint_skip = 0;
    graphics->setScissorLimit(SRect(0, 0, -1, -1));

    // The main target onto the window, pixel for pixel: only the region where the window keeps the rest.
    SRenderContext* renderContext = graphics->getRenderContext();
    const bool presentRegion = !full && renderContext != nullptr && renderContext->canPresentRegion();
    const bool backKept = presentRegion && renderContext->isBackBufferKept();
    const SVec2 pixels = SizeOf(native->getClientPixelSize());
    graphics->setPositionOffset(SVec3(0.0f, 0.0f, 0.0f));
    graphics->setRenderTarget(nullptr);
    graphics->setDpi(1.0f);
    graphics->setModelMatrix(SMatrix4x4::Identity());
    graphics->setViewMatrix(m_view_matrix);
    graphics->setProjectionMatrix(SMatrix4x4::OrthographicOffCenterLH(0.0f, 0.0f, pixels.x, -pixels.y, 0.1f, 65536.0f));
    graphics->setMaskTexture(nullptr);
    const SColorF clearColor = SColorChart::DeRef(m_window->getClearColor());
    const int copies = backKept ? m_paint_region.size() : 1;
    for (int i = 0; i < copies; ++i) {
        graphics->setScissor(backKept ? m_paint_region[static_cast<unsigned>(i)] : SRect(0, 0, -1, -1));
        graphics->clear(clearColor);
        graphics->drawTexture(m_main_target, SRectF(0.0f, 0.0f, pixels.x, pixels.y), SColorF::White,
                              SRectF(-1.0f, -1.0f, -1.0f, -1.0f), STextureRenderParams::PixelCopy());
    }
    graphics->setScissor(SRect(0, 0, -1, -1));
    graphics->end();
    if (renderContext != nullptr) {
        renderContext->setPresentRegion(presentRegion ? m_paint_region : SArray<SRect>());
    }
    graphics->present();
    ++m_frame;
    ++m_painted_frames;
    if (!full) {
        ++m_partial_frames;
        m_last_paint_region = m_paint_region;
        m_last_passes = m_passes;
    } else {
        m_last_paint_region.clear();
        m_last_passes.clear();
    }
    m_painting = false;
}

// ---- frame --------------------------------------------------------------------------------------------

void SGuiContext::onTick(float delta) {
    const SApplication::DispatchScope dispatch;
    m_last_delta = delta;
    processPointer();
    if (HasFlags(m_dirty, EInvalidFlag::Tree)) {
        updateWidgetTree();
        m_dirty &= ~EInvalidFlag::Tree;
    }
    // By index: a tick may destroy widgets, which leave the list at once.
    for (int i = 0; i < m_widgets.size(); ++i) {
        m_widgets[static_cast<unsigned>(i)].widget->tick(delta);
    }
    updateWindow();
}

void SGuiContext::updateWindow() {
    EInvalidFlag flags = m_dirty;
    if (flags == EInvalidFlag::None || m_painting || m_window == nullptr) {
        return;
    }
    // A frame that changed the window asks for the one after it: an animation marks its window in every
    // frame, and the frames stop one after the last change.
    SApplication::RequestFrame();
    if (HasFlags(flags, EInvalidFlag::Tree)) {
        updateWidgetTree();
        flags = m_dirty;
    }
    bool laidOut = false;
    if (HasFlags(flags, EInvalidFlag::Layout)) {
        updateLayout(false);
        laidOut = true;
        flags = m_dirty;
    }
    const bool paintWanted = HasFlags(flags, EInvalidFlag::Paint);
    if (HasFlags(flags, EInvalidFlag::Hover)) {
        updateFrontWidget();
    }
    m_dirty = EInvalidFlag::None;

    EInvalidFlag again = EInvalidFlag::None;
    if (laidOut) {
        for (int i = 0; i < m_widgets.size(); ++i) {
            SWidget* widget = m_widgets[static_cast<unsigned>(i)].widget;
            const SVec2 size = widget->m_geometry.m_size;
            if (size != widget->m_last_size) {
                widget->onSizeChanged(size);
                widget->m_last_size = size;
            }
            widget->onLayoutUpdated();
        }
        again = m_dirty;
    }
    if (HasFlags(again, EInvalidFlag::Tree)) {
        updateWidgetTree();
        again = m_dirty;
    }
    if (HasFlags(again, EInvalidFlag::Layout)) {
        updateLayout(true);
    }
    // A layout may have moved widgets without asking for paint: the damage pass finds out.
    if (paintWanted || laidOut || m_damage_all || !m_damage.empty() || HasFlags(m_dirty, EInvalidFlag::Paint)) {
        paintWindow();
    }
    if (laidOut) {
        const auto* style = dynamic_cast<const SAbstractWindow_Style*>(m_window->getStyleRaw());
        if (style != nullptr && style->getAutoSize()) {
            const SVec2 desired = m_window->getDesiredSize();
            if (desired != m_last_auto_size) {
                m_window->setSize(desired);
                m_last_auto_size = desired;
            }
        }
    }
    m_dirty = EInvalidFlag::None;
}

// ---- native window ------------------------------------------------------------------------------------

void SGuiContext::onCreate() {}
void SGuiContext::onHide() {}

void SGuiContext::onShow() {
    const SApplication::DispatchScope dispatch;
    if (nativeWindow() == nullptr) {
        return;
    }
    updateWidgetTree();
    updateLayout(false);
    damageAll();
    paintWindow();
}

void SGuiContext::onExpose() {
    markDirty(EInvalidFlag::Paint); // painted on the next tick
}

void SGuiContext::onSizeChanged(const SSizeF& units, const SSize& pixels) {
    const SApplication::DispatchScope dispatch;
    if (m_window != nullptr) {
        const float dpi = GetDpi();
        m_window->m_geometry.m_size =
            SVec2(static_cast<float>(pixels.width) / dpi, static_cast<float>(pixels.height) / dpi);
    }
    if (m_main_target != nullptr && units.width > 0.0f && units.height > 0.0f) {
        // A target of the size already (the same size told again, as a maximizing does) is kept: making
        // one anew costs as much as a frame.
        const auto resize = [&pixels](SRenderTarget* target) {
            if (static_cast<int32_t>(target->getWidth()) != pixels.width ||
                static_cast<int32_t>(target->getHeight()) != pixels.height) {
                target->resize(pixels);
            }
        };
        resize(m_main_target);
        for (auto& entry : m_render_targets) {
            resize(entry.second);
        }
    }
    if (m_widgets.empty()) {
        // Not shown yet: nothing is laid out to draw, and the show lays out and paints.
        markDirty(kStructureChanged);
        return;
    }
    // Laid out and painted inside the size message, so that the window never shows a stretched frame.
    damageAll();
    m_dirty = EInvalidFlag::Layout | EInvalidFlag::Paint;
    onTick(0.1f);
    markDirty(kStructureChanged);
}

void SGuiContext::onMaximize(bool entering) {
    const SApplication::DispatchScope dispatch;
    if (m_window != nullptr) {
        m_window->onNativeWindowMaximize(entering);
    }
}

void SGuiContext::onMinimize(bool entering) {
    const SApplication::DispatchScope dispatch;
    if (m_window != nullptr) {
        m_window->onNativeWindowMinimize(entering);
    }
}

void SGuiContext::onFocus() {
    const SApplication::DispatchScope dispatch;
    if (m_window == nullptr) {
        return;
    }
    m_window->onNativeWindowFocus();
    // The keys of the active window go to the focused widget wherever it is: a focus left in a closed
    // window, or in another one, goes to this window's default target.
    SGuiApplication* application = SGuiApplication::Get();
    SWidget* focused = application != nullptr ? application->getFocusedWidget() : nullptr;
    if (focused == nullptr || focused->rootWidget() != m_window) {
        if (SWidget* target = m_window->getDefaultFocusTarget(); target != nullptr && !target->isDestroyed()) {
            target->focus(false);
        }
    }
}

void SGuiContext::onLostFocus() {
    const SApplication::DispatchScope dispatch;
    if (m_window != nullptr) {
        m_window->onNativeWindowLostFocus();
    }
}

void SGuiContext::onDropFiles(const SArray<DrapFile>& files) {
    const SApplication::DispatchScope dispatch;
    if (m_window != nullptr) {
        m_window->onNativeWindowDropFiles(files);
    }
}

bool SGuiContext::onClose() {
    const SApplication::DispatchScope dispatch;
    if (m_window != nullptr) {
        m_window->onCloseButtonClick();
    }
    return false;
}

void SGuiContext::onDestroy() {
    const SApplication::DispatchScope dispatch;
    // The native window deletes itself after this call; nothing may reach it afterwards.
    m_native_destroyed = true;
    if (m_window != nullptr) {
        SWidget* window = m_window;
        window->onNativeWindowDestroyed();
        if (!window->isDestroyed()) {
            window->destroyAll(false);
        }
    }
}

// ---- pointer ------------------------------------------------------------------------------------------

void SGuiContext::onMouseEnter(const SVec2&) {
    markDirty(EInvalidFlag::Hover);
    m_pointer_in_client = true;
}

void SGuiContext::onMouseMove(const SVec2& position) {
    // Moves alone wait for the frame's pointer pass, which sends the last of them; any other pointer event
    // brings the hover up to date first (followPointer).
    m_pointer = position;
    SApplication::RequestFrame();
}

void SGuiContext::onMouseDown(EMouseButton button, const SVec2& position) {
    const SApplication::DispatchScope dispatch;
    followPointer(position);
    dispatchMouseDown(button, position);
}

void SGuiContext::onMouseUp(EMouseButton button, const SVec2& position) {
    const SApplication::DispatchScope dispatch;
    followPointer(position);
    for (int i = 0; i < m_hover_chain.size(); ++i) {
        SWidget* control = m_hover_chain[static_cast<unsigned>(i)];
        SPointerEvent event = makePointerEvent(control, position, i);
        event.m_button = button;
        const SRectF rect = control->m_geometry.getRect();
        const SVec2& p = event.m_client_position;
        event.m_outside = !(rect.left <= p.x && p.x < rect.right && rect.top <= p.y && p.y < rect.bottom);
        const SEventReply reply = control->notifyMouseUp(event);
        if (reply.m_release_capture) {
            m_captured = nullptr;
            break;
        }
        if (reply.m_handled) {
            break;
        }
    }
    markDirty(EInvalidFlag::Hover);
    repaintAfterInput();
}

void SGuiContext::onMouseWheel(float step, const SVec2& position) {
    const SApplication::DispatchScope dispatch;
    followPointer(position);
    if (m_captured != nullptr) {
        SPointerEvent event = makePointerEvent(m_captured, position, 0);
        event.m_wheel = SVec2(0.0f, step);
        m_captured->notifyMouseWheel(event);
        return;
    }
    for (int i = 0; i < m_hover_chain.size(); ++i) {
        SWidget* control = m_hover_chain[static_cast<unsigned>(i)];
        SPointerEvent event = makePointerEvent(control, position, 0);
        event.m_wheel = SVec2(0.0f, step);
        if (control->notifyMouseWheel(event).m_handled) {
            break;
        }
    }
}

void SGuiContext::onMouseLeave() {
    markDirty(kLeave);
    m_pointer_in_client = false;
    leavePointer();
}

void SGuiContext::onNcMouseEnter(const SVec2&) {
    m_pointer_in_non_client = true;
}

void SGuiContext::onNcMouseMove(const SVec2& position) {
    onMouseMove(position);
}

void SGuiContext::onNcMouseDown(EMouseButton button, const SVec2& position) {
    const SApplication::DispatchScope dispatch;
    followPointer(m_pointer);
    dispatchMouseDown(button, position);
    // The window manager carries out a press on a caption or an edge and keeps its release: a capture taken
    // now would outlive the gesture and take the window's next presses (a click on its close button).
    m_captured = nullptr;
}

void SGuiContext::onNcMouseUp(EMouseButton button, const SVec2& position) {
    onMouseUp(button, position);
}

void SGuiContext::onNcMouseLeave() {
    markDirty(kLeave);
    m_pointer_in_non_client = false;
    leavePointer();
}

void SGuiContext::followPointer(const SVec2& position) {
    m_pointer = position;
    updateFrontWidget();
    processPointer();
}

void SGuiContext::leavePointer() {
    // Only once the pointer is out of the window: a move between the client area and the frame's hit areas
    // enters the one before it leaves the other (PlatformWindow), and keeps its hover.
    if (m_pointer_in_client || m_pointer_in_non_client) {
        return;
    }
    // At once, not at the next frame: a press or a wheel notch on another window, in the same batch of
    // events, may ask whether the pointer is still here (an open pop-up's closing rule).
    const SApplication::DispatchScope dispatch;
    followPointer(m_pointer);
}

SPointerEvent SGuiContext::makePointerEvent(SWidget* control, const SVec2& position, int index) const {
    const SGeometry& geometry = control->m_geometry;
    const float scale = geometry.m_layout_scale;
    const SVec2 units = position * SVec2(GetDpi() / (scale != 0.0f ? scale : 1.0f));
    SPointerEvent event;
    event.m_widget = dynamic_cast<SControlWidget*>(control);
    event.m_client_position = geometry.projectClientToTransformedClient(units);
    event.m_position = event.m_client_position - geometry.m_absolute_position;
    event.m_index = index;
    return event;
}

void SGuiContext::processPointer() {
    if (m_front != m_previous_front) {
        // Kept in members that forgetWidget purges: a notification may destroy (and delete) widgets.
        m_scratch_old = m_hover_chain;
        m_hover_chain.clear();
        m_scratch_entered.clear();
        for (SWidget* widget = m_front; widget != nullptr; widget = widget->m_parent) {
            if (!widget->isControlWidget()) {
                continue;
            }
            SWidget** old = std::find(m_scratch_old.begin(), m_scratch_old.end(), widget);
            if (old != m_scratch_old.end()) {
                m_scratch_old.erase(old, old + 1);
            } else {
                m_scratch_entered.append(widget);
            }
            m_hover_chain.append(widget);
        }
        for (int i = 0; i < m_scratch_old.size(); ++i) {
            m_scratch_old[static_cast<unsigned>(i)]->notifyMouseLeave(i);
        }
        for (int i = 0; i < m_scratch_entered.size(); ++i) {
            m_scratch_entered[static_cast<unsigned>(i)]->notifyMouseEnter(i);
        }
        if (m_previous_front != nullptr) {
            m_previous_front->notifyMouseFrontLeave();
        }
        if (m_front != nullptr) {
            m_front->notifyMouseFrontEnter();
        }
        m_previous_front = m_front;
        m_scratch_old.clear();
        m_scratch_entered.clear();
    }
    if (m_pointer != m_last_pointer) {
        if (isDragging()) {
            repaintAfterInput();
        }
        if (m_captured != nullptr) {
            SPointerEvent event = makePointerEvent(m_captured, m_pointer, 0);
            const SRectF rect = m_captured->m_geometry.getRect();
            const SVec2& p = event.m_client_position;
            event.m_outside = !(rect.left < p.x && p.x <= rect.right && rect.top < p.y && p.y <= rect.bottom);
            m_captured->notifyMouseMove(event);
        } else {
            for (int i = 0; i < m_hover_chain.size(); ++i) {
                SWidget* control = m_hover_chain[static_cast<unsigned>(i)];
                if (control->notifyMouseMove(makePointerEvent(control, m_pointer, i)).m_handled) {
                    break;
                }
            }
        }
        markDirty(EInvalidFlag::Hover);
    }
    m_last_pointer = m_pointer;
}

bool SGuiContext::passesMonopoly() const {
    const SGuiApplication* application = SGuiApplication::Get();
    SWidget* monopoly = application != nullptr ? application->getMonopolyWindow() : nullptr;
    if (monopoly == nullptr) {
        return true;
    }
    for (SWidget* window = m_window; window != nullptr; window = window->getParentWindowWidget()) {
        if (window == monopoly) {
            return true;
        }
    }
    return false;
}

void SGuiContext::updateFrontWidget() {
    if (!passesMonopoly()) {
        m_front = nullptr;
        return;
    }
    if (m_captured != nullptr) {
        m_front = m_captured;
        return;
    }
    if (!m_pointer_in_client && !m_pointer_in_non_client) {
        m_front = nullptr;
        return;
    }
    SGuiApplication* application = SGuiApplication::Get();
    const SVec2 pixels = m_pointer * SVec2(GetDpi());
    SWidget* front = nullptr;
    // Clipping ancestors precede their descendants in the paint list, so their hit marks are ready when a
    // descendant asks; the last candidate is the topmost drawn.
    for (SWidget* widget : m_paint_list) {
        widget->updateHitTestInvisible();
        widget->m_hit = false;
        if (widget->isDestroyed() || !widget->hitTest(this, pixels)) {
            continue;
        }
        const SWidget_Style* style = widget->getStyle();
        const SWidget* parent = widget->m_parent;
        if (parent != nullptr && !(style != nullptr && style->getPopup()) && parent->m_clip_owner != nullptr &&
            !parent->m_clip_owner->m_hit) {
            continue;
        }
        widget->m_hit = true;
        if (widget->isControlWidget() && !widget->m_hit_test_invisible &&
            (style == nullptr || style->getVisibility() != EVisibility::HitTestInvisibleSelf) &&
            (application == nullptr || application->onWidgetHitFilter(widget))) {
            front = widget;
        }
    }
    m_front = front;
}

void SGuiContext::repaintAfterInput() {
    // What a press, release, key or drag changes may show in widgets that follow it without asking for a
    // paint themselves (a view's rulers, a model's other views): the window is redrawn whole.
    markDirty(EInvalidFlag::Paint);
}

bool SGuiContext::isDragging() const {
    const SGuiApplication* application = SGuiApplication::Get();
    if (m_captured != nullptr) {
        return true;
    }
    if (application == nullptr) {
        return false;
    }
    return application->isKeydown(SKey::MouseLeft) || application->isKeydown(SKey::MouseRight) ||
           application->isKeydown(SKey::MouseMiddle);
}

void SGuiContext::dispatchMouseDown(EMouseButton button, const SVec2& position) {
    repaintAfterInput();
    if (!passesMonopoly()) {
        PlatformBeep::MessageBeep(kWarningBeep);
        SWidget* monopoly = SGuiApplication::Get()->getMonopolyWindow();
        if (SGuiContext* context = monopoly->getOwnContext()) {
            if (SAppWindow* native = context->nativeWindow()) {
                native->activate();
            }
        }
        return;
    }
    if (m_hover_chain.empty()) {
        if (m_window != nullptr) {
            m_window->focus(false);
        }
    } else {
        for (SWidget* control : m_hover_chain) {
            if (control->isFocusable()) {
                control->focus(false);
                break;
            }
        }
    }
    for (int i = 0; i < m_hover_chain.size(); ++i) {
        SWidget* control = m_hover_chain[static_cast<unsigned>(i)];
        SPointerEvent event = makePointerEvent(control, position, i);
        event.m_button = button;
        const SEventReply reply = control->notifyMouseDown(event);
        if (reply.m_capture != nullptr) {
            m_captured = reply.m_capture;
            break;
        }
        if (reply.m_handled) {
            break;
        }
    }
}

// ---- keys ---------------------------------------------------------------------------------------------

void SGuiContext::onKeyDown(const SKey& key) {
    dispatchKey(KeyKind::Down, key, 0);
}

void SGuiContext::onKeyUp(const SKey& key) {
    dispatchKey(KeyKind::Up, key, 0);
}

void SGuiContext::onKeyChar(char16_t character, bool) {
    dispatchKey(KeyKind::Char, SKey(0), character);
}

void SGuiContext::dispatchKey(KeyKind kind, const SKey& key, char16_t character) {
    const SApplication::DispatchScope dispatch;
    const SGuiApplication* application = SGuiApplication::Get();
    if (application == nullptr) {
        return;
    }
    repaintAfterInput();
    // A key for a window while no widget has the focus (it went with a closed window, or a press on a window
    // that takes none gave it up) goes to the window's default target, as if it had kept the focus.
    if (application->getFocusedWidget() == nullptr && m_window != nullptr) {
        if (SWidget* target = m_window->getDefaultFocusTarget(); target != nullptr && !target->isDestroyed()) {
            target->focus(false);
        }
    }
    // A copy, since a handler may move the focus; a member, so that forgetWidget purges destroyed entries.
    m_scratch_keys = application->getFocusedDescendantWidgets();
    int index = 0;
    for (int i = 0; i < m_scratch_keys.size(); ++i) {
        SWidget* control = m_scratch_keys[static_cast<unsigned>(i)];
        if (!control->isControlWidget()) {
            continue;
        }
        SKeyboardEvent event;
        event.m_widget = dynamic_cast<SControlWidget*>(control);
        event.m_key = kind == KeyKind::Char ? SKey(0) : key;
        event.m_character = kind == KeyKind::Char ? character : u'\0';
        event.m_index = index++;
        const SEventReply reply = kind == KeyKind::Down ? control->notifyKeyDown(event)
                                  : kind == KeyKind::Up ? control->notifyKeyUp(event)
                                                        : control->notifyKeyChar(event);
        if (reply.m_handled) {
            break;
        }
    }
    m_scratch_keys.clear();
}

// ---- widget list and layout ---------------------------------------------------------------------------

void SGuiContext::updateWidgetTree() {
    SWidget* root = m_window;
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
    if (SAppWindow* native = nativeWindow()) {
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
    // Where it was drawn is drawn again without it.
    if (widget != nullptr && widget->m_paint_record.context == this && widget->m_paint_record.frame == m_frame &&
        m_frame != 0) {
        damagePixels(widget->m_paint_record.box);
    }
    EraseAll(m_widgets, [widget](const WindgetInfo& info) { return info.widget == widget; });
    for (SArray<SWidget*>* list : {&m_paint_list, &m_hover_chain, &m_mask_stack, &m_popup_list, &m_scratch_old,
                                   &m_scratch_entered, &m_scratch_popups, &m_scratch_keys}) {
        EraseAll(*list, [widget](const SWidget* entry) { return entry == widget; });
    }
    return captured;
}

} // namespace Orv
