#pragma once

#include "orvcore/container/SArray.h"
#include "qvkeditor/commands/Command.h"

#include <cstdint>

namespace Qvk {

class Track;

// Changes one setting of several tracks at once.
class CMD_SetTrackConfig : public Command {
public:
    enum Type : int32_t {
        Mute = 0,      // value above 0: muted
        ChannelId = 1, // the channel the track plays through
        ColorId = 2,   // colour index 0 to 255
        ArrangeId = 3, // position in the track list
    };
    // Input: a track and the value it is to take.
    struct Info {
        Track* track = nullptr;
        int32_t value = 0;
    };
    struct TrackInfo {
        uint32_t trackId = 0;
        int32_t oldValue = 0;
        int32_t newValue = 0;
    };

    // Records each track's current value of the setting as its old value.
    CMD_SetTrackConfig(Orv::SArray<Info> infos, Type type);

protected:
    CommandResult execute(EditorCommandHandler* handler) override;
    void undo(EditorCommandHandler* handler) override;
    const char* name() override { return "set track config"; }

private:
    enum class Direction { Forward, Back };
    void apply(EditorCommandHandler* handler, Direction direction);

    Type m_type = Mute;
    Orv::SArray<TrackInfo> m_tracks;
};

} // namespace Qvk
