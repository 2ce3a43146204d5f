#pragma once

namespace Qvk {

class Editor;
class Player;
class Project;

// The program's host as its windows and panels see it: the one way to the engine (the editor, its player
// and its open project) they work on. The application object is the host while it runs; a test that needs
// an engine without the program installs a host of its own. The host installed last is the one in use;
// GUI thread only.
class AppHost {
public:
    // Installs this host; destroying it brings back the one in use before.
    AppHost();
    virtual ~AppHost();
    AppHost(const AppHost&) = delete;
    AppHost& operator=(const AppHost&) = delete;

    // The host in use; with none installed, one without an engine.
    static AppHost& Get();

    // The editor, published when the engine is set up and cleared when it is deleted; null before and after.
    Editor* getEditor() const { return m_editor; }
    void setEditor(Editor* editor) { m_editor = editor; }
    // The editor's player and its open project; null without them.
    Player* getPlayer() const;
    Project* getProject() const;

private:
    struct Idle {};
    explicit AppHost(Idle) {}

    Editor* m_editor = nullptr;
    AppHost* m_previous = nullptr;
    bool m_installed = false;
};

} // namespace Qvk
