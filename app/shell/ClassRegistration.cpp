/*
 * Registers a fixed table of interface classes with the reflection runtime, once per process, so
 * that each can later be looked up and built by name. The table stores each class's StaticClass
 * accessor rather than the class object, and RegisterAll calls each accessor while it walks the
 * table. RegisterProgramClasses is the only entry point: its function-local static runs
 * RegisterAll on the first call, and every later call returns at once. When the reflection system
 * has already run its setup before that first call, a second, partial initialization pass sets up
 * the classes just added.
 */
#include "app/services/ClassRegistration.h"

#include "app/dialogs/UIAboutWindow.h"
#include "app/dialogs/UIAppSettingWindow.h"
#include "app/dialogs/UIAudioExportWindow.h"
#include "app/dialogs/UIBPMAndTimeSignatureSettingWindow.h"
#include "app/dialogs/UICommentMarkerSettingWindow.h"
#include "app/dialogs/UIInstrumentItem.h"
#include "app/dialogs/UIMessageWindow.h"
#include "app/dialogs/UIMidiExportWindow.h"
#include "app/dialogs/UIMidiImportWindow.h"
#include "app/dialogs/UINetworkInfo.h"
#include "app/dialogs/UINewProjectWindow.h"
#include "app/dialogs/UIProjectSettingWindow.h"
#include "app/dialogs/UIProjectsWindow.h"
#include "app/dialogs/UIScaleWindow.h"
#include "app/dialogs/UITimeMarkerSettingWindow.h"
#include "app/dialogs/UIVelocityWindow.h"
#include "app/dialogs/UIVirtualCrankWindow.h"
#include "app/editor/UIAudioExceptionPanel.h"
#include "app/editor/UIGridChooseWindow.h"
#include "app/editor/UIInfoPanel.h"
#include "app/editor/UIMidiPanel.h"
#include "app/editor/UIMidiViewScrollBar.h"
#include "app/editor/UIProjectEditor.h"
#include "app/editor/UIStatusBtns.h"
#include "app/editor/UITonalitySettingPanel.h"
#include "app/editor/UITransposeSettingWindow.h"
#include "app/editor/UIVirtualKeyboard.h"
#include "app/editor/UIVirtualKeyboardPanel.h"
#include "app/generator/UIDrawingGeneratorPanel.h"
#include "app/generator/UIDrawingGeneratorWindow.h"
#include "app/generator/UIDrawingView.h"
#include "app/generator/UIGeneratorStylePreset.h"
#include "app/generator/UIGeneratorStylePresetsWindow.h"
#include "app/generator/UINewGeneratorStylePreset.h"
#include "app/generator/UIPDFDrawingView.h"
#include "app/launch/UILaunchWindow.h"
#include "app/mainwindow/UIInitPanel.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/mainwindow/UIMainWindow_Style.h"
#include "app/mainwindow/UIOpenMenu.h"
#include "app/mainwindow/UITimeView.h"
#include "app/mainwindow/UITipBox.h"
#include "app/mainwindow/UITutorialLayer.h"
#include "app/mainwindow/UITutorialMaskLayer.h"
#include "app/mainwindow/UITutorialUILayer.h"
#include "app/mixer/UI3DBox.h"
#include "app/mixer/UIAbstractEffect.h"
#include "app/mixer/UIChannel.h"
#include "app/mixer/UIChannelPanel.h"
#include "app/mixer/UIChannelSettingWindow.h"
#include "app/mixer/UIChannelsEffetsLayout.h"
#include "app/mixer/UIEffectBox.h"
#include "app/mixer/UIEffect_Compressor.h"
#include "app/mixer/UIEffect_Equalizer.h"
#include "app/mixer/UIEffect_Limiter.h"
#include "app/mixer/UIEffect_Reverb.h"
#include "app/pianoroll/UICanvas.h"
#include "app/pianoroll/UIEditMidiView.h"
#include "app/pianoroll/UIMidiExpressionsView.h"
#include "app/pianoroll/UIMidiView.h"
#include "app/pianoroll/UIStylizedMidiView.h"
#include "app/propertyeditor/UIAttributeGroup.h"
#include "app/propertyeditor/UIAttributeObject.h"
#include "app/propertyeditor/UIAttributeWidget.h"
#include "app/tracks/UIColorSelectWindow.h"
#include "app/tracks/UITrack.h"
#include "app/tracks/UITrackChannelSelectBox.h"
#include "app/tracks/UITrackPanel.h"
#include "app/ui/UIDividingLine.h"
#include "app/ui/UIQvLogo.h"
#include "app/ui/UIWindow.h"
#include "app/welcome/SFWBk.h"
#include "app/welcome/UIFirstWelcomePanel.h"
#include "app/widgets/UIColorPicker.h"
#include "app/widgets/UIColorPickerHue.h"
#include "app/widgets/UIColorPickerSV.h"
#include "app/widgets/UIColorPickerWindow.h"
#include "app/widgets/UIDBSilder.h"
#include "app/widgets/UIKeyCatcher.h"
#include "app/widgets/UIKnob.h"
#include "app/widgets/UIKnobPrimitive.h"
#include "app/widgets/UIMidiKeyboard.h"
#include "app/widgets/UIMidiThumbnail.h"
#include "app/widgets/UIPresetItem.h"
#include "app/widgets/UIProgressBar.h"
#include "app/widgets/UIProgressBar_Style.h"
#include "app/widgets/UISoundFontItem.h"
#include "app/widgets/UISoundRangeSelectWindow.h"
#include "app/widgets/UITimbreChooseWindow.h"
#include "app/widgets/UITimeSignature.h"
#include "app/widgets/UIVoltageDisplay.h"
#include "app/widgets/UIVolumeSilder.h"
#include "orvcore/reflect/RtAccess.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SReflectSystem.h"
#include "orvgui/controls/SWindow.h"

