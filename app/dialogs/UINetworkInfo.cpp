#include "app/dialogs/UINetworkInfo.h"

#include "app/services/WebService.h"
#include "app/ui/WindowLook.h"
#include "orvapp/application/SApplication.h"
#include "orvcore/error/SException.h"
#include "orvcore/json/SJsonValue.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButton.h"
#include "orvgui/controls/SCheckBox.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SRichTextEditBox.h"
#include "orvgui/controls/SScrollBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SAbstractWindow_Style.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SButton_Style.h"
#include "orvgui/style/SRichTextEditBox_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/style/SWindow_Style.h"
#include "orvgui/widget/SBorder.h"
#include "orvgui/xml/SWidgetRef.h"

#include <exception>
#include <memory>
#include <string>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UINetworkInfo, Orv::SWindow);
ORV_REFLECT_FIELDS(UINetworkInfo) {}

namespace {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

UINetworkInfo::ServiceContext& Context() {
    static UINetworkInfo::ServiceContext context;
    return context;
}

// Text for the inside of a markup element: the page's error texts come from outside.
std::string EscapeMarkup(const char* text) {
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        switch (*p) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += *p;
        }
    }
    return out;
}

// The host of an address ("https://host:port/path" -> "host:port").
std::string HostOf(const std::string& address) {
    const size_t start = address.find("://");
    const size_t from = start == std::string::npos ? 0 : start + 3;
    const size_t end = address.find_first_of("/?#", from);
    return address.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// "scheme://host[:port]" of the service's base address: the links that may carry the usage parameters.
Orv::U8String OriginOf(const Orv::U8String& base) {
    const std::string address(base.data());
    const size_t start = address.find("://");
    if (start == std::string::npos) {
        return Orv::U8String();
    }
    return Orv::U8String((address.substr(0, start + 3) + HostOf(address)).c_str());
}

} // namespace

void UINetworkInfo::SetServiceContext(const ServiceContext& context) {
    Context() = context;
}

const UINetworkInfo::ServiceContext& UINetworkInfo::GetServiceContext() {
    return Context();
}

void UINetworkInfo::ConstructArgs::construct() {
    Orv::SWindow::ConstructArgs::construct();
    title = Orv::U8String("提示");
    if (auto* style = dynamic_cast<Orv::SWindow_Style*>(this->style.get())) {
        style->SvgIcon(WindowLook::LoadIcon(), true);
        style->AllowMinimize(false, true);
    }
}

UINetworkInfo::UINetworkInfo() = default;

UINetworkInfo::~UINetworkInfo() = default;

UINetworkInfo::ConstructArgs UINetworkInfo::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UINetworkInfo::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

Orv::U8String UINetworkInfo::MakeErrorPage(const Orv::U8String& error, const Orv::U8String& contactAddress,
                                           const Orv::U8String& webSite) {
    const std::string site(webSite.data());
    const std::string page =
        "<document><p><span size=\"25\" color=\"rgb8(255,0,0) \" underline=\"yes\" weight=\"bold\">Error "
        "页面加载失败!</span></p><p><span size=\"15\" color=\"rgb8(255,0,0) \">" +
        EscapeMarkup(error.data()) + "</span></p><p><span color=\"White\">寻求帮助:\n开发者邮箱：" +
        EscapeMarkup(contactAddress.data()) + "\n官网: </span><span color=\"White\" href=\"" +
        EscapeMarkup(site.c_str()) + "\">" + EscapeMarkup(HostOf(site).c_str()) + "</span></p></document>";
    return Orv::U8String(page.c_str());
}

void UINetworkInfo::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SWindow::onConstruct(args);
    if (auto* given = dynamic_cast<ConstructArgs*>(args)) {
        m_page_url = given->pageUrl;
        m_continue_delegate = given->continueDelegate;
        m_mode = given->mode;
        m_notice_hash = given->noticeHash;
    }
    auto* own = dynamic_cast<ConstructArgs*>(args);
    m_disable_option = own != nullptr && own->disableOption;
    const bool disableOption = m_disable_option;

    Orv::SRichTextEditBox::ConstructArgs pageArgs = Orv::SRichTextEditBox::MakeConstructArgs();
    StyleOf<Orv::SRichTextEditBox_Style>(pageArgs)
        .ReadOnly(true, true)
        .AutoWarp(false, true)
        .Padding(Orv::SRectF(10.0f), true);
    m_page_box = Make<Orv::SRichTextEditBox>(pageArgs);

    Orv::SScrollBox::ConstructArgs scrollArgs = Orv::SScrollBox::MakeConstructArgs();
    scrollArgs[m_page_box];
    Orv::SBorder::ConstructArgs frameArgs;
    StyleOf<Orv::SBorder_Style>(frameArgs)
        .BackgroundColor(Orv::SColorF("#1c1d21"), true)
        .Border(Orv::SRectF(0.0f), true)
        .Fill(true, true);
    frameArgs[Make<Orv::SScrollBox>(scrollArgs)];

    Orv::SCheckBox::ConstructArgs checkArgs = Orv::SCheckBox::MakeConstructArgs().Text(Orv::U8String("不再提示"));
    m_check_box = Make<Orv::SCheckBox>(checkArgs);
    Orv::SBox::ConstructArgs checkHolder;
    StyleOf<Orv::SWidget_Style>(checkHolder)
        .VAlign(Orv::EVAlign::Center, true)
        .Visibility(disableOption ? Orv::EVisibility::Visible : Orv::EVisibility::Collapsed, true);
    checkHolder[m_check_box];

    Orv::SBox::ConstructArgs spacer;
    StyleOf<Orv::SWidget_Style>(spacer).Fill(true, true).Height(0.0f, true);

    const Orv::SWidgetRef<UINetworkInfo> self(this);
    Orv::SButton::ConstructArgs buttonArgs = Orv::SButton::MakeConstructArgs();
    buttonArgs.Text(Orv::U8String(m_mode == UpdatePrompt ? "不更新继续使用" : "确定"));
    buttonArgs.MouseClick(Orv::SButton::ClickDelegate([self](const Orv::SPointerEvent&) {
        if (UINetworkInfo* window = self.get()) {
            window->onContinueButtonClick();
        }
    }));
    StyleOf<Orv::SButton_Style>(buttonArgs)
        .Padding(Orv::SRectF(10.0f, 4.0f, 10.0f, 4.0f), true)
        .Margin(Orv::SRectF(0.0f, 4.0f, 0.0f, 0.0f), true)
        .HAlign(Orv::EHAlign::Right, true);
    m_continue_button = Make<Orv::SButton>(buttonArgs);

    Orv::SStackBox::ConstructArgs rowArgs = Orv::SHorizontalBox::MakeConstructArgs();
    rowArgs.PushChild(0)[Make<Orv::SBox>(checkHolder)].PushChild(0)[Make<Orv::SBox>(spacer)].PushChild(
        0)[m_continue_button];

    Orv::SStackBox::ConstructArgs columnArgs = Orv::SVerticalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(columnArgs).Margin(Orv::SRectF(8.0f), true);
    columnArgs.PushChild(0)[Make<Orv::SBorder>(frameArgs)].PushChild(0)[Make<Orv::SHorizontalBox>(rowArgs)];
    addWidget(Make<Orv::SVerticalBox>(columnArgs));

    loadPage();
}

