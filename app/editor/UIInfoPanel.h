#pragma once

#include "orvgui/widget/SBorder.h"

namespace Orv {
class STextEditBox;
}

namespace Qvk {

class UIProjectEditor;

// The project's card over the editor: title (or "未命名标题"), subtitle, comments and the instrument's
// summary line, on a blurred white panel with a close button. The editor switches it between the states
// "normal" (shown) and "hidden". A press on the panel holds the pointer, so that the press does not reach
// the editor below (which would hide it). GUI thread only.
class UIInfoPanel : public Orv::SBorder {
    ORV_REFLECT_BODY(UIInfoPanel);

public:
    class ConstructArgs;

    UIInfoPanel();
    ~UIInfoPanel() override;
    static ConstructArgs MakeConstructArgs();

    // Fills the four text boxes from the editor's open project.
    void refresh();

    Orv::STextEditBox* getTitleBox() const { return m_title_box; }
    Orv::STextEditBox* getSubtitleBox() const { return m_subtitle_box; }
    Orv::STextEditBox* getCommentsBox() const { return m_comments_box; }
    Orv::STextEditBox* getInstrumentInfoBox() const { return m_instrument_info_box; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    // Follows the instrument's summary line (note count, strip length) as the project is edited.
    void onTick(float seconds) override;
    Orv::SEventReply onMouseDown(const Orv::SPointerEvent& event) override;
    Orv::SEventReply onMouseUp(const Orv::SPointerEvent& event) override;

private:
    Orv::U8String m_instrument_info_text; // the summary line onTick saw last
    Orv::STextEditBox* m_title_box = nullptr;
    Orv::STextEditBox* m_subtitle_box = nullptr;
    Orv::STextEditBox* m_comments_box = nullptr;
    Orv::STextEditBox* m_instrument_info_box = nullptr;
    UIProjectEditor* m_editor = nullptr;
};

class UIInfoPanel::ConstructArgs : public Orv::SBorder::ConstructArgs {
public:
    // The default look: no border, grey border colour, corner radius 8, width 400.
    ConstructArgs();
    void construct() override;
    void setupDefaultStyle();

    UIProjectEditor* editor = nullptr;
};

} // namespace Qvk
