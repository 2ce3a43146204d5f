// The application's side of the web service: the launch check's outcome, the notices, the update log and
// the exit report.
#include "app/dialogs/UINetworkInfo.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/services/SystemInfo.h"
#include "app/services/WindowPlacement.h"
#include "app/shell/Application.h"
#include "orvcore/geometry/SRectF.h"
#include "orvcore/log/SConsole.h"
#include "orvgui/style/SAbstractWindow_Style.h"
#include "qvkver/ApplicationVersion.h"

#include <algorithm>
#include <exception>

namespace Qvk {

namespace {

// Writes to the global console, as a plain log entry unless a type is given.
void LogService(const Orv::U8String& text, Orv::ELogType type = Orv::ELogType::Log) {
    Orv::SConsole::Get()->log(text, type);
}

// A size from the service kept between 100 and the monitor's size, so that a wrong or hostile value never
// makes a window too small to close or larger than the screen.
float ClampedExtent(int32_t value, float monitor) {
    // std::clamp needs its low bound at or below its high bound. If the monitor reads 80, the
    // range becomes 100 to 100. On a 1920-wide monitor, 3000 clamps to 1920 and 50 clamps to 100.
    const float largest = std::max(100.0f, monitor);
    return std::clamp(static_cast<float>(value), 100.0f, largest);
}

} // namespace

Orv::U8String Application::getServerBaseUrl() const {
    // m_web_service is read without a check, so a service must already be set.
    return m_web_service->getSettings().baseUrl;
}

void Application::setWebService(const WebServiceSettings& settings) {
    m_web_service = std::make_unique<WebService>(settings);
    // Publishes the new service to the notice and page windows. Without this step they would keep
    // the pointer to the service that was just destroyed.
    updateServiceContext();
}

void Application::updateServiceContext() {
    UINetworkInfo::ServiceContext context;
    context.service = m_web_service.get();
    // The client id and launch figures are copied now; a later change in the usage record does not
    // reach the windows until this runs again.
    context.clientId = m_usage_info.getClientId();
    context.launchCount = m_usage_info.getLaunchCount();
    context.daysSinceFirstLaunch = m_usage_info.getDaysSinceFirstLaunch();
    context.disableNotice = [this](const Orv::U8String& hash) { m_usage_info.disableTip(hash); };
    context.showMessage = [this](const Orv::U8String& title, const Orv::U8String& text, int32_t icon, int32_t buttons,
                                 int32_t option, std::function<void(int)> result, Orv::SAbstractWindow* parent) {
        // The close argument keeps its NoAnswer default here, so closing one of these messages
        // does not call result.
        showMessage(title, text, icon, buttons, option, MessageDelegate(std::move(result)), parent);
    };
    UINetworkInfo::SetServiceContext(context);
}

// The offline and failure outcomes all lead to the main window. Failures get their message first:
// a warning (icon 1) for a bad reply, an error (icon 2) for a failed request. FirstButton makes
// closing the message continue as well.
void Application::applyLaunchCheck(const LaunchCheckOutcome& outcome) {
    const WebService& service = *m_web_service;
    switch (outcome.kind) {
    case LaunchCheckOutcome::Kind::Offline:
        openMainWindow();
        return;
    case LaunchCheckOutcome::Kind::ReplyFailure:
        showMessage(
            Orv::U8String("提示"), service.replyFailureText(outcome.error), 1, 0, 0, [this](int) { openMainWindow(); },
            nullptr, MessageClose::FirstButton);
        return;
    case LaunchCheckOutcome::Kind::RequestFailure:
        showMessage(
            Orv::U8String("提示"), service.requestFailureText(outcome.error), 2, 0, 0,
            [this](int) { openMainWindow(); }, nullptr, MessageClose::FirstButton);
        return;
    case LaunchCheckOutcome::Kind::Replied:
        break;
    }

    const LaunchCheckReply& reply = outcome.reply;
    m_latest_version = reply.latestVersion;
    if (reply.obsoleted) {
        // Anyone on the path could forge a plain reply and stop the program: only a verified one counts.
        if (outcome.verified) {
            setObsoleted(reply.obsoletedText);
        } else {
            LogService(Orv::U8String("Launch check: \"obsoleted\" ignored, the reply did not come over verified https"),
                       Orv::ELogType::Warning);
        }
    }
    // Notices are appended, not replaced, so any stored earlier stay in the list. The help and
    // update-log URLs, by contrast, are overwritten even when the reply leaves them empty.
    for (const NoticeInfo& notice : reply.notices) {
        m_notices.append(notice);
    }
    m_help_url = reply.helpUrl;
    m_update_log_url = reply.updateLogUrl;
    LogService(Orv::U8String("LatestVersion: ") + m_latest_version.toString());

    const Version running = ApplicationVersion::GetVersion();
    // Only a newer version on the server leads to the prompt. For example, a running 1.2 against a
    // latest 1.3 goes on to the prompt, while an equal or newer running version opens the main
    // window at once.
    if (!(running < m_latest_version)) {
        openMainWindow();
        return;
    }
    LogService(Orv::U8String("UpdatePage: ") + reply.latestUpdateLogUrl);
    // The prompt has no parent because the main window is not open yet, so it is centred on the
    // screen and kept topmost. Its continue delegate is what opens the main window, and no member
    // keeps the prompt.
    UINetworkInfo::ConstructArgs args = UINetworkInfo::MakeConstructArgs();
    args.mode = UINetworkInfo::UpdatePrompt;
    args.title = Orv::U8String("版本更新提示！当前版本：") + running.toString() + Orv::U8String("  最新版本：") +
                 m_latest_version.toString();
    args.pageUrl = reply.latestUpdateLogUrl;
    args.size = Orv::SVec2(800.0f, 600.0f);
    args.position = GetCenteredWindowPosition(args.size);
    if (auto* style = dynamic_cast<Orv::SAbstractWindow_Style*>(args.style.get())) {
        style->Topmost(true, true);
    }
    args.continueDelegate = UINetworkInfo::ContinueDelegate([this] { openMainWindow(); });
    auto* prompt = new UINetworkInfo();
    prompt->construct(&args);
    prompt->show(Orv::EWindowShowMode::Normal);
}

void Application::showNotices() {
    UIMainWindow* mainWindow = m_main_window.get();
    // The notices need the main window as their parent and for sizing; without it, or with no
    // notices, nothing opens.
    if (mainWindow == nullptr || m_notices.size() == 0) {
        return;
    }
    // An exception from any notice stops the ones after it and is only logged.
    try {
        const Orv::SRectF monitor = getMonitorRectFromPosition(mainWindow->getPosition());
        for (const NoticeInfo& notice : m_notices) {
            const UsageInfo::TipInfo* tip = m_usage_info.findTip(notice.hash);
            // A hash seen for the first time is registered; one the user disabled is skipped and
            // its count is not raised.
            if (tip == nullptr) {
                m_usage_info.addTip(notice.hash);
            } else if (tip->disabled) {
                continue;
            }
            m_usage_info.increaseShowCount(notice.hash);
            // The tip is looked up again after the count rises so that the test uses the new
            // count. For example, with allowDisable set and showCount 3, the disable option
            // appears from the third showing on.
            const UsageInfo::TipInfo* counted = m_usage_info.findTip(notice.hash);
            const bool offerDisable = notice.allowDisable && counted != nullptr &&
                                      static_cast<int64_t>(counted->showCount) >= notice.showCount;

            UINetworkInfo::ConstructArgs args = UINetworkInfo::MakeConstructArgs();
            args.mode = UINetworkInfo::ServerNotice;
            args.title = notice.title;
            args.noticeHash = notice.hash;
            args.pageUrl = notice.contentUrl;
            args.disableOption = offerDisable;
            args.parentWindow = mainWindow;
            args.size = Orv::SVec2(ClampedExtent(notice.width, monitor.right - monitor.left),
                                   ClampedExtent(notice.height, monitor.bottom - monitor.top));
            args.position = GetCenteredWindowPosition(args.size, mainWindow);
            auto* window = new UINetworkInfo();
            window->construct(&args);
            window->show(Orv::EWindowShowMode::Normal);
        }
    } catch (const std::exception& error) {
        LogService(Orv::U8String::Format("get tip pages error: %s", error.what()), Orv::ELogType::Error);
    }
}

UINetworkInfo* Application::getUpdateLogWindow() const {
    return m_update_log_window.get();
}

void Application::showUpdateLogWindow() {
    if (m_update_log_url.empty()) {
        showMessage(Orv::U8String("提示"), m_web_service->updateLogFailureText(), 2, 0);
        return;
    }
    // Only one update log is kept: an open one is destroyed before the new one is built.
    if (UINetworkInfo* open = m_update_log_window.get()) {
        open->destroyAll(false);
    }
    m_update_log_window = nullptr;

    const Version running = ApplicationVersion::GetVersion();
    Orv::U8String title = Orv::U8String("更新日志  当前版本：") + running.toString() + Orv::U8String(" 最新版本：") +
                          m_latest_version.toString();
    // The note is added only for an exact match with the latest version; a running version newer
    // than the latest gets no note.
    if (running == m_latest_version) {
        title = title + Orv::U8String("  (已是最新版本) ");
    }
    UINetworkInfo::ConstructArgs args = UINetworkInfo::MakeConstructArgs();
    args.title = title;
    args.pageUrl = m_update_log_url;
    args.parentWindow = m_main_window.get();
    args.size = Orv::SVec2(800.0f, 600.0f);
    args.position = GetCenteredWindowPosition(args.size, m_main_window.get());
    if (auto* style = dynamic_cast<Orv::SAbstractWindow_Style*>(args.style.get())) {
        style->AutoSize(false, true);
    }
    auto* window = new UINetworkInfo();
    window->construct(&args);
    // The reference is stored before show, so getUpdateLogWindow already returns the new window
    // while it opens.
    m_update_log_window = window;
    window->show(Orv::EWindowShowMode::Normal);
}

void Application::sendCloseReport() {
    // An empty string means the report went out. A non-empty one is only logged, never shown, so
    // the shut-down carries on either way.
    const Orv::U8String error =
        m_web_service->sendCloseReport(ApplicationVersion::GetVersion(), m_usage_info.getClientId(),
                                       m_frame_rate.getAverage(), GetCpuName(), GetGpuNames());
    if (!error.empty()) {
        LogService(Orv::U8String::Format("report error: %s", error.data()), Orv::ELogType::Error);
    }
}

} // namespace Qvk
