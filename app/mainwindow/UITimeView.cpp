/*
 * Draws the player's time as a two-span text block and lets a sideways drag scrub the play
 * position. Every tick onTick reads the player's time, converts it with ToMicroseconds and hands
 * it to showMicroseconds, which rewrites the spans found by SpanAt and asks for a new layout only
 * when the text's bounds change; onMeasure then sizes the widget to those bounds. A press captures
 * the pointer, flags the player's timeline as dragged and pauses playback; each move turns the
 * pointer's travel since the last event into a time offset; the release resumes playback if it was
 * running and reveals the play cursor in the piano roll.
 */
#include "app/mainwindow/UITimeView.h"

#include "app/editor/UIMidiPanel.h"
#include "app/editor/UIProjectEditor.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/pianoroll/UIEditMidiView.h"
#include "app/services/AppHost.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvapp/richtext/STextBlock.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/SControlWidget_Style.h"
#include "orvgui/widget/SPointerEvent.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Project.h"

#include <algorithm>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UITimeView, Orv::SControlWidget);
ORV_REFLECT_FIELDS(UITimeView) {}

namespace {

// Looks only in the first paragraph and returns null for a missing node or one that is not a span;
// index 0 is the minutes-and-seconds span and 1 the hundredths, in the order the constructor adds
// them.
Orv::STextBlock::Span* SpanAt(const Orv::STextBlock& block, uint32_t index) {
    const Orv::STextBlock::Paragraph* paragraph = block.getParagraph(0);
    Orv::STextBlock::Node* node = paragraph != nullptr ? paragraph->getNode(index) : nullptr;
    return node != nullptr && node->getType() == Orv::STextBlock::Node::SpanNode
               ? static_cast<Orv::STextBlock::Span*>(node)
               : nullptr;
}

} // namespace

void UITimeView::ConstructArgs::construct() {
    Orv::SControlWidget::ConstructArgs::construct();
    // Only a style that is an SControlWidget_Style gets the left-right cursor; any other style
    // keeps its own.
    if (auto* own = dynamic_cast<Orv::SControlWidget_Style*>(style.get())) {
        own->Cursor(Orv::EWidgetCursor::SizeLeftRight, true);
    }
}

UITimeView::UITimeView() : m_text_block(std::make_unique<Orv::STextBlock>()) {
    Orv::STextBlock::Paragraph* paragraph = Orv::STextBlock::Paragraph::Create();
    // The initial texts match FormatClock(0); onTick never redraws time 0 at the start, since
    // m_shown_time also starts at 0.0.
    Orv::STextBlock::Span* clock = Orv::STextBlock::Span::Create(Orv::U8String("0:00"));
    clock->Size(25).Weight(Orv::ETextWeight::Lighter);
    Orv::STextBlock::Span* hundredths = Orv::STextBlock::Span::Create(Orv::U8String(":00"));
    hundredths->Size(20).Weight(Orv::ETextWeight::Lighter);
    paragraph->addNode(clock);
    paragraph->addNode(hundredths);
    m_text_block->addParagraph(paragraph);
}

UITimeView::~UITimeView() {
    if (m_dragging && AppHost::Get().getPlayer() != nullptr) {
        AppHost::Get().getPlayer()->setTimelineDraging(false);
    }
}

UITimeView::ConstructArgs UITimeView::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UITimeView::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UITimeView::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SControlWidget::onConstruct(args);
    // Other argument types leave m_main_window null, and revealPlayCursor then does nothing.
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_main_window = own->mainWindow;
    }
}

int64_t UITimeView::ToMicroseconds(double seconds) {
    // In single precision, as the clock has always counted: 65.07 s must read ":07", not ":06".
    return static_cast<int64_t>(static_cast<float>(seconds) * 1000000.0f);
}

// Example: 65,070,000 microseconds is 65.07 s, so minutes 1, whole seconds 65 % 60 = 5 and
// hundredths (65,070 ms % 1000) / 10 = 7, giving "1:05" and ":07".
UITimeView::ClockText UITimeView::FormatClock(int64_t microseconds) {
    const double seconds = static_cast<double>(microseconds) / 1000000.0;
    const auto minutes = static_cast<long long>(seconds / 60.0);
    const auto wholeSeconds = static_cast<long long>(seconds) % 60;
    const int64_t milliseconds = microseconds / 1000;
    const auto hundredths = static_cast<long long>((milliseconds % 1000) / 10);
    return ClockText{Orv::U8String::Format("%lld:%02lld", minutes, wholeSeconds),
                     Orv::U8String::Format(":%02lld", hundredths)};
}

UITimeView::ClockText UITimeView::getShownText() const {
    const Orv::STextBlock::Span* clock = SpanAt(*m_text_block, 0);
    const Orv::STextBlock::Span* hundredths = SpanAt(*m_text_block, 1);
    return ClockText{clock != nullptr ? clock->getText() : Orv::U8String(),
                     hundredths != nullptr ? hundredths->getText() : Orv::U8String()};
}

