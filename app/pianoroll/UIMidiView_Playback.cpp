// What the piano roll asks to have painted again while the song plays or keys light: the parts that moved,
// never the whole view.

#include "app/pianoroll/KeyRowOffset.h"
#include "app/pianoroll/NoteIndex.h"
#include "app/pianoroll/UIMidiView.h"
#include "app/services/AppHost.h"
#include "orvcore/geometry/SRectF.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/QvkEditorUtil.h"

#include <algorithm>
#include <cmath>

namespace Qvk {

namespace {

// How far a note's flash reaches around its mark (layout units): the stylised view's light and ring around a
// note head of at most 15 units.
constexpr float FlashReach = 44.0f;
// The play cursor's half width with everything drawn on it: the play head and its light.
float CursorReach(Orv::SVec2 playHead) {
    return std::max(playHead.x * 0.5f + 16.0f, 6.0f);
}

bool PlaybackRowShown(const Channel* channel, int key, bool allKeys) {
    return allKeys || (channel != nullptr && channel->isVisibleNote(key) != 0);
}

// Parts that lie close together are asked for as one rectangle: the window keeps only a few of them.
class DamageUnion {
public:
    void add(const Orv::SRectF& rect) {
        if (!(rect.right > rect.left && rect.bottom > rect.top)) {
            return;
        }
        m_rect = m_any ? Orv::SRectF(std::min(m_rect.left, rect.left), std::min(m_rect.top, rect.top),
                                     std::max(m_rect.right, rect.right), std::max(m_rect.bottom, rect.bottom))
                       : rect;
        m_any = true;
    }
    bool any() const { return m_any; }
    const Orv::SRectF& rect() const { return m_rect; }

private:
    Orv::SRectF m_rect;
    bool m_any = false;
};

} // namespace

void UIMidiView::invalidatePlayingParts(bool playing) {
    const Orv::SVec2 view = getViewSize();
    const Player* player = AppHost::Get().getPlayer();
    const Orv::SVec2 shift = centerOffset + offset;
    // Only the part inside the view: what lies beyond its edges shows nowhere.
    const auto invalidateInView = [&](const Orv::SRectF& rect) {
        const Orv::SRectF cut(std::max(rect.left, 0.0f), std::max(rect.top, 0.0f), std::min(rect.right, view.x),
                              std::min(rect.bottom, view.y));
        if (cut.right > cut.left && cut.bottom > cut.top) {
            invalidateRect(cut);
        }
    };
    const auto toView = [&](Orv::SVec2 content) {
        return Orv::SVec2((content.x + drawOrigin.x) * zoom.x + shift.x, (content.y + drawOrigin.y) * zoom.y + shift.y);
    };

    // The play cursor: its line, the lights of the sounding rows on it and the play head, at the old and the
    // new place. A recorded note grows between them.
    const float x = toView(Orv::SVec2(playTick, 0.0f)).x;
    const float reach = CursorReach(playHeadSize);
    const float was = std::isnan(m_cursor_view_x) ? x : m_cursor_view_x;
    const auto column = [&](float from, float to) {
        invalidateInView(Orv::SRectF(from - reach, 0.0f, to + reach, view.y));
    };
    const bool recording = player != nullptr && player->isRecording();
    if (playing || x != was) {
        // A recorded note grows between the two places; otherwise only the line moves, and two columns stay
        // small however far a slow frame moved it.
        if (std::fabs(x - was) <= reach * 2.0f || (recording && std::fabs(x - was) <= view.x * 0.25f)) {
            column(std::min(was, x), std::max(was, x));
        } else {
            column(was, was);
            column(x, x);
        }
    }
    m_cursor_view_x = x;

    // The keyboard rows whose keys changed their glow.
    const Channel* channel = getEditChannel();
    const bool allKeys = showsAllKeys();
    const float row = getRowHeight();
    const float keysRight = getKeyboardWidth() + keyboardExtraWidth + 1.0f;
    DamageUnion keys;
    for (int key = 0; key < 128; ++key) {
        const float glow = player != nullptr ? player->getKeyboardAnimtionTime(static_cast<signed char>(key)) : 0.0f;
        float& shown = m_shown_key_glow[static_cast<size_t>(key)];
        if (glow == shown) {
            continue;
        }
        shown = glow;
        if (PlaybackRowShown(channel, key, allKeys)) {
            const float top =
                toView(Orv::SVec2(0.0f, GetKeyRowOffset(MidiKey(static_cast<uint8_t>(key)), channel, row, allKeys))).y;
            keys.add(Orv::SRectF(0.0f, top - 1.0f, keysRight, top + row * zoom.y + 1.0f));
        }
    }
    if (keys.any()) {
        invalidateInView(keys.rect());
    }

    // The notes that sound or flash, and those that stopped since the last frame.
    m_lit_scratch.clear();
    const Editor* editor = AppHost::Get().getEditor();
    const Project* project = editor != nullptr ? editor->getProject() : nullptr;
    if (project != nullptr && (playing || !m_lit_notes.empty())) {
        const float margin = (FlashReach + reach) / zoom.x;
        const double left = static_cast<double>((0.0f - shift.x) / zoom.x - drawOrigin.x - margin);
        const double right = static_cast<double>((view.x - shift.x) / zoom.x - drawOrigin.x + margin);
        const float markWidth = (squarePizzicatoMarks ? row : pizzicatoMarkWidth) / zoom.x;
        project->forEachTrack([&](Track* track) {
            const bool pizzicatoTrack = QvkEditorUtil::IsPizzicatoChannel(track->getChannel());
            m_found.clear();
            m_indexes->get(*track).query(left, right, m_found);
            for (const Track::NoteEvent* note : m_found) {
                const float anim = std::min(note->getAnimTime(), 1.0f);
                const bool sounding = note->isPlaying();
                const int key = note->getKey().number();
                if ((anim >= 1.0f && !sounding) || key > 127 || !PlaybackRowShown(channel, key, allKeys)) {
                    continue;
                }
                Orv::SVec2 position(static_cast<float>(note->getTick()),
                                    GetKeyRowOffset(note->getKey(), channel, row, allKeys));
                Orv::SVec2 size(static_cast<float>(note->getLength()), row);
                if (note->getLength() == 0 || pizzicatoTrack || QvkEditorUtil::IsPizzicatoNote(note)) {
                    size.x = markWidth;
                    position.x -= markWidth * 0.5f;
                }
                const Orv::SVec2 topLeft = toView(position);
                const Orv::SVec2 bottomRight = toView(position + size);
                const float pad = anim < 1.0f ? FlashReach : 3.0f;
                m_lit_scratch.push_back(
                    LitNote{note, anim, sounding,
                            Orv::SRectF(topLeft.x - pad, topLeft.y - pad, bottomRight.x + pad, bottomRight.y + pad)});
            }
        });
    }
    // Both lists by note: a note whose look stayed the same asks for nothing.
    const auto byNote = [](const LitNote& a, const LitNote& b) { return a.note < b.note; };
    std::sort(m_lit_scratch.begin(), m_lit_scratch.end(), byNote);
    DamageUnion notes;
    auto old = m_lit_notes.cbegin();
    for (const LitNote& now : m_lit_scratch) {
        while (old != m_lit_notes.cend() && old->note < now.note) {
            notes.add(old->rect); // no longer lit
            ++old;
        }
        if (old != m_lit_notes.cend() && old->note == now.note) {
            if (old->anim != now.anim || old->sounding != now.sounding || old->rect != now.rect) {
                notes.add(old->rect);
                notes.add(now.rect);
            }
            ++old;
        } else {
            notes.add(now.rect); // newly lit
        }
    }
    for (; old != m_lit_notes.cend(); ++old) {
        notes.add(old->rect);
    }
    if (notes.any()) {
        invalidateInView(notes.rect());
    }
    m_lit_notes.swap(m_lit_scratch);
}

} // namespace Qvk
