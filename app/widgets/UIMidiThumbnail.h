#pragma once

#include "orvgui/widget/SBorder.h"

namespace Qvk {

class Track;

// A miniature piano roll of one track for the track list: each note a one-pixel grey line on its row among
// the keys the track's channel shows (the highest shown key on the top line), one unit per quarter note
// from the left edge, or squeezed to the width when the notes span more quarter notes than that. It reads
// the track at every paint and keeps no copy; its owner invalidates it when the notes change. Without a
// track, a channel or an open project it draws only its box. GUI thread only.
class UIMidiThumbnail : public Orv::SBorder {
    ORV_REFLECT_BODY(UIMidiThumbnail);

public:
    class ConstructArgs;

    UIMidiThumbnail();
    UIMidiThumbnail(const UIMidiThumbnail&) = delete;
    UIMidiThumbnail& operator=(const UIMidiThumbnail&) = delete;
    ~UIMidiThumbnail() override;
    static ConstructArgs MakeConstructArgs();

    Track* getTrack() const { return m_track; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onPaint(Orv::SGraphics* graphics) override;

private:
    Track* m_track = nullptr; // not owned; must outlive the thumbnail or be replaced with it
};

class UIMidiThumbnail::ConstructArgs : public Orv::SBorder::ConstructArgs {
public:
    // No border.
    void construct() override;

    Track* track = nullptr;
};

} // namespace Qvk