void UITimeView::showMicroseconds(int64_t microseconds) {
    m_shown_microseconds = microseconds;
    const ClockText text = FormatClock(microseconds);
    Orv::STextBlock::Span* clock = SpanAt(*m_text_block, 0);
    Orv::STextBlock::Span* hundredths = SpanAt(*m_text_block, 1);
    if (clock == nullptr || hundredths == nullptr) {
        return;
    }
    // The player's time moves every frame, the hundredths not always: the same text asks for nothing.
    if (clock->getTextRef() == text.minutesSeconds && hundredths->getTextRef() == text.hundredths) {
        return;
    }
    // Bounds taken before the texts change, to compare with the bounds after the relayout below.
    const Orv::SSize before = m_text_block->getBound();
    clock->setText(text.minutesSeconds);
    hundredths->setText(text.hundredths);
    m_text_block->check_relayout();
    // The digits are not all equally wide: a new width means a new layout, else only a repaint.
    const Orv::SSize after = m_text_block->getBound();
    const bool resized = after.width != before.width || after.height != before.height;
    invalidate(resized ? Orv::EInvalidFlag::Layout | Orv::EInvalidFlag::Paint : Orv::EInvalidFlag::Paint);
}

void UITimeView::onTick(float seconds) {
    Orv::SControlWidget::onTick(seconds);
    const Player* player = AppHost::Get().getProject() != nullptr ? AppHost::Get().getPlayer() : nullptr;
    const double time = player != nullptr ? player->getTime() : 0.0;
    // Exact comparison: a paused or absent player gives the same time each tick and costs nothing;
    // without a project the time reads 0.
    if (time == m_shown_time) {
        return;
    }
    m_shown_time = time;
    showMicroseconds(ToMicroseconds(time));
}

Orv::SVec2 UITimeView::onMeasure(Orv::SArray<Orv::SWidget*>&) {
    // The text block lays out in pixels at the layout scale, and dividing brings it back to layout
    // units: 80 by 30 pixels at scale 2 measure 40 by 15. A scale of zero or less returns the
    // pixels unchanged.
    const float scale = getGeometry().getLayoutScale();
    m_text_block->setDpi(scale);
    m_text_block->check_relayout();
    const Orv::SSize bound = m_text_block->getBound();
    const Orv::SVec2 pixels(static_cast<float>(bound.width), static_cast<float>(bound.height));
    return scale > 0.0f ? pixels / Orv::SVec2(scale) : pixels;
}

void UITimeView::onPaint(Orv::SGraphics* graphics) {
    Orv::SControlWidget::onPaint(graphics);
    if (graphics == nullptr) {
        return;
    }
    // The paint target's dpi may differ from the layout scale set in onMeasure, so it is set again
    // before drawing.
    m_text_block->setDpi(graphics->getDpi());
    graphics->drawTextBlock(m_text_block.get(), Orv::SVec3(0.0f, 0.0f, 0.0f), false);
}

Orv::SEventReply UITimeView::onMouseDown(const Orv::SPointerEvent& event) {
    // With no project or no player the press is not taken, so no drag starts and later moves are
    // ignored.
    Player* player = AppHost::Get().getProject() != nullptr ? AppHost::Get().getPlayer() : nullptr;
    if (player == nullptr) {
        return Orv::SEventReply();
    }
    m_last_x = event.m_client_position.x;
    m_was_playing = player->isPlaying();
    // Playback paused here is resumed in onMouseUp only when it was playing at the press.
    player->setTimelineDraging(true);
    if (m_was_playing) {
        player->pause();
    }
    m_dragging = true;
    Orv::SEventReply reply;
    // Capturing keeps the moves and the release coming to this widget after the pointer leaves the
    // clock.
    reply.m_capture = this;
    return reply;
}

Orv::SEventReply UITimeView::onMouseMove(const Orv::SPointerEvent& event) {
    Player* player = AppHost::Get().getProject() != nullptr ? AppHost::Get().getPlayer() : nullptr;
    if (!m_dragging || player == nullptr) {
        return Orv::SEventReply();
    }
    const Project* project = player->getProject();
    const uint32_t end = project->getEndTick(false);
    const double total = player->tickToTime(end);
    const double x = event.m_client_position.x;
    // The travel since the last event is scaled so DragRange units span the whole project: in a
    // 120 s project, moving 6 units adds 6 / 600 * 120 = 1.2 s to the current time before
    // conversion to ticks.
    const double tick = player->timeToTick((x - m_last_x) / DragRange * total + player->getTime());
    // Clamped to the first and the end tick, so dragging past either end holds the position there.
    player->setTick(static_cast<uint32_t>(std::clamp(tick, 0.0, static_cast<double>(end))));
    // Storing the new position makes every move relative to the previous event rather than to the
    // press.
    m_last_x = event.m_client_position.x;
    return Orv::SEventReply();
}

Orv::SEventReply UITimeView::onMouseUp(const Orv::SPointerEvent&) {
    if (m_dragging) {
        m_dragging = false;
        // The project may have closed during the drag: the player is then reached without it.
        if (AppHost::Get().getPlayer() != nullptr) {
            Player* player = AppHost::Get().getPlayer();
            player->setTimelineDraging(false);
            if (m_was_playing) {
                player->play();
            }
        }
        revealPlayCursor();
    }
    Orv::SEventReply reply;
    // Capture is released on every button release, whether or not a drag ran.
    reply.m_release_capture = true;
    return reply;
}

void UITimeView::revealPlayCursor() {
    // The window pointer is not owned, so its destruction is checked before any use.
    if (m_main_window == nullptr || m_main_window->isDestroyed()) {
        return;
    }
    UIProjectEditor* editor = m_main_window->getProjectEditor();
    UIMidiPanel* panel = editor != nullptr ? editor->getMidiPanel() : nullptr;
    UIEditMidiView* view = panel != nullptr ? panel->getEditView() : nullptr;
    if (view == nullptr) {
        return;
    }
    view->scrollToPlayCursor(false, 0.25f);
    // The piano roll passes the keys it leaves to the window: the shortcuts work at once after the drag.
    view->focus(false);
}

} // namespace Qvk
