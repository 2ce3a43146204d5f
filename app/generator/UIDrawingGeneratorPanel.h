#pragma once

#include "orvcore/math/SColorF.h"
#include "orvcore/string/U8String.h"
#include "orvgui/widget/SControlWidget.h"

#include <cstdint>

namespace Orv {
class SField;
class SBorder;
class SBox;
class SButtonBox;
class SComboBox;
class SLabel;
class SScrollBar;
class SVerticalBox;
} // namespace Orv

namespace Qvk {

class DrawingGenerator;
class GeneratorProgram;
class Project;
class UIAttributeObject;
class UIPDFDrawingView;

// The whole content of the drawing generator window: the program choice, the program's settings and style
// in two property editors (with style presets), the page preview with its scroll bars, and the save button
// that writes the generated file. Everything it shows is the open project's; with no project, generator or
// program it shows nothing and its actions do nothing. The drawing is generated again on the frame after a
// setting changes and whenever the pointer enters the panel. GUI thread only.
class UIDrawingGeneratorPanel : public Orv::SControlWidget {
    ORV_REFLECT_BODY(UIDrawingGeneratorPanel);

public:
    class ConstructArgs;

    // Sidebar width limits of the splitter (layout units).
    static constexpr float MinSidebarWidth = 150.0f;
    static constexpr float MaxSidebarWidth = 400.0f;

    UIDrawingGeneratorPanel();
    UIDrawingGeneratorPanel(const UIDrawingGeneratorPanel&) = delete;
    UIDrawingGeneratorPanel& operator=(const UIDrawingGeneratorPanel&) = delete;
    ~UIDrawingGeneratorPanel() override;
    static ConstructArgs MakeConstructArgs();

    // The chain the panel works on, each null when a link before it is missing.
    static DrawingGenerator* CurrentGenerator();
    static GeneratorProgram* CurrentProgram();

    // Empties the preview, the editors and the program list and builds them for the current program.
    void rebuildForProgram();
    // Asks the save dialog for a path and writes the generated file there (generated again first when a
    // setting changed since), then tells the user how that went.
    void saveOutput();
    // The style preset pop-ups over the presets row.
    void showStylePresets();
    void showNewStylePreset();
    // What choosing option `index` of the program list does: selects its program in the generator ("None":
    // -1); the next frame rebuilds for it.
    void selectProgramOption(unsigned int index);
    // The drawing is generated again on the next frame.
    void markDirty() { m_dirty = true; }
    bool isDirty() const { return m_dirty; }
    // Sets the sidebar's width held to [MinSidebarWidth, MaxSidebarWidth].
    void setSidebarWidth(float width);

    Orv::SScrollBar* getVerticalScrollBar() const { return m_vertical_bar; }
    Orv::SScrollBar* getHorizontalScrollBar() const { return m_horizontal_bar; }
    UIPDFDrawingView* getPreviewView() const { return m_preview_view; }
    Orv::SBox* getPreviewHolder() const { return m_preview_holder; }
    Orv::SButtonBox* getPresetsButton() const { return m_presets_button; }
    Orv::SButtonBox* getNewPresetButton() const { return m_new_preset_button; }
    Orv::SButtonBox* getSplitter() const { return m_splitter; }
    UIAttributeObject* getProgramEditor() const { return m_program_editor; }
    UIAttributeObject* getStyleEditor() const { return m_style_editor; }
    Orv::SComboBox* getProgramCombo() const { return m_program_combo; }
    Orv::SBorder* getSidebarFrame() const { return m_sidebar_frame; }
    Orv::SLabel* getNotice() const { return m_notice; }
    // The tool bar's line between the program list and 保存: the zoom hint, or what the last edit's value
    // became when the editor held it to its range.
    Orv::SLabel* getStatusLine() const { return m_status; }
    // Shows `text` on the status line (orange); empty brings the hint back.
    void setStatus(const Orv::U8String& text);

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    // Rebuilds after a program change and generates again when dirty. Not the base tick.
    void onTick(float seconds) override;
    void onMouseEnter() override;
    // Shows the saved file in the file manager (the answer "是" after saving).
    virtual void revealFile(const Orv::U8String& path);

private:
    void buildTree();
    // buildTree's parts, left to right.
    Orv::SVerticalBox* buildSidebar();
    void buildSplitter();
    Orv::SVerticalBox* buildPreviewColumn();
    // Runs the generator, redraws the preview and shows the program's refusal, if any.
    void regenerate();
    // Runs the program again when a setting changed since the last run.
    void regenerateIfDirty();
    void onPropertyChanged(Orv::SField* field);
    void updateNotice();

    Orv::SScrollBar* m_vertical_bar = nullptr;
    Orv::SScrollBar* m_horizontal_bar = nullptr;
    bool m_dirty = false;
    UIPDFDrawingView* m_preview_view = nullptr;
    Orv::SButtonBox* m_presets_button = nullptr;
    Orv::SButtonBox* m_new_preset_button = nullptr;
    Orv::SButtonBox* m_save_button = nullptr;
    Orv::SButtonBox* m_splitter = nullptr;
    Orv::SBox* m_preview_holder = nullptr;
    Orv::SLabel* m_notice = nullptr;
    Orv::SLabel* m_status = nullptr;
    Orv::SColorF m_hint_color;
    uint64_t m_frame = 0;            // frames ticked so far
    uint64_t m_status_frame = ~0ull; // the frame a control last said it held an entry
    UIAttributeObject* m_program_editor = nullptr;
    UIAttributeObject* m_style_editor = nullptr;
    Orv::SComboBox* m_program_combo = nullptr;
    Orv::SBorder* m_sidebar_frame = nullptr;
    bool m_splitter_dragging = false;
    float m_drag_offset = 0.0f;
    // The program seen last, by serial number (0: none); addresses may be reused by a new program.
    uint64_t m_last_program_serial = 0;
};

class UIDrawingGeneratorPanel::ConstructArgs : public Orv::SControlWidget::ConstructArgs {};

} // namespace Qvk