namespace Qvk {

namespace {

using ClassRecord = Orv::SClass* (*)();

// Every class of the program that is made by name: one line per class, in name order.
constexpr ClassRecord ProgramClasses[] = {
    &SFWBk::StaticClass,
    &UI3DBox::StaticClass,
    &UIAboutWindow::StaticClass,
    &UIAbstractEffect::StaticClass,
    &UIAppSettingWindow::StaticClass,
    &UIAudioExceptionPanel::StaticClass,
    &UIAttributeGroup::StaticClass,
    &UIAttributeObject::StaticClass,
    &UIAttributeWidget::StaticClass,
    &UIAudioExportWindow::StaticClass,
    &UIBPMAndTimeSignatureSettingWindow::StaticClass,
    &UICanvas::StaticClass,
    &UIChannel::StaticClass,
    &UIChannelPanel::StaticClass,
    &UIChannelSettingWindow::StaticClass,
    &UIChannelsEffetsLayout::StaticClass,
    &UIColorPicker::StaticClass,
    &UIColorPickerHue::StaticClass,
    &UIColorPickerSV::StaticClass,
    &UIColorPickerWindow::StaticClass,
    &UIColorSelectWindow::StaticClass,
    &UICommentMarkerSettingWindow::StaticClass,
    &UIDBSilder::StaticClass,
    &UIDividingLine::StaticClass,
    &UIDrawingGeneratorPanel::StaticClass,
    &UIDrawingGeneratorWindow::StaticClass,
    &UIDrawingView::StaticClass,
    &UIEditMidiView::StaticClass,
    &UIEffectBox::StaticClass,
    &UIEffect_Compressor::StaticClass,
    &UIEffect_Equalizer::StaticClass,
    &UIEffect_Limiter::StaticClass,
    &UIEffect_Reverb::StaticClass,
    &UIFirstWelcomePanel::StaticClass,
    &UIGeneratorStylePreset::StaticClass,
    &UIGeneratorStylePresetsWindow::StaticClass,
    &UIGridChooseWindow::StaticClass,
    &UIInfoPanel::StaticClass,
    &UIInitPanel::StaticClass,
    &UIInstrumentItem::StaticClass,
    &UIKeyCatcher::StaticClass,
    &UIKnob::StaticClass,
    &UIKnobPrimitive::StaticClass,
    &UILaunchWindow::StaticClass,
    &UIMainWindow::StaticClass,
    &UIMainWindow_Style::StaticClass,
    &UIMessageWindow::StaticClass,
    &UIMidiExportWindow::StaticClass,
    &UIMidiExpressionsView::StaticClass,
    &UIMidiImportWindow::StaticClass,
    &UIMidiKeyboard::StaticClass,
    &UIMidiPanel::StaticClass,
    &UIMidiThumbnail::StaticClass,
    &UIMidiView::StaticClass,
    &UIMidiViewScrollBar::StaticClass,
    &UINetworkInfo::StaticClass,
    &UINewGeneratorStylePreset::StaticClass,
    &UINewProjectWindow::StaticClass,
    &UIOpenMenu::StaticClass,
    &UIPDFDrawingView::StaticClass,
    &UIPresetItem::StaticClass,
    &UIProgressBar::StaticClass,
    &UIProgressBar_Style::StaticClass,
    &UIProjectEditor::StaticClass,
    &UIProjectSettingWindow::StaticClass,
    &UIProjectsWindow::StaticClass,
    &UIProjectsWindow_ProjectItem::StaticClass,
    &UIQvLogo::StaticClass,
    &UIScaleWindow::StaticClass,
    &UISoundFontItem::StaticClass,
    &UISoundRangeSelectWindow::StaticClass,
    &UIStatusBtns::StaticClass,
    &UIStylizedMidiView::StaticClass,
    &UITimbreChooseWindow::StaticClass,
    &UITimeMarkerSettingWindow::StaticClass,
    &UITimeSignature::StaticClass,
    &UITimeView::StaticClass,
    &UITipBox::StaticClass,
    &UITonalitySettingPanel::StaticClass,
    &UITrack::StaticClass,
    &UITrackChannelSelectBox::StaticClass,
    &UITrackPanel::StaticClass,
    &UITransposeSettingWindow::StaticClass,
    &UITutorialLayer::StaticClass,
    &UITutorialMaskLayer::StaticClass,
    &UITutorialUILayer::StaticClass,
    &UIVelocityWindow::StaticClass,
    &UIVirtualCrankWindow::StaticClass,
    &UIVirtualKeyboard::StaticClass,
    &UIVirtualKeyboardPanel::StaticClass,
    &UIVoltageDisplay::StaticClass,
    &UIVolumeSilder::StaticClass,
    &UIWindow::StaticClass,
};

// Returns a constant true only so that its result can initialize the static in
// RegisterProgramClasses. No path through it returns false, and the result of each RegisterClass
// call is not looked at.
bool RegisterAll() {
    // The reflection system sets up the fields of the classes registered before it starts; a class that
    // comes later is set up here.
    const bool reflectionStarted = Orv::SWindow::StaticClass()->isInitialized();
    // The table is walked in array order. A class with no line in the table is never registered by
    // this function, even when its header is included above.
    for (ClassRecord record : ProgramClasses) {
        // Here record is a class's StaticClass accessor. Calling it yields that class's SClass,
        // which is handed to the runtime in the same step.
        Orv::RtAccess::RegisterClass(record());
    }
    // The probe was read once, before the loop. If the system had not started then, nothing more
    // is done here, and these classes wait for the system's own start.
    if (reflectionStarted) {
        Orv::SReflectSystem::Init(false); // only the classes not set up yet
    }
    // The value carries no meaning beyond giving the static something to hold.
    return true;
}

} // namespace

// Can be called any number of times. Only the first call does any registration, and every later
// call finds the static already set and returns.
void RegisterProgramClasses() {
    // C++ initializes a function-local static exactly once, and concurrent first callers wait
    // until that finishes. Every caller therefore returns only after registration is complete. If
    // RegisterAll threw, the static would stay uninitialized and the next call would run it again.
    static const bool registered = RegisterAll();
    (void)registered;
}

} // namespace Qvk
