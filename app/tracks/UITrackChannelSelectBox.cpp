/*
 * Offers the open project's channels as combo options whose values are channel ids in decimal,
 * with "None" first. selectChannel finds an option by comparing value strings, and onMouseDown
 * refills the list on every press, carrying the previous choice over by its value rather than its
 * index.
 */
#include "app/tracks/UITrackChannelSelectBox.h"

#include "app/services/AppHost.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/widget/SPointerEvent.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"

#include <string>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UITrackChannelSelectBox, Orv::SComboBox);
ORV_REFLECT_FIELDS(UITrackChannelSelectBox) {}

UITrackChannelSelectBox::UITrackChannelSelectBox() = default;

UITrackChannelSelectBox::~UITrackChannelSelectBox() = default;

Orv::SAbstractConstructArgs* UITrackChannelSelectBox::newConstructArgs() {
    auto* args = new Orv::SComboBox::ConstructArgs();
    args->construct();
    return args;
}

void UITrackChannelSelectBox::refillOptions() {
    clearOptions();
    // Added before the project check, so the list is never empty; its value "-1" lets
    // selectChannel(-1) land on it.
    addOption(Orv::SComboBoxOption(Orv::U8String("None"), Orv::U8String("-1"), false));
    const Project* project = AppHost::Get().getProject();
    if (project == nullptr) {
        return;
    }
    for (const Channel* channel : project->getChannels()) {
        const std::string id = std::to_string(channel->getId());
        // The label counts from the display id plus one (display id 0 shows "通道 1"), while the
        // value is the real id that selection matches.
        addOption(Orv::SComboBoxOption(Orv::U8String::Format("通道 %d", static_cast<int>(channel->getDisplayId()) + 1),
                                       Orv::U8String(id.data()), false));
    }
}

void UITrackChannelSelectBox::selectChannel(int32_t channelId) {
    const Orv::SArray<Orv::SComboBoxOption>& options = getOptions();
    const std::string wanted = std::to_string(channelId);
    for (int i = 0; i < options.size(); ++i) {
        if (options[static_cast<unsigned int>(i)].value == Orv::U8String(wanted.data())) {
            setSelectedId(static_cast<unsigned int>(i));
            return;
        }
    }
    // No match selects the index one past the last option: with three options, index 3.
    setSelectedId(static_cast<unsigned int>(options.size()));
}

Orv::SEventReply UITrackChannelSelectBox::onMouseDown(const Orv::SPointerEvent& event) {
    // Read before refillOptions clears the list; a selection past the end, as after a failed
    // selectChannel, gives an empty value.
    const unsigned int selected = getSelectedId();
    const Orv::U8String value =
        selected < static_cast<unsigned int>(getOptions().size()) ? getOptions()[selected].value : Orv::U8String();
    refillOptions();
    // Keep showing the linked channel, which may have moved in the new list.
    if (value.empty()) {
        setSelectedId(static_cast<unsigned int>(getOptions().size())); // still none
    } else {
        // A "None" value parses to -1 and finds the None option again.
        selectChannel(value.toInt32());
    }
    return Orv::SComboBox::onMouseDown(event);
}

} // namespace Qvk
