#include "app/generator/UIPDFDrawingView.h"

#include "app/generator/UIDrawingGeneratorPanel.h"
#include "app/services/AppHost.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvapp/richtext/STextBlock.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/SScrollBar.h"
#include "orvgui/style/SScrollBar_Style.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/generator/DrawingGenerator.h"
#include "qvkeditor/generator/Generator_PDFProgram.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/project/Project.h"

#include <algorithm>
#include <cmath>

namespace Qvk {

ORV_REFLECT_CLASS(UIPDFDrawingView, UIDrawingView)
ORV_REFLECT_FIELDS(UIPDFDrawingView) {}

namespace {

void Show(Orv::SScrollBar* bar, bool shown) {
    const Orv::EVisibility wanted = shown ? Orv::EVisibility::Visible : Orv::EVisibility::Collapsed;
    if (bar->getStyle()->getVisibility() != wanted) {
        bar->getStyle()->setVisibility(wanted);
    }
}

void SetValue(Orv::SScrollBar* bar, float value) {
    if (bar->getValue() != value) {
        bar->setValue(value);
    }
}

} // namespace

UIPDFDrawingView::UIPDFDrawingView() = default;

UIPDFDrawingView::~UIPDFDrawingView() = default;

Orv::SAbstractConstructArgs* UIPDFDrawingView::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

Generator_PDFProgram* UIPDFDrawingView::CurrentPdfProgram() {
    const Editor* editor = AppHost::Get().getEditor();
    Project* project = editor != nullptr ? editor->getProject() : nullptr;
    Instrument* instrument = project != nullptr ? project->getInstrument() : nullptr;
    DrawingGenerator* generator = instrument != nullptr ? instrument->getDrawingGenerator() : nullptr;
    GeneratorProgram* program = generator != nullptr ? generator->getCurrentProgram() : nullptr;
    if (program == nullptr || !program->getClass()->isDescendantOf(Generator_PDFProgram::StaticClass())) {
        return nullptr;
    }
    return static_cast<Generator_PDFProgram*>(program);
}

Orv::SVec2 UIPDFDrawingView::getPagesSize() {
    const Generator_PDFProgram* program = CurrentPdfProgram();
    if (program == nullptr) {
        return Orv::SVec2(0.0f, 0.0f);
    }
    float height = pageGap;
    float width = 0.0f;
    for (const Generator_PDFProgram::Page* page : program->getPages()) {
        height += pageGap + page->size.y;
        width = std::max(width, page->size.x);
    }
    return Orv::SVec2(2.0f * pageGap + width, height) * zoom;
}

Orv::SVec2 UIPDFDrawingView::getScrollRange() {
    return getPagesSize() - getViewSize();
}

Orv::SVec2 UIPDFDrawingView::getCenterOffset() {
    return Orv::SVec2(std::round(getViewSize().x * 0.5f), 0.0f);
}

bool UIPDFDrawingView::clampOffset(Orv::SVec2& value) {
    const Orv::SVec2 content = getPagesSize();
    const Orv::SVec2 view = getViewSize();
    const Orv::SVec2 range = content - view;
    bool changed = false;
    if (content.y > view.y) {
        if (value.y > 0.0f) {
            value.y = 0.0f;
            changed = true;
        } else if (value.y < -range.y) {
            value.y = -range.y;
            changed = true;
        }
    } else {
        value.y = 0.0f;
    }
    if (content.x > view.x) {
        if (value.x > range.x / 2.0f) {
            value.x = range.x / 2.0f;
            return true;
        }
        if (value.x < -range.x / 2.0f) {
            value.x = -range.x / 2.0f;
            return true;
        }
    } else {
        value.x = 0.0f;
    }
    return changed;
}

void UIPDFDrawingView::scrollToVerticalRatio(float ratio) {
    setOffset(Orv::SVec2(offset.x, -getScrollRange().y * ratio));
}

void UIPDFDrawingView::scrollToHorizontalRatio(float ratio) {
    setOffset(Orv::SVec2((ratio - 0.5f) * -getScrollRange().x, offset.y));
}

void UIPDFDrawingView::syncScrollBars(Orv::SScrollBar* vertical, Orv::SScrollBar* horizontal) {
    const Orv::SVec2 content = getPagesSize();
    const Orv::SVec2 range = content - getViewSize();
    if (vertical != nullptr) {
        Show(vertical, range.y > 0.0f);
        if (range.y > 0.0f) {
            vertical->setPercentage(1.0f - range.y / content.y);
            SetValue(vertical, -offset.y / range.y);
        }
    }
    if (horizontal != nullptr) {
        Show(horizontal, range.x > 0.0f);
        if (range.x > 0.0f) {
            horizontal->setPercentage(1.0f - range.x / content.x);
            SetValue(horizontal, 0.5f - offset.x / range.x);
        }
    }
}

void UIPDFDrawingView::onTick(float seconds) {
    UIDrawingView::onTick(seconds);
    if (UIDrawingGeneratorPanel* panel = getOwnerPanel()) {
        syncScrollBars(panel->getVerticalScrollBar(), panel->getHorizontalScrollBar());
    }
}

void UIPDFDrawingView::drawPageLabel(int number) {
    const float scale = layoutScale();
    if (scale != m_label_scale || fontFamily != m_label_family) {
        m_labels.clear();
        m_label_scale = scale;
        m_label_family = fontFamily;
    }
    if (number < 1) {
        return;
    }
    const auto index = static_cast<size_t>(number - 1);
    if (m_labels.size() <= index) {
        m_labels.resize(index + 1);
    }
    Label& label = m_labels[index];
    if (label.block == nullptr) {
        // As the canvas's text operation lays out a one-line text of fixed on-screen size.
        label.block = std::make_unique<Orv::STextBlock>();
        Orv::STextBlock::Paragraph* paragraph = Orv::STextBlock::Paragraph::Create();
        Orv::STextBlock::Span* span = Orv::STextBlock::Span::Create(Orv::U8String::Format("第%d张", number));
        span->setColor(Orv::SColorF::White.toColor());
        if (!fontFamily.empty()) {
            span->setFont(fontFamily);
        }
        span->setSize(12);
        paragraph->addNode(span);
        label.block->addParagraph(paragraph);
        label.block->setDpi(scale);
        label.block->setSize(Orv::SSize(0, 0));
        label.block->relayout();
        const Orv::SSize bound = label.block->getBound();
        label.size = Orv::SVec2(static_cast<float>(bound.width) / scale, static_cast<float>(bound.height) / scale);
    }
    // Its bottom-left corner on the page's top-left corner, on whole pixels.
    Orv::SGraphics* const g = graphics();
    const bool aligned = g->isAutoPixelAlignment();
    g->setAutoPixelAlignment(true);
    const Orv::SVec2 anchor = Orv::SVec2(drawOrigin.x * zoom.x, drawOrigin.y * zoom.y) + offset + centerOffset;
    drawTextBlockAt(label.block.get(), Orv::SVec3(anchor.x, anchor.y - label.size.y, 0.0f));
    g->setAutoPixelAlignment(aligned);
}

void UIPDFDrawingView::onRender() {
    const Generator_PDFProgram* program = CurrentPdfProgram();
    if (program == nullptr) {
        return;
    }
    const Orv::SVec2 view = getViewSize();
    float y = pageGap;
    int number = 1;
    for (const Generator_PDFProgram::Page* page : program->getPages()) {
        drawOrigin = Orv::SVec2(-std::round(page->size.x * 0.5f), y);
        // The page with its label (about 20 pixels above it) wholly above or below the view is skipped.
        const Orv::SVec2 top = mapToView(drawOrigin);
        const Orv::SVec2 bottom = mapToView(drawOrigin + page->size);
        if (bottom.y >= 0.0f && top.y - 24.0f <= view.y) {
            drawPageLabel(number);
            // A page that starts with an opaque background over its whole area (the strip's pages do) has the
            // inside of the white paper cleared once, by that background.
            const auto* background = page->getShapes().empty()
                                         ? nullptr
                                         : dynamic_cast<const GeneratorGraph::Shape_Rect*>(page->getShapes()[0]);
            const bool covered = background != nullptr && background->filled && background->color.a >= 1.0f &&
                                 background->position == Orv::SVec2(0.0f, 0.0f) && background->size == page->size;
            fillRectOpaqueFast(Orv::SColorF::White, Orv::SVec3(0.0f, 0.0f, 0.0f), page->size, covered);
            for (const GeneratorGraph::Shape* shape : page->getShapes()) {
                drawShape(*shape, false);
            }
            for (const GeneratorGraph::Shape* shape : page->getDebugShapes()) {
                drawShape(*shape, true);
            }
        }
        y += pageGap + page->size.y;
        ++number;
    }
    drawOrigin = Orv::SVec2(0.0f, 0.0f);
}

} // namespace Qvk
