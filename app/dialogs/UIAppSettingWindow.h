#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/string/U8String.h"
#include "orvgui/controls/SWindow.h"

#include <cstdint>
#include <memory>

namespace Orv {
class SButtonBox;
class SCheckBox;
class SComboBox;
class SDoubleSpinBox;
class SScrollBox;
class SSpinBox;
class SVerticalBox;
} // namespace Orv

namespace Qvk {

// The preferences dialog ("首选项"): a column of page buttons beside the chosen page. Every control writes
// its preference into the application's user preferences the moment it changes, applies it where it
// acts at once (sound and MIDI devices, display scale, undo depth) and saves Config.json; there is no OK
// or Cancel, and closing destroys the window without reverting anything. The window is built from the
// preferences as they are when it opens and holds no copy of them. GUI thread only.
class UIAppSettingWindow : public Orv::SWindow {
    ORV_REFLECT_BODY(UIAppSettingWindow);

public:
    class ConstructArgs;
    class AudioPanel;
    class PersonalizationPanel;

    // One page: its button in the page list and its content, which lies in the content box only while
    // the page is selected and is otherwise held here.
    struct Page {
        Orv::U8String name;
        Orv::SButtonBox* button = nullptr;
        Orv::SWidget* content = nullptr;
    };

    UIAppSettingWindow();
    ~UIAppSettingWindow() override;
    // Default arguments: focusable, the title "首选项" and the program icon.
    static ConstructArgs MakeConstructArgs();

    Orv::SAbstractConstructArgs* newConstructArgs() override;

    // Marks the page's button selected (the others normal) and shows its content in the content box.
    void selectPage(const Page& page);

    // The pages in list order: "音频", "MIDI", "个性化", "界面", "编辑".
    const Orv::SArray<Page>& getPages() const { return m_pages; }
    // The page whose content is shown; null before the first selection.
    const Page* getSelectedPage() const;
    Orv::SVerticalBox* getPageList() const { return m_page_list; }
    Orv::SScrollBox* getContentBox() const { return m_content_box; }
    Orv::SComboBox* getMidiDeviceBox() const { return m_midi_device_box; }
    Orv::SSpinBox* getTransposeBox() const { return m_transpose_box; }
    Orv::SDoubleSpinBox* getDpiBox() const { return m_dpi_box; }
    Orv::SSpinBox* getUndoLevelsBox() const { return m_undo_levels_box; }
    Orv::SCheckBox* getUnlockBox() const { return m_unlock_box; }
    AudioPanel& getAudioPanel() const { return *m_audio_panel; }
    PersonalizationPanel& getPersonalizationPanel() const { return *m_personalization_panel; }

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    // Destroys the contents of the pages not shown (the tree holds only the shown one) and gives the
    // keyboard focus back to the parent window.
    void onDestruct() override;
    void onCloseButtonClick() override;

private:
    Orv::SWidget* buildMidiPage();
    Orv::SWidget* buildInterfacePage();
    Orv::SWidget* buildEditingPage();
    // The page list, a dividing line and the content box, side by side.
    void buildFrame();
    void buildPageButtons();
    // "None" and the MIDI input's devices, the preferred one selected.
    void fillMidiDevices();

    void onMidiDeviceChosen(unsigned int index);
    void onTransposeChanged(int32_t value);
    void onDpiChanged(double value);
    void onUndoLevelsChanged(int32_t value);
    void onUnlockChanged(bool checked);
    // The answer to the unlock confirmation: "解锁" (0) unlocks; anything else, a close included, leaves
    // the box unchecked.
    void onUnlockAnswered(int button);

    Orv::SArray<Page> m_pages;
    Orv::SVerticalBox* m_page_list = nullptr;
    Orv::SScrollBox* m_content_box = nullptr;
    Orv::SComboBox* m_midi_device_box = nullptr;
    Orv::SSpinBox* m_transpose_box = nullptr;
    std::unique_ptr<PersonalizationPanel> m_personalization_panel;
    std::unique_ptr<AudioPanel> m_audio_panel;
    Orv::SDoubleSpinBox* m_dpi_box = nullptr;
    Orv::SSpinBox* m_undo_levels_box = nullptr;
    Orv::SCheckBox* m_unlock_box = nullptr;
};

class UIAppSettingWindow::ConstructArgs : public Orv::SWindow::ConstructArgs {
public:
    void construct() override;
};

} // namespace Qvk
