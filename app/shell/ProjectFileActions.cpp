/*
 * Carries out the main window's project-file commands against an editor and callbacks held in a
 * Context: opening qvp and viza projects, bundled examples and startup files, saving, closing,
 * naming the project for the title, and running file dialogs. The Context's editor and currentPath
 * must point to live objects, because most methods dereference them directly, while each callback
 * is skipped when unset. The editor's current project and the string behind currentPath are the
 * shared state; setOpened, saveProject and closeProject keep them in step, and DisplayName reads
 * both. Failures are reported through message() and returned as false or an empty string.
 */
#include "app/shell/ProjectFileActions.h"

#include "app/services/ExampleProjectReader.h"
#include "orvcore/container/SArray.h"
#include "orvcore/error/SException.h"
#include "orvcore/io/SFileReadStream.h"
#include "orvcore/log/SConsole.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "qvkcore/util/Util.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/files/ProjectFileSaver.h"
#include "qvkeditor/files/QvpProjectFile.h"
#include "qvkeditor/files/VizaProjectFile.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/project/Project.h"

#include <cstring>
#include <string>
#include <utility>

namespace Qvk {

namespace {

// These are user-facing texts passed to message() as titles or bodies; ErrorTitle and NoticeTitle
// are reused as titles across the methods.
const char* const ErrorTitle = "错误";
const char* const NoticeTitle = "提示";
const char* const OpenProjectFailed = "打开工程文件失败！请检查文件是否被其他程序占用，或位置已被移动。";
const char* const OpenVizaFailed = "打开失败！请检查文件是否被其他程序占用，或位置已被移动。";
const char* const OldVizaNotice = "您打开的为旧版本的viza工程文件，新版本已经采用全新的qvp格式。\n"
                                  "如果仍然想保存为旧的viza文件请使用: 文件>导出>旧版本viza";
const char* const SaveFailed = "保存工程时写入文件失败！请检查文件是否被占用、是否拥有写入权限...";
const char* const VolumeWarningTitle = "音量警告!";
const char* const VolumeWarning =
    "该工程的混音配置可能会导致音量异常！请减小系统音量到最低逐步试听！\n确认正常之前，*请勿佩戴耳机* ！";
const char* const NoFileDialog = "未找到文件对话框程序（zenity 或 kdialog），无法选择文件。请安装 zenity 后重试。";
// DisplayName searches for this prefix anywhere in a file name, not only at its start, and drops
// everything up to and including it.
const char* const AutoSavedPrefix = "AutoSaved-";
// The text ends with a newline because openStartupFile appends the file's path after it.
const char* const MidiNeedsProject =
    "MIDI文件需要导入到工程中才能打开：\n"
    "请在 编辑 > 首选项 > 个性化 中选择“启动软件后自动创建初始空工程”，之后从命令行打开的MIDI文件会自动导入；\n"
    "或新建工程后通过 文件 > 导入 > mid 导入该文件。\n";

// The instrument class of that name, or null when none is registered.
Orv::SClass* InstrumentClass(const Orv::U8String& name) {
    // An empty name is refused before the lookup, so a header or setting without a class name is
    // treated like an unknown one.
    if (name.empty()) {
        return nullptr;
    }
    Orv::SClass* cls = Orv::SClassFactory::GetClass(name.data());
    // A registered class that does not descend from Instrument also yields null, so no other kind
    // of class can pass as an instrument.
    return cls != nullptr && cls->isDescendantOf(Instrument::StaticClass()) ? cls : nullptr;
}

// Uses the exception's own message, falling back to the given text when that message is null or
// empty, so an error box never shows blank text.
Orv::U8String ErrorText(const Orv::SException& error, const char* fallback) {
    return Orv::U8String(error.message() != nullptr && *error.message() != '\0' ? error.message() : fallback);
}

} // namespace

ProjectFileActions::ProjectFileActions(Context context) : m_context(std::move(context)) {}

// Every user report goes through here, and the title is converted from a C string so callers can
// pass the constants directly. Without a showMessage callback, reports are dropped.
void ProjectFileActions::message(const char* title, const Orv::U8String& text, int32_t icon) const {
    if (m_context.showMessage) {
        m_context.showMessage(Orv::U8String(title), text, icon);
    }
}

// Lets the window recompute its title after currentPath or the project changes; nothing happens
// when no callback is set.
void ProjectFileActions::titleChanged() const {
    if (m_context.updateWindowTitle) {
        m_context.updateWindowTitle();
    }
}

// Here copy is true for files opened from auto-save and for examples. It is stored through
// setDisableSelfSave, and DisplayName later reads it back through isDisableSelfSave.
void ProjectFileActions::setOpened(const Orv::U8String& path, bool copy) const {
    *m_context.currentPath = path;
    // currentPath is written unconditionally, but the project is updated only if the editor holds
    // one.
    if (Project* project = m_context.editor->getProject()) {
        project->setSrc(path);
        project->setDisableSelfSave(copy);
    }
}

// Dispatches on the file extension. A qvp file goes through loadProjectFromStream with all its
// checks, a viza file is read by VizaProjectFile and loaded directly, and anything else is
// refused. With fromAutoSave, the file opens as a copy and stays off the recent list.
bool ProjectFileActions::openProject(const Orv::U8String& path, bool fromAutoSave) {
    const Orv::U8String extension = Util::ExtractFileExtensionNameFromPath(path);
    if (extension.equals(Orv::U8String("qvp"), true)) {
        Orv::SFileReadStream stream;
        if (!stream.open(path)) {
            message(ErrorTitle, Orv::U8String(OpenProjectFailed), 2);
            return false;
        }
        // loadProjectFromStream has already shown its own message on failure, so none is added
        // here.
        if (!loadProjectFromStream(&stream)) {
            return false;
        }
        // Path, recent list and title change only after a successful load, so a failed open leaves
        // currentPath untouched.
        setOpened(path, fromAutoSave);
        if (!fromAutoSave && m_context.addRecentProject) {
            m_context.addRecentProject(path);
        }
        titleChanged();
        return true;
    }
    if (extension.equals(Orv::U8String("viza"), true)) {
        Orv::SFileReadStream stream;
        if (!stream.open(path)) {
            message(ErrorTitle, Orv::U8String(OpenVizaFailed), 2);
            return false;
        }
        VizaProjectFile file;
        Orv::SException error;
        if (!file.read(&stream, &error)) {
            message(ErrorTitle, ErrorText(error, OpenVizaFailed), 2);
            return false;
        }
        // Both lists are passed as null here. Viza loading collects no warnings or notices, and it
        // skips the instrument-class and volume checks done for qvp.
        if (m_context.editor->loadProject(&file, nullptr, nullptr) == nullptr) {
            message(ErrorTitle, Orv::U8String(OpenVizaFailed), 2);
            return false;
        }
        setOpened(path, fromAutoSave);
        if (!fromAutoSave && m_context.addRecentProject) {
            m_context.addRecentProject(path);
        }
        titleChanged();
        // The old-format notice is issued after the title update, once the project is fully open.
        message(NoticeTitle, Orv::U8String(OldVizaNotice), 0);
        return true;
    }
    message(ErrorTitle, Orv::U8String("未知扩展名: ") + extension, 2);
    return false;
}

// This is the loading step shared by qvp files on disk and example packages: read, check the
// instrument class, load, then report. It never touches currentPath or the title; callers do that
// once it returns true.
bool ProjectFileActions::loadProjectFromStream(Orv::SReadStream* stream) {
    QvpProjectFile file;
    Orv::SException error;
    // A null stream is handled like a read failure; error then holds no message of its own, so the
    // open-failed text is used.
    if (stream == nullptr || !file.read(stream, &error)) {
        message(ErrorTitle, ErrorText(error, OpenProjectFailed), 2);
        return false;
    }
    // Refuses before loading when the header names an instrument class that is not registered. The
    // message quotes the class name and the version that created the file.
    if (InstrumentClass(file.header.instrumentClass) == nullptr) {
        // Three components are read; for example, {2, 1, 0} is shown as 2.1.0.
        const int16_t* version = file.header.creatingVersion;
        message(ErrorTitle,
                Orv::U8String("未找到该工程所需的乐器类型支持：\"") + file.header.instrumentClass +
                    Orv::U8String::Format("\"\n该工程由 Quavertonwick %d.%d.%d 版本创建，请更新至最新版本后尝试打开",
                                          version[0], version[1], version[2]),
                2);
        return false;
    }
    Orv::SArray<Orv::U8String> warnings;
    Orv::SArray<Orv::U8String> notices;
    Project* project = m_context.editor->loadProject(&file, &warnings, &notices);
    if (project == nullptr) {
        message(ErrorTitle, Orv::U8String(OpenProjectFailed), 2);
        return false;
    }
    // The warnings are joined into one box with a separator only between items, so ["a", "b"]
    // becomes "a\nb". Each notice, by contrast, gets a box of its own.
    if (!warnings.empty()) {
        Orv::U8String text;
        for (const Orv::U8String& warning : warnings) {
            if (!text.empty()) {
                text += Orv::U8String("\n");
            }
            text += warning;
        }
        message("警告", text, 1);
    }
    for (const Orv::U8String& notice : notices) {
        message(NoticeTitle, notice, 0);
    }
    // This check is issued last, after any warnings and notices.
    if (project->volumeSafetyCheck()) {
        message(VolumeWarningTitle, Orv::U8String(VolumeWarning), 3);
    }
    return true;
}

void ProjectFileActions::openExampleProject(const ExampleProjectsPkgReader::File& entry) {
    ExampleProjectsPkgReader package(m_context.examplesPackage);
    // Found again by name: the entry may come from a listing of another moment.
    const ExampleProjectsPkgReader::File* file = package.findFile(entry.name);
    // A missing entry and one that cannot be opened both end in the same open-failed message.
    std::unique_ptr<ExampleProjectReader> reader = file != nullptr ? package.openFile(*file) : nullptr;
    if (reader == nullptr) {
        message(ErrorTitle, Orv::U8String(OpenProjectFailed), 2);
        return;
    }
    if (!loadProjectFromStream(reader.get())) {
        return;
    }
    // The pseudo-path examples:/<name>.qvp is stored with copy set. runDialog ignores it as a
    // folder because it does not start with '/'.
    setOpened(Orv::U8String("examples:/") + entry.name + Orv::U8String(".qvp"), true);
    // This relies on the editor holding the project that loadProjectFromStream has just loaded
    // successfully.
    m_context.editor->getProject()->setExampleProject(true);
    titleChanged();
}

// autoSave selects the Autosave save kind. A failed auto-save is only logged, never shown to the
// user.
bool ProjectFileActions::saveProject(const Orv::U8String& path, bool autoSave) {
    Project* project = m_context.editor->getProject();
    Orv::SException error;
    // With no open project, the save counts as failed without the saver being called; error then
    // stays empty, so only the generic lines appear.
    const bool saved =
        project != nullptr && ProjectFileSaver::SaveProject(*project, path,
                                                            autoSave ? ProjectFileSaver::SaveKind::Autosave
                                                                     : ProjectFileSaver::SaveKind::Normal,
                                                            &error);
    if (!saved) {
        // The detail is logged even for a normal save, where the user sees only the generic
        // SaveFailed text.
        if (error.message() != nullptr) {
            Orv::LogError(Orv::U8String(error.message()));
        }
        if (autoSave) {
            Orv::LogError(Orv::U8String("Autosave failed!"));
        } else {
            message(ErrorTitle, Orv::U8String(SaveFailed), 2);
        }
        return false;
    }
    // Only a normal save rebinds the project's source, adds the path to the recent list, sets
    // currentPath and updates the title. An auto-save leaves all four as they were.
    if (!autoSave) {
        project->setSrc(path);
        if (m_context.addRecentProject) {
            m_context.addRecentProject(path);
        }
        *m_context.currentPath = path;
        titleChanged();
    }
    return true;
}

void ProjectFileActions::closeProject() {
    m_context.currentPath->clear();
    // currentPath is cleared before the project closes and the title is updated after both, so
    // DisplayName sees an empty path.
    m_context.editor->closePorject();
    titleChanged();
}

Orv::U8String ProjectFileActions::getProjectDisplayName() const {
    return DisplayName(m_context.editor->getProject(), *m_context.currentPath);
}

// Without a path, returns the project's own title, or empty when there is no project. With a path,
// returns the file name; for a project marked as a copy, only the part after AutoSavedPrefix is
// kept, so a name AutoSaved-Song yields Song.
Orv::U8String ProjectFileActions::DisplayName(const Project* project, const Orv::U8String& path) {
    if (path.empty()) {
        return project != nullptr ? project->getTitle() : Orv::U8String();
    }
    const Orv::U8String name = Util::ExtractFileNameFromPath(path, false);
    // A normally opened file whose name contains the prefix keeps its full name.
    if (project != nullptr && project->isDisableSelfSave()) {
        if (const char* prefix = std::strstr(name.data(), AutoSavedPrefix)) {
            return Orv::U8String(prefix + std::strlen(AutoSavedPrefix));
        }
    }
    return name;
}

Orv::U8String ProjectFileActions::runDialog(const FileDialog::Request& asked) {
    // The request is copied so the folder can be overridden without changing the caller's request.
    FileDialog::Request request = asked;
    // The open project's folder first (an example's "examples:/" path names none).
    if (m_context.currentPath != nullptr) {
        const std::string current = m_context.currentPath->data();
        const size_t slash = current.rfind('/');
        // Only an absolute path containing a slash gives a folder; an empty path or the examples
        // pseudo-path keeps the caller's folder. For example, /home/u/a.qvp gives /home/u, and
        // /a.qvp gives / because the slash sits at index 0.
        if (!current.empty() && current.front() == '/' && slash != std::string::npos) {
            request.folder = slash == 0 ? "/" : current.substr(0, slash);
        }
    }
    // With no runFileDialog callback, the result counts as Unavailable, so the user sees the
    // no-dialog message.
    const FileDialog::Result result = m_context.runFileDialog
                                          ? m_context.runFileDialog(request)
                                          : FileDialog::Result{FileDialog::Result::Outcome::Unavailable, ""};
    // Every outcome except Chosen returns an empty string, so callers can treat empty as nothing
    // chosen; only Unavailable also shows a message.
    switch (result.outcome) {
    case FileDialog::Result::Outcome::Chosen:
        return Orv::U8String(result.path.c_str());
    case FileDialog::Result::Outcome::Unavailable:
        message(ErrorTitle, Orv::U8String(NoFileDialog), 2);
        return Orv::U8String();
    case FileDialog::Result::Outcome::Cancelled:
        break;
    }
    return Orv::U8String();
}

// The filter text is parsed by FileDialog::ParseFilter, and runDialog fills in the starting
// folder.
Orv::U8String ProjectFileActions::openFileDialog(const Orv::U8String& title, const Orv::U8String& filter) {
    FileDialog::Request request;
    request.kind = FileDialog::Request::Kind::Open;
    request.title = title.data();
    request.filters = FileDialog::ParseFilter(filter.data());
    return runDialog(request);
}

// Same as openFileDialog, plus the default extension and name for the file being saved.
Orv::U8String ProjectFileActions::saveFileDialog(const Orv::U8String& title, const Orv::U8String& filter,
                                                 const Orv::U8String& defaultExtension,
                                                 const Orv::U8String& defaultName) {
    FileDialog::Request request;
    request.kind = FileDialog::Request::Kind::Save;
    request.title = title.data();
    request.filters = FileDialog::ParseFilter(filter.data());
    request.defaultExtension = defaultExtension.data();
    request.defaultName = defaultName.data();
    return runDialog(request);
}

void ProjectFileActions::openStartupFile(const Orv::U8String& path, const Orv::U8String& defaultInitProject) {
    const Orv::U8String extension = Util::ExtractFileExtensionNameFromPath(path);
    // Anything other than mid or midi goes to openProject as a normal, non-copy open, and
    // openProject itself refuses unknown extensions.
    if (!extension.equals(Orv::U8String("mid"), true) && !extension.equals(Orv::U8String("midi"), true)) {
        openProject(path, false);
        return;
    }
    // The name defaultInitProject is the instrument class for a fresh project. An empty or unknown
    // name ends here with a notice that includes the MIDI path.
    Orv::SClass* cls = InstrumentClass(defaultInitProject);
    if (cls == nullptr) {
        // A MIDI file is no project: it is imported into one, and there is none to import it into.
        message(NoticeTitle, Orv::U8String(MidiNeedsProject) + path, 1);
        return;
    }
    // Import happens only when a new project was created; otherwise the method returns without a
    // message of its own.
    if (m_context.editor->newProjectFromInstrumnetClass(cls) != nullptr) {
        // The new project has no file yet, so currentPath is emptied and the title falls back to
        // the project's own title before the MIDI file is imported.
        m_context.currentPath->clear();
        titleChanged();
        if (m_context.importMidiFile) {
            m_context.importMidiFile(path);
        }
    }
}

} // namespace Qvk
