#pragma once

#include "orvcore/string/U8String.h"
#include "orvgui/controls/SWindow.h"
#include "orvgui/widget/SDelegate.h"

#include <cstdint>
#include <functional>

namespace Orv {
class SButton;
class SCheckBox;
class SRichTextEditBox;
} // namespace Orv

namespace Qvk {

class WebService;

// The window for pages of the web service: the update prompt (mode 0), a server notice (mode 1) or a
// plain page such as the update log (mode 2). It fetches its page when built and shows it read-only;
// links open in the browser, with the usage parameters only on the service's own site. Below the page
// sit an optional "不再提示" box and one button. GUI thread only.
class UINetworkInfo : public Orv::SWindow {
    ORV_REFLECT_BODY(UINetworkInfo);

public:
    using ContinueDelegate = Orv::SDelegate<void()>;
    class ConstructArgs;

    enum Mode : int32_t { UpdatePrompt = 0, ServerNotice = 1, PlainPage = 2 };

    // What the pages need of the running program; the application sets it at start-up.
    struct ServiceContext {
        const WebService* service = nullptr; // null: every page shows the error page
        Orv::U8String clientId;
        uint32_t launchCount = 0;
        int32_t daysSinceFirstLaunch = 0;
        // Marks a notice as not to be shown again and saves the usage record.
        std::function<void(const Orv::U8String& hash)> disableNotice;
        // Asks the user through the message queue (title, text, icon kind, button set, highlighted button,
        // result, owner); without it a question counts as answered with its highlighted button.
        std::function<void(const Orv::U8String&, const Orv::U8String&, int32_t, int32_t, int32_t,
                           std::function<void(int)>, Orv::SAbstractWindow*)>
            showMessage;
    };
    static void SetServiceContext(const ServiceContext& context);
    static const ServiceContext& GetServiceContext();

    UINetworkInfo();
    ~UINetworkInfo() override;
    // Default arguments: title "提示", the program's icon, no minimise box, mode 2.
    static ConstructArgs MakeConstructArgs();
    Orv::SAbstractConstructArgs* newConstructArgs() override;

    void onContinueButtonClick();

    int32_t getMode() const { return m_mode; }
    Orv::SRichTextEditBox* getPageBox() const { return m_page_box; }
    Orv::SCheckBox* getCheckBox() const { return m_check_box; }

    // The page shown in place of one that could not be had, as rich-text markup.
    static Orv::U8String MakeErrorPage(const Orv::U8String& error, const Orv::U8String& contactAddress,
                                       const Orv::U8String& webSite);

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onDestruct() override;
    void onCloseButtonClick() override;

private:
    void loadPage();

    ContinueDelegate m_continue_delegate;
    Orv::SCheckBox* m_check_box = nullptr; // owned by the widget tree
    Orv::SRichTextEditBox* m_page_box = nullptr;
    Orv::SButton* m_continue_button = nullptr;
    int32_t m_mode = PlainPage;
    bool m_disable_option = false; // the "不再提示" box is shown
    Orv::U8String m_notice_hash;
    Orv::U8String m_page_url;
};

class UINetworkInfo::ConstructArgs : public Orv::SWindow::ConstructArgs {
public:
    void construct() override;

    int32_t mode = PlainPage;
    bool disableOption = false; // show the "不再提示" box
    Orv::U8String noticeHash;
    Orv::U8String pageUrl; // relative to the service's base address
    ContinueDelegate continueDelegate;
};

} // namespace Qvk
