#pragma once

#include "orvgui/widget/SBorder.h"

#include <cstdint>
#include <memory>

namespace Qvk {

class Track;

// A miniature piano roll of one track for the track list: each note a one-pixel grey line on its row among
// the keys the track's channel shows (the highest shown key on the top line), one unit per quarter note
// from the left edge, or squeezed to the width when the notes span more quarter notes than that. A note
// covers the whole units under it, on its row to the nearest unit; each run of covered units is one line.
//
// What it draws comes from a cache made from the track's notes only when the track's note times changed
// (every note command changes them), its channel shows other keys or the project's PPQ changed, and laid
// out again only when the size changes: painting never walks the notes. The cache may be shared with the
// next thumbnail of the same track (a rebuilt track row), which then starts warm. Without a track, a
// channel or an open project it draws only its box. GUI thread only.
class UIMidiThumbnail : public Orv::SBorder {
    ORV_REFLECT_BODY(UIMidiThumbnail);

public:
    class ConstructArgs;
    class Cache;

    UIMidiThumbnail();
    UIMidiThumbnail(const UIMidiThumbnail&) = delete;
    UIMidiThumbnail& operator=(const UIMidiThumbnail&) = delete;
    ~UIMidiThumbnail() override;
    static ConstructArgs MakeConstructArgs();

    Track* getTrack() const { return m_track; }
    // An empty cache, for a thumbnail to come.
    static std::shared_ptr<Cache> MakeCache();
    // How often the cache read the track's notes (for tests and benchmarks).
    static uint64_t GetNoteWalkCount();

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onPaint(Orv::SGraphics* graphics) override;

private:
    Track* m_track = nullptr; // not owned; must outlive the thumbnail or be replaced with it
    std::shared_ptr<Cache> m_cache;
};

class UIMidiThumbnail::ConstructArgs : public Orv::SBorder::ConstructArgs {
public:
    // No border.
    void construct() override;

    Track* track = nullptr;
    // The cache of an earlier thumbnail of the same track; null: a new one.
    std::shared_ptr<Cache> cache;
};

} // namespace Qvk