void UINetworkInfo::loadPage() {
    const ServiceContext& context = Context();
    const WebService* service = context.service;
    Orv::U8String contact;
    Orv::U8String site;
    Orv::U8String page;
    if (service != nullptr) {
        contact = service->getSettings().contactAddress;
        site = service->getSettings().webSite;
        try {
            const std::string body = service->fetchPage(m_page_url);
            page = Orv::U8String(body.c_str());
            Orv::SException parseError;
            Orv::SJson* tree = Orv::SJson::CreateFromString(page, &parseError);
            const auto* code = dynamic_cast<const Orv::SJsonValue*>(tree->getKey("code"));
            if (parseError.success() && code != nullptr && code->getNumber() != 0) {
                const auto* message = dynamic_cast<const Orv::SJsonValue*>(tree->getKey("msg"));
                page = MakeErrorPage(message != nullptr ? message->getString()
                                                        : Orv::U8String("code ") + code->getString(),
                                     contact, site);
            }
            tree->destroyTree();
        } catch (const std::exception& error) {
            page = MakeErrorPage(Orv::U8String(error.what()), contact, site);
        }
    } else {
        page = MakeErrorPage(Orv::U8String("No web service address is set"), contact, site);
    }
    if (!m_page_box->setDocument(page)) {
        // Not markup the box can read: show it as it came, as text.
        m_page_box->setDocument(MakeErrorPage(Orv::U8String("页面格式错误"), contact, site));
    }

    Orv::SArray<Orv::SAbstractTextEdit::LinkParam> params;
    params.append({Orv::U8String("cid"), context.clientId});
    params.append({Orv::U8String("lc"), Orv::U8String::FromUInt32(context.launchCount)});
    params.append({Orv::U8String("ld"), Orv::U8String::FromInt32(context.daysSinceFirstLaunch)});
    m_page_box->setHyperlinkGlobalParams(params);
    // Other sites never learn who the user is.
    m_page_box->setHyperlinkParamsOrigin(service != nullptr ? OriginOf(service->getSettings().baseUrl)
                                                            : Orv::U8String("-"));
}

void UINetworkInfo::onContinueButtonClick() {
    if (m_mode != UpdatePrompt) {
        const ContinueDelegate next = m_continue_delegate;
        destroyAll(false);
        if (next.isBound()) {
            next();
        }
        return;
    }
    const Orv::SWidgetRef<UINetworkInfo> self(this);
    auto answered = [self](int button) {
        UINetworkInfo* window = self.get();
        if (window == nullptr || button != 0) {
            return; // gone already, or the user stays with the prompt
        }
        const ContinueDelegate next = window->m_continue_delegate;
        window->destroyAll(false);
        if (next.isBound()) {
            next();
        }
    };
    const ServiceContext& context = Context();
    if (context.showMessage) {
        context.showMessage(Orv::U8String("提示"), Orv::U8String("不推荐继续使用旧版本！确定继续使用？"), 1, 1, 1,
                            answered, this);
    } else {
        answered(1);
    }
}

void UINetworkInfo::onCloseButtonClick() {
    const bool prompt = m_mode == UpdatePrompt;
    destroyAll(false);
    if (prompt) {
        if (Orv::SApplication* application = Orv::SApplication::Get()) {
            application->exit();
        }
    }
}

void UINetworkInfo::onDestruct() {
    // Only a box the user could see and tick disables the notice.
    if (m_mode == ServerNotice && m_disable_option && m_check_box != nullptr && m_check_box->isChecked() &&
        Context().disableNotice) {
        Context().disableNotice(m_notice_hash);
    }
    Orv::SWindow::onDestruct();
}

} // namespace Qvk
