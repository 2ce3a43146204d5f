#pragma once

namespace Qvk {

class Editor;
class Track;

// Selects or unselects `track` through a recorded command. UI thread.
void SetTrackSelected(Editor& editor, Track* track, bool select);
// Unselects every selected track, last selected first: the undo selects them again in their old order.
// UI thread.
void UnselectSelectedTracks(Editor& editor);

} // namespace Qvk
