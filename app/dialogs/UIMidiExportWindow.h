#pragma once

#include "orvcore/error/SException.h"
#include "orvcore/string/U8String.h"
#include "orvgui/controls/SWindow.h"

#include <cstdint>

namespace Orv {
class SButton;
class SCheckBox;
class SWidget;
} // namespace Orv

namespace Qvk {

// The MIDI export window ("Midi导出"): four options (transpose, too-close, overlapping and out-of-range
// notes) and "导出", which writes the open project as a Standard MIDI File to the path chosen before the
// window opened, tells the user when the file could not be written, and closes in every case. Its close
// button closes without exporting. Made by the class factory as "UIMidiExportWindow". GUI thread only.
class UIMidiExportWindow : public Orv::SWindow {
    ORV_REFLECT_BODY(UIMidiExportWindow);

public:
    class ConstructArgs;

    UIMidiExportWindow();
    ~UIMidiExportWindow() override;
    static ConstructArgs MakeConstructArgs();
    Orv::SAbstractConstructArgs* newConstructArgs() override;

    // What "导出" does: exports with the boxes' options, reports a failure, closes. The exporter's result.
    Orv::SException exportFile();

    const Orv::U8String& getOutputPath() const { return m_output_path; }
    Orv::SCheckBox* getTransposeBox() const { return m_apply_transpose; }
    Orv::SCheckBox* getOutOfRangeBox() const { return m_out_of_range; }
    Orv::SCheckBox* getTooCloseBox() const { return m_too_close; }
    Orv::SCheckBox* getOverlappedBox() const { return m_overlapped; }
    Orv::SButton* getExportButton() const { return m_export_button; }

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onDestruct() override;
    void onCloseButtonClick() override;

    // How the window tells the user (the application's message queue).
    virtual void postMessage(const Orv::U8String& title, const Orv::U8String& text, int32_t icon);

private:
    Orv::SCheckBox* m_apply_transpose = nullptr;
    Orv::SCheckBox* m_out_of_range = nullptr;
    Orv::SCheckBox* m_too_close = nullptr;
    Orv::SCheckBox* m_overlapped = nullptr;
    Orv::SButton* m_export_button = nullptr;
    Orv::U8String m_output_path;
    bool m_exported = false; // one export per window, however often the button is clicked
};

class UIMidiExportWindow::ConstructArgs : public Orv::SWindow::ConstructArgs {
public:
    // Title "Midi导出", the chart's window background, no maximise or minimise box, the program's icon.
    void construct() override;

    Orv::U8String outputPath;
};

// The MIDI export of the main window's file menu: refuses an example project with a message; otherwise asks
// for the output file ("导出", named after the project) and opens the export window for it, 300 x 200 over
// the caller's window. Nothing when the dialog is cancelled or no project is open. An export window still
// open is closed first. GUI thread.
void ExportMidiFile(Orv::SWidget* caller);

} // namespace Qvk
