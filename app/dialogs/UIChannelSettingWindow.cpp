/*
 * Builds one channel's settings window. onConstruct keeps the strip that opened it as a weak
 * reference and the channel as an id, then adds a single styled button labelled "音色" that calls
 * openTimbreChooser. The channel is looked up again through the global editor's project on each
 * call, so a deleted channel reads as null. The timbre chooser opens only while the strip is alive
 * and still shows that same channel. Closing goes through DialogLook::CloseDialog.
 */
#include "app/dialogs/UIChannelSettingWindow.h"

#include "app/dialogs/DialogLook.h"
#include "app/mixer/UIChannel.h"
#include "app/shell/GlobalEditor.h"
#include "app/ui/WindowLook.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/widget/SLabel.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIChannelSettingWindow, Orv::SWindow);
ORV_REFLECT_FIELDS(UIChannelSettingWindow) {}

void UIChannelSettingWindow::ConstructArgs::construct() {
    Orv::SWindow::ConstructArgs::construct();
    WindowLook::Apply("UIChannelSettingWindow", *this);
}

UIChannelSettingWindow::UIChannelSettingWindow() = default;

UIChannelSettingWindow::~UIChannelSettingWindow() = default;

UIChannelSettingWindow::ConstructArgs UIChannelSettingWindow::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIChannelSettingWindow::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIChannelSettingWindow::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SWindow::onConstruct(args);
    // Arguments of any other type leave the empty strip reference and the member's default id.
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_channel_ui = own->channelUI;
        // With no channel given, the id is the same value as the member's default, so getChannel
        // finds nothing.
        m_channel_id = own->channel != nullptr ? own->channel->getId() : 0xFFFFFFFFu;
    }
    // FIXME: the channel's name, transposition, range and trigger mode; only the timbre button so far.
    Orv::SLabel::ConstructArgs labelArgs = Orv::SLabel::MakeConstructArgs();
    labelArgs.Text(Orv::U8String("音色"));
    Orv::SButtonBox::ConstructArgs buttonArgs = Orv::SButtonBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SButtonBox_Style>(buttonArgs)
        .BorderRadius(Orv::SRectCornerF(2.0f), false)
        .BackgroundColor(Orv::SColorF(0.0f, 0.7f, 1.0f, 0.59f), false)
        .Padding(Orv::SRectF(6.0f, 2.0f, 6.0f, 2.0f), false)
        .Margin(Orv::SRectF(10.0f), false)
        .HAlign(Orv::EHAlign::Left, false)
        .VAlign(Orv::EVAlign::Top, false);
    buttonArgs.MouseClick(Orv::SButtonBox::ClickDelegate(
        this, [](UIChannelSettingWindow* window, const Orv::SPointerEvent&) { window->openTimbreChooser(); }));
    buttonArgs[Orv::ControlParts::Make<Orv::SLabel>(labelArgs)];
    addWidget(Orv::ControlParts::Make<Orv::SButtonBox>(buttonArgs));
}

UIChannel* UIChannelSettingWindow::getChannelUI() const {
    UIChannel* strip = m_channel_ui.get();
    // A strip that is still referenced but already destroyed counts as gone.
    return strip != nullptr && !strip->isDestroyed() ? strip : nullptr;
}

Channel* UIChannelSettingWindow::getChannel() const {
    // With no editor or no open project this is null; otherwise the channel is found by id every
    // time, so a deleted channel is never returned.
    Project* project = GEditor != nullptr ? GEditor->getProject() : nullptr;
    return project != nullptr ? project->getChannel(m_channel_id) : nullptr;
}

void UIChannelSettingWindow::openTimbreChooser() {
    UIChannel* strip = getChannelUI();
    // The strip's channel must be the same channel this window was opened for; a strip that now
    // shows another channel is not used.
    if (strip != nullptr && getChannel() != nullptr && strip->getChannel() == getChannel()) {
        strip->openTimbreChooseWindow();
    }
}

void UIChannelSettingWindow::onCloseButtonClick() {
    DialogLook::CloseDialog(*this);
}

} // namespace Qvk
