// The program's class registration: every name of the registration table with its reflection parent. Names
// whose classes are not built yet are marked pending; building one fails this test until its mark goes.

#include "app/services/ClassRegistration.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Built marks whether a row's name must be registered now (Yes) or must still be absent (Pending);
// the second test checks each case in its own way.
enum class Built { Yes, Pending };

// One expected registration: the class name, the name its reflection record reports for its direct
// parent (compared as text), and the build mark.
struct Entry {
    const char* name;
    const char* parent;
    Built built;
};

// Short aliases keep each row on one line; P on a row turns its check into an expectation that the
// name is not registered.
constexpr Built Y = Built::Yes;
constexpr Built P = Built::Pending;

// Rows are grouped by reported parent, with each group's count in its heading:
// 19+3+8+28+12+9+3+9+2 = 93, the total the first test expects. The parent column holds what the
// record reports, which can differ from the C++ base. Rows under program classes such as UICanvas
// or UIAbstractEffect need those parents registered as well.
const Entry Table[] = {
    // SWindow (19)
    {"UIAppSettingWindow", "SWindow", Y},
    {"UIAudioExportWindow", "SWindow", Y},
    // Derives from UITimeMarkerSettingWindow but reports SWindow.
    {"UIBPMAndTimeSignatureSettingWindow", "SWindow", Y},
    {"UICommentMarkerSettingWindow", "SWindow", Y},
    {"UIChannelSettingWindow", "SWindow", Y},
    {"UIDrawingGeneratorWindow", "SWindow", Y},
    {"UIMainWindow", "SWindow", Y},
    {"UIMessageWindow", "SWindow", Y},
    {"UIMidiExportWindow", "SWindow", Y},
    {"UIMidiImportWindow", "SWindow", Y},
    {"UINetworkInfo", "SWindow", Y},
    {"UINewProjectWindow", "SWindow", Y},
    {"UIProjectSettingWindow", "SWindow", Y},
    {"UIProjectsWindow", "SWindow", Y},
    {"UIScaleWindow", "SWindow", Y},
    {"UITimbreChooseWindow", "SWindow", Y},
    {"UITimeMarkerSettingWindow", "SWindow", Y},
    {"UIVelocityWindow", "SWindow", Y},
    {"UIWindow", "SWindow", Y},
    // SAbstractWindow (3)
    {"UIAboutWindow", "SAbstractWindow", Y},
    {"UILaunchWindow", "SAbstractWindow", Y},
    {"UIVirtualCrankWindow", "SAbstractWindow", Y},
    // SPopupWindow (8)
    {"UIColorPickerWindow", "SPopupWindow", Y},
    {"UIColorSelectWindow", "SPopupWindow", Y},
    {"UIGeneratorStylePresetsWindow", "SPopupWindow", Y},
    {"UIGridChooseWindow", "SPopupWindow", Y},
    {"UINewGeneratorStylePreset", "SPopupWindow", Y},
    {"UIOpenMenu", "SPopupWindow", Y},
    {"UISoundRangeSelectWindow", "SPopupWindow", Y},
    {"UITransposeSettingWindow", "SPopupWindow", Y},
    // SControlWidget (28)
    {"UIAttributeGroup", "SControlWidget", Y},
    {"UIAttributeObject", "SControlWidget", Y},
    {"UIAttributeWidget", "SControlWidget", Y},
    {"UICanvas", "SControlWidget", Y},
    {"UIChannel", "SControlWidget", Y},
    {"UIColorPickerHue", "SControlWidget", Y},
    {"UIColorPickerSV", "SControlWidget", Y},
    {"UIDBSilder", "SControlWidget", Y},
    {"UIDrawingGeneratorPanel", "SControlWidget", Y},
    {"UIEffectBox", "SControlWidget", Y},
    {"UIQvLogo", "SControlWidget", Y},
    {"UIKnob", "SControlWidget", Y},
    {"UIMidiKeyboard", "SControlWidget", Y},
    {"UIMidiPanel", "SControlWidget", Y},
    {"UIMidiView", "SControlWidget", Y},
    {"UIMidiViewScrollBar", "SControlWidget", Y},
    {"UIProjectEditor", "SControlWidget", Y},
    {"UIStatusBtns", "SControlWidget", Y},
    {"UITimeView", "SControlWidget", Y},
    {"UITonalitySettingPanel", "SControlWidget", Y},
    {"UITrack", "SControlWidget", Y},
    {"UITrackPanel", "SControlWidget", Y},
    {"UITutorialLayer", "SControlWidget", Y},
    {"UITutorialMaskLayer", "SControlWidget", Y},
    {"UITutorialUILayer", "SControlWidget", Y},
    {"UIVirtualKeyboard", "SControlWidget", Y},
    {"UIVirtualKeyboardPanel", "SControlWidget", Y},
    {"UIVolumeSilder", "SControlWidget", Y},
    // SBox (12)
    {"SFWBk", "SBox", Y},
    {"UI3DBox", "SBox", Y},
    {"UIAbstractEffect", "SBox", Y},
    {"UIAudioExceptionPanel", "SBox", Y},
    {"UIChannelPanel", "SBox", Y},
    {"UIDividingLine", "SBox", Y},
    {"UIFirstWelcomePanel", "SBox", Y},
    {"UIGeneratorStylePreset", "SBox", Y},
    {"UIInitPanel", "SBox", Y},
    {"UIKnobPrimitive", "SBox", Y},
    {"UIProgressBar", "SBox", Y},
    {"UIVoltageDisplay", "SBox", Y},
    // SBorder (9)
    {"UIColorPicker", "SBorder", Y},
    {"UIInfoPanel", "SBorder", Y},
    {"UIInstrumentItem", "SBorder", Y},
    {"UIMidiThumbnail", "SBorder", Y},
    {"UIPresetItem", "SBorder", Y},
    {"UIProjectsWindow_ProjectItem", "SBorder", Y},
    {"UISoundFontItem", "SBorder", Y},
    {"UITimeSignature", "SBorder", Y},
    {"UITipBox", "SBorder", Y},
    // One each
    {"UIChannelsEffetsLayout", "SWidget", Y},
    {"UIKeyCatcher", "SButtonBox", Y},
    {"UITrackChannelSelectBox", "SComboBox", Y},
    // The program's own bases
    {"UIDrawingView", "UICanvas", Y},
    {"UIMidiExpressionsView", "UICanvas", Y},
    {"UIPDFDrawingView", "UIDrawingView", Y},
    {"UIEditMidiView", "UIMidiView", Y},
    {"UIStylizedMidiView", "UIEditMidiView", Y},
    {"UIEffect_Compressor", "UIAbstractEffect", Y},
    {"UIEffect_Equalizer", "UIAbstractEffect", Y},
    {"UIEffect_Limiter", "UIAbstractEffect", Y},
    {"UIEffect_Reverb", "UIAbstractEffect", Y},
    // Styles
    {"UIMainWindow_Style", "SWindow_Style", Y},
    {"UIProgressBar_Style", "SBox_Style", Y},
};

