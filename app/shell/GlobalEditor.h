#pragma once

namespace Qvk {

class Editor;
class Player;

// The editor of the running program and its player, published when the application sets up the engine
// and cleared when it deletes it; null before and after. Read by every window of the program. GUI thread.
extern Editor* GEditor;
extern Player* GPlayer;

} // namespace Qvk
