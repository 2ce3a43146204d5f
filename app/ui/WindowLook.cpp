/*
 * Holds the table of per-class window looks and the code that writes a row into window construct
 * arguments. Find scans the table by class name. Apply first checks that the arguments belong to a
 * window, then calls ApplyRow for focus, title, size and the base-style pieces, and then
 * ApplyOpening for the animated first-paint state, in that order. PoseOf picks the fixed pose for
 * each kind of opening. The table and the poses are const objects built once at static
 * initialisation.
 */
#include "app/ui/WindowLook.h"

#include "app/services/AppResourceManager.h"
#include "app/ui/UiParts.h"
#include "orvcore/math/SRotator.h"
#include "orvgui/controls/SAbstractWindow.h"
#include "orvgui/style/STransitionProperty.h"
#include "orvgui/style/SWindow_Style.h"

#include <cstring>

namespace Qvk::WindowLook {

namespace {

// A single flag turns off both the maximise and the minimise box; a row that wants only one of
// them changes the field afterwards.
constexpr Row MakeRow(const char* className, const char* title, Background background, bool noMaxMin, bool icon) {
    Row row;
    row.className = className;
    row.title = title;
    row.background = background;
    row.noMaximize = noMaxMin;
    row.noMinimize = noMaxMin;
    row.icon = icon;
    return row;
}

constexpr Row WithResizableClipped(Row row) {
    row.resizableClipped = true;
    return row;
}

constexpr Row WithAutoSize(Row row) {
    row.autoSize = true;
    return row;
}

constexpr Row WithOpening(Row row, Opening opening) {
    row.opening = opening;
    return row;
}

// A size of zero in either direction leaves the window's size alone when the row is applied.
Row WithSize(Row row, Orv::SVec2 size) {
    row.size = size;
    return row;
}

using B = Background;

// The channel settings and the three marker windows share one hook; the channel strip sets the channel
// window's title when it opens it.
const Row RowTable[] = {
    WithOpening(WithResizableClipped(MakeRow("UIWindow", nullptr, B::Default, true, false)), Opening::WindowSwing),
    WithAutoSize(MakeRow("UIMessageWindow", nullptr, B::Default, true, true)),
    MakeRow("UIAppSettingWindow", "首选项", B::Default, false, true),
    MakeRow("UINewProjectWindow", "新建工程", B::Default, false, true),
    MakeRow("UIProjectSettingWindow", "工程设置", B::Default, false, true),
    MakeRow("UIAudioExportWindow", "音频导出", B::Chart, true, true),
    MakeRow("UIMidiExportWindow", "Midi导出", B::Chart, true, true),
    MakeRow("UIMidiImportWindow", "Midi导入", B::Chart, true, true),
    MakeRow("UIScaleWindow", "缩放", B::Chart, true, true),
    MakeRow("UIVelocityWindow", "力度设置", B::Chart, true, true),
    MakeRow("UIChannelSettingWindow", nullptr, B::Chart, true, true),
    MakeRow("UITimeMarkerSettingWindow", nullptr, B::Chart, true, true),
    MakeRow("UIBPMAndTimeSignatureSettingWindow", "BPM/节拍标记设置", B::Chart, true, true),
    MakeRow("UICommentMarkerSettingWindow", "注释设置", B::Chart, true, true),
    WithOpening(WithResizableClipped(MakeRow("UITimbreChooseWindow", "音色选择", B::Chart, false, true)),
                Opening::WindowSwing),
    WithOpening(MakeRow("UIDrawingGeneratorWindow", "生成", B::Default, false, true), Opening::GeneratorSwing),
    WithOpening(MakeRow("UIAboutWindow", nullptr, B::Transparent, false, false), Opening::CardSwing),
    [] {
        // No maximise box; the minimise box stays.
        Row row = WithSize(MakeRow("UIVirtualCrankWindow", "VirtualCrank", B::Transparent, false, false),
                           Orv::SVec2(150.0f, 150.0f));
        // MakeRow was given false for both boxes, so only the maximise box is turned off here.
        row.noMaximize = true;
        return row;
    }(),
};

// Returned for Opening::None and for any value the switch does not list; ApplyOpening returns
// before using it for None.
const OpeningPose NoPose{};
// Values in field order: perspective, the opacity and transform durations, rotations about X, Y
// and Z in degrees, scale, then pivot X, Y and Z.
const OpeningPose WindowSwingPose{1000.0f, 0.35f, 0.5f, -20.0f, 10.0f, 0.0f, 0.7f, 0.5f, 0.5f, 0.5f};
const OpeningPose GeneratorSwingPose{1000.0f, 0.35f, 0.5f, -40.0f, 0.0f, 0.0f, 0.7f, 0.5f, 0.5f, 0.5f};
// Only CardSwing has its pivot applied, (0.5, 1.0, 0.0), so the pivots of the other two poses are
// never used.
const OpeningPose CardSwingPose{1200.0f, 0.4f, 0.8f, -40.0f, 0.0f, 0.0f, 1.0f, 0.5f, 1.0f, 0.0f};

} // namespace

Orv::STransitionProperty Eased(const char* property, float duration, float delay) {
    // Every transition of the program's animations goes through this one call, so all of them
    // share EaseOutCubic.
    return Orv::STransitionProperty(Orv::U8String(property), duration, delay, Orv::EEasingFunction::EaseOutCubic, 1.0f);
}

Orv::SSvgImage* LoadIcon() {
    return LoadResourceSvg(IconPath);
}

std::span<const Row> Rows() {
    return RowTable;
}

// A null name returns null before any comparison; otherwise the first row with an equal name wins,
// and each class appears in the table once.
const Row* Find(const char* className) {
    if (className == nullptr) {
        return nullptr;
    }
    for (const Row& row : RowTable) {
        if (std::strcmp(row.className, className) == 0) {
            return &row;
        }
    }
    return nullptr;
}

const OpeningPose& PoseOf(Opening opening) {
    switch (opening) {
    case Opening::WindowSwing:
        return WindowSwingPose;
    case Opening::GeneratorSwing:
        return GeneratorSwingPose;
    case Opening::CardSwing:
        return CardSwingPose;
    case Opening::None:
        break;
    }
    return NoPose;
}

bool Apply(const char* className, Orv::SAbstractConstructArgs& args) {
    const Row* row = Find(className);
    // Both checks come first, so a failing call leaves the arguments entirely untouched, focusable
    // included.
    if (row == nullptr || dynamic_cast<Orv::SAbstractWindow::ConstructArgs*>(&args) == nullptr) {
        return false;
    }
    // The base pieces go in first, so the opening's state is fetched only after they are in place.
    ApplyRow(*row, args);
    ApplyOpening(row->opening, args);
    return true;
}

void ApplyRow(const Row& row, Orv::SAbstractConstructArgs& args) {
    auto* window = dynamic_cast<Orv::SAbstractWindow::ConstructArgs*>(&args);
    if (window == nullptr) {
        return;
    }
    // Set for every row, and before the style check, so arguments without a window style still
    // become focusable and still get the title and size.
    window->focusable = true;
    if (row.title != nullptr) {
        window->title = Orv::U8String(row.title);
    }
    // Both sides must be positive; only the UIVirtualCrankWindow row sets a size, 150 by 150.
    if (row.size.x > 0.0f && row.size.y > 0.0f) {
        window->size = row.size;
    }
    // Everything below needs the window style; arguments without one stop here.
    auto* style = dynamic_cast<Orv::SAbstractWindow_Style*>(window->style.get());
    if (style == nullptr) {
        return;
    }
    switch (row.background) {
    case Background::Chart:
        // Stores a chart reference, not a resolved colour; a chart in use that lacks the entry
        // gets it registered with the default.
        style->BackgroundColor(UiParts::ChartColor(BackgroundEntry, BackgroundDefault), true);
        break;
    case Background::Transparent:
        style->BackgroundColor(Orv::SColorF::Transparent, true);
        break;
    case Background::Default:
        break;
    }
    if (row.noMaximize) {
        style->AllowMaximize(false, true);
    }
    if (row.noMinimize) {
        style->AllowMinimize(false, true);
    }
    if (row.icon) {
        // The icon needs the framed window style; a style that is not an SWindow_Style skips the
        // icon without error.
        if (auto* framed = dynamic_cast<Orv::SWindow_Style*>(style)) {
            framed->SvgIcon(LoadIcon(), true);
        }
    }
    // Resizing and clipping always come together; only the UIWindow and UITimbreChooseWindow rows
    // ask for them.
    if (row.resizableClipped) {
        style->Resizable(true, true);
        style->Clip(Orv::EClipType::ClipToBounds, true);
    }
    if (row.autoSize) {
        style->AutoSize(true, true);
    }
}

void ApplyOpening(Opening opening, Orv::SAbstractConstructArgs& args) {
    if (opening == Opening::None) {
        return;
    }
    // Works on any widget style, so it can also be called on its own for arguments that are not a
    // window's.
    auto* style = dynamic_cast<Orv::SWidget_Style*>(args.style.get());
    if (style == nullptr) {
        return;
    }
    const OpeningPose& pose = PoseOf(opening);
    style->Perspective(pose.perspective, true);
    const Orv::SVec3 pivot(pose.pivotX, pose.pivotY, pose.pivotZ);
    // Only the card turns about a pivot set here; the other openings keep the style's pivot.
    if (opening == Opening::CardSwing) {
        style->RenderTransform_Pivot(pivot, true);
    }
    // Both transitions start together and differ only in duration: for WindowSwing, a 0.35 s fade
    // and a 0.5 s turn.
    const Orv::SArray<Orv::STransitionProperty> transitions = {Eased("opacity", pose.opacityDuration),
                                                               Eased("transform", pose.transformDuration)};
    // Named last: the state starts as a copy of the base style with everything set above.
    if (auto* appearing = dynamic_cast<Orv::SWidget_Style*>(args.getState(Orv::U8String("non-init")))) {
        // For WindowSwing the window starts invisible, turned by (-20, 10, 0) degrees and scaled
        // to 0.7, and eases into its base style.
        appearing->Opacity(0.0f, true)
            .RenderTransform_Rotation(Orv::SRotator(pose.rotationX, pose.rotationY, pose.rotationZ), true)
            .RenderTransform_Scale(Orv::SVec3(pose.scale, pose.scale, pose.scale), true)
            .Transition(transitions, true);
    }
    if (opening == Opening::CardSwing) {
        // The card alone also gets a "hidden" state that only fades, over 0.5 s; arguments without
        // that state get nothing more.
        if (auto* hidden = dynamic_cast<Orv::SWidget_Style*>(args.getState(Orv::U8String("hidden")))) {
            hidden->Opacity(0.0f, true).Transition({Eased("opacity", 0.5f)}, true);
        }
    }
}

} // namespace Qvk::WindowLook