// A repeated name makes the set's insert return false, and the message names it. The size check
// then catches a row added or dropped without updating the expected 93.
TEST(ClassRegistrationTest, TheTableHasNinetyThreeDistinctNames) {
    std::set<std::string> names;
    for (const Entry& entry : Table) {
        EXPECT_TRUE(names.insert(entry.name).second) << entry.name << " twice";
    }
    EXPECT_EQ(names.size(), 93u);
}

// Each row is looked up after registration has run twice, so one pass checks both registration and
// the absence of duplicate records.
TEST(ClassRegistrationTest, EveryBuiltClassIsRegisteredWithItsParentAndOneRecord) {
    Qvk::RegisterProgramClasses();
    Qvk::RegisterProgramClasses(); // later calls change nothing
    for (const Entry& entry : Table) {
        SCOPED_TRACE(entry.name);
        Orv::SClass* record = nullptr;
        // Besides answering, the lookup writes the found class into record. Record stays null when
        // the name is absent.
        const bool registered = Orv::SClassFactory::IsClassExist(entry.name, &record);
        // A pending row passes only while its name is unregistered. Once the class is built, this
        // fails until the row's mark changes to Y.
        if (entry.built == Built::Pending) {
            EXPECT_FALSE(registered) << entry.name << " is built now: clear its pending mark";
            continue;
        }
        // ASSERT ends the whole test here, so record is never dereferenced while null.
        ASSERT_TRUE(registered);
        // Checked before the parent's name is read, since a root class would have no parent.
        ASSERT_NE(record->getParent(), nullptr);
        EXPECT_STREQ(record->getParent()->getName(), entry.parent);
        EXPECT_STREQ(record->getName(), entry.name);
        // GetClass must return the same record pointer that IsClassExist found. A second record
        // made by the repeated registration call would show up here as a different pointer.
        EXPECT_EQ(Orv::SClassFactory::GetClass(entry.name), record) << "another record on a later call";
    }
}

} // namespace
