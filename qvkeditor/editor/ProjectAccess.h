#pragma once

namespace Qvk {

class Editor;
class Player;
class Project;
class Track;

// The narrow way into the editor for the parts that play, render, export and take live input: the open
// project, the edit track and the player. They hold this instead of calling the editor, so the editor can
// change without them; only ProjectAccess.cpp includes it.
//
// Threads: any; the answers are the editor's current ones (the project changes only on the UI thread, with
// the player's lock held).
class ProjectAccess {
public:
    // null: no editor, so no project.
    explicit ProjectAccess(Editor* editor = nullptr) : m_editor(editor) {}

    // The open project, or null.
    Project* getProject() const;
    // The most recently selected track, or null.
    Track* getEditTrack() const;
    // The editor's player, or null without an editor.
    Player* getPlayer() const;
    // The editor itself, for the getters that hand it on.
    Editor* getEditor() const { return m_editor; }

private:
    Editor* m_editor = nullptr;
};

} // namespace Qvk
