#pragma once

#include "orvcore/container/SArray.h"
#include "qvkeditor/commands/Command.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Qvk {

class Track;

// Copies the events of the source tracks, in order, into the target track (each copy under a new id of
// the target) and takes the sources out of the project. While executed the command owns the removed
// tracks with their events and settings; undo puts them back under their ids and removes exactly the
// copies it added. A redo copies again, under new ids. Runs through the editor only (UI thread).
class CMD_MergeTracks : public Command {
public:
    struct TrackInfo {
        uint32_t sourceId = 0;
        std::unique_ptr<Track> heldTrack; // while out of the project (executed, not undone)
    };

    // Records ids only; changes neither the target nor the sources. A source equal to the target is
    // ignored.
    CMD_MergeTracks(Track* target, Orv::SArray<Track*> sources);
    // Copies the ids only: a copy holds no track and no copied event.
    CMD_MergeTracks(const CMD_MergeTracks& other);
    CMD_MergeTracks& operator=(const CMD_MergeTracks& other) = delete;
    // Destroys the tracks it still holds.
    ~CMD_MergeTracks() override;

    // The ids, in the target, of the copies the last execute added.
    const Orv::SArray<uint32_t>& getAddedEventIds() const { return m_addedEventIds; }

protected:
    CommandResult execute(EditorCommandHandler* handler) override;
    void undo(EditorCommandHandler* handler) override;

private:
    std::vector<TrackInfo> m_sources;
    uint32_t m_targetId = 0;
    Orv::SArray<uint32_t> m_addedEventIds;
};

} // namespace Qvk
