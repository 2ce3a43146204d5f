#pragma once

#include "app/services/UserConfig.h"
#include "orvgui/widget/SControlWidget.h"
#include "qvkcore/util/MidiKey.h"

#include <cstdint>
#include <string>

namespace Orv {
class SBorder;
class SButtonBox;
class SHorizontalBox;
class SLabel;
class SScrollBox;
class SSpinBox;
class SSvgIcon;
} // namespace Orv

namespace Qvk {

class UIProjectEditor;
class UIVirtualKeyboard;

// The 55-unit strip under the MIDI panel: the on-screen keyboard in a horizontal scroll box, the transpose
// column on the right, the binding-edit button and the switch for computer-keyboard playing on the left. In
// binding-edit mode a frame over the keyboard offers reset, export and import of the key bindings, and a
// click on a key opens an edit bar of key catchers for that note. GUI thread only.
class UIVirtualKeyboardPanel : public Orv::SControlWidget {
    ORV_REFLECT_BODY(UIVirtualKeyboardPanel);

public:
    class ConstructArgs;
    using Binding = UserConfig::VirtualMidiKey;

    // Bounds of what a key-binding file may hold.
    static constexpr unsigned MaxBindingFileBytes = 64 * 1024;
    static constexpr int MaxTranspose = 64;

    UIVirtualKeyboardPanel();
    ~UIVirtualKeyboardPanel() override;
    static ConstructArgs MakeConstructArgs();

    // Binding editing.
    void toggleBindingEditMode();
    void leaveBindingEditMode();
    // Opens (or reopens) the edit bar for `note` with one catcher per bound key, or one empty catcher.
    void beginEditKey(MidiKey note);
    // Appends a catcher for `keyCode` (0: none) to the edit bar and gives it the keyboard focus.
    void addKeyCatcher(int keyCode);
    // Closes the edit bar; confirming moves the note's bindings, in catcher order, to the end of the table
    // and saves the preferences.
    void endEditKey(bool confirm);
    // The bindings of `note`, in table order.
    Orv::SArray<Binding> bindingsForNote(MidiKey note) const;
    // After a confirmation, the table becomes the default one.
    void resetBindings();
    void importBindings();
    void exportBindings();

    // Reads a key-binding file's text: "code,note" pairs joined by ";", key codes 1..255 and notes 0..131,
    // an empty text for no binding. False with `fault` set (and `bindings` untouched) for anything else.
    static bool ParseBindingFile(const std::string& text, Orv::SArray<Binding>& bindings, Orv::U8String& fault);
    // Writes the table to `path` as its text, without a terminator; false when any write or the close failed.
    static bool WriteBindingFile(const Orv::U8String& path, const Orv::SArray<Binding>& bindings);

    // Transpose column and playing switch.
    void transposeUp();
    void transposeDown();
    void setTranspose(int32_t semitones);
    void toggleKeyboardPlaying();

    UIProjectEditor* getEditor() const { return editor; }
    UIVirtualKeyboard* getKeyboard() const { return m_keyboard; }
    MidiKey getEditKey() const { return editKey; }
    bool isBindingEditMode() const { return bindingEditMode; }
    bool isEditingKey() const { return editingKey; }
    Orv::SSpinBox* getTransposeSpin() const { return transposeSpin; }
    Orv::SLabel* getEditTitle() const { return editTitle; }
    Orv::SHorizontalBox* getCatcherRow() const { return catcherRow; }
    Orv::SBorder* getEditButtonBorder() const { return editButtonBorder; }
    Orv::SBorder* getEditFrame() const { return editFrame; }
    Orv::SScrollBox* getKeyboardScroll() const { return keyboardScroll; }
    Orv::SButtonBox* getEditButton() const { return m_edit_button; }
    Orv::SButtonBox* getPlaySwitch() const { return m_play_switch; }
    Orv::SButtonBox* getTransposeUpButton() const { return m_up_button; }
    Orv::SButtonBox* getTransposeDownButton() const { return m_down_button; }
    Orv::SButtonBox* getResetButton() const { return m_reset_button; }
    Orv::SButtonBox* getExportButton() const { return m_export_button; }
    Orv::SButtonBox* getImportButton() const { return m_import_button; }
    Orv::SButtonBox* getAddButton() const { return m_add_button; }
    Orv::SButtonBox* getCancelButton() const { return m_cancel_button; }
    Orv::SButtonBox* getConfirmButton() const { return m_confirm_button; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onLayoutUpdated() override;

private:
    Orv::SWidget* buildLeftColumn();
    Orv::SWidget* buildKeyboardArea();
    Orv::SWidget* buildEditFrame();
    Orv::SWidget* buildTransposeColumn();
    // The spin box's colour follows its value; the preferences are saved.
    void transposeApplied();

    MidiKey editKey;
    bool bindingEditMode = false;
    bool editingKey = false;
    Orv::SSpinBox* transposeSpin = nullptr; // the widgets: owned by the panel's tree
    Orv::SLabel* editTitle = nullptr;
    Orv::SControlWidget* editBar = nullptr;
    Orv::SHorizontalBox* catcherRow = nullptr;
    Orv::SBorder* playToggleBar = nullptr;
    Orv::SBorder* editButtonBorder = nullptr;
    Orv::SSvgIcon* editIcon = nullptr;
    Orv::SBorder* editFrame = nullptr;
    Orv::SScrollBox* keyboardScroll = nullptr;
    bool initialScrollDone = false;
    UIProjectEditor* editor = nullptr;
    UIVirtualKeyboard* m_keyboard = nullptr;
    Orv::SButtonBox* m_edit_button = nullptr;
    Orv::SButtonBox* m_play_switch = nullptr;
    Orv::SButtonBox* m_up_button = nullptr;
    Orv::SButtonBox* m_down_button = nullptr;
    Orv::SButtonBox* m_reset_button = nullptr;
    Orv::SButtonBox* m_export_button = nullptr;
    Orv::SButtonBox* m_import_button = nullptr;
    Orv::SButtonBox* m_add_button = nullptr;
    Orv::SButtonBox* m_cancel_button = nullptr;
    Orv::SButtonBox* m_confirm_button = nullptr;
};

class UIVirtualKeyboardPanel::ConstructArgs : public Orv::SControlWidget::ConstructArgs {
public:
    ConstructArgs();

    UIProjectEditor* editor = nullptr;
};

} // namespace Qvk
