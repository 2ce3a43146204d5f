/*
 * Asks the web service for the help page's address and turns any outcome into a HelpAddressReply.
 * RequestHelpAddress passes the fetched body to ParseHelpReply and converts any std::exception
 * into the error text. ParseHelpReply refuses oversized bodies, needs "code" 0, and takes
 * "data.help_url" only if IsAcceptableHelpAddress allows it. HelpFailureText builds the user's
 * message, adding the contact and site parts only when they are set.
 */
#include "app/mainwindow/HelpRequest.h"

#include "app/services/JsonValues.h"
#include "app/services/WebService.h"
#include "orvcore/error/SException.h"
#include "orvcore/json/SJson.h"
#include "orvcore/json/SJsonValue.h"
#include "qvkver/Version.h"

#include <exception>
#include <memory>
#include <string_view>

namespace Qvk {

namespace {

struct JsonTreeDeleter {
    // The tree is released with destroyTree rather than delete.
    void operator()(Orv::SJson* tree) const {
        if (tree != nullptr) {
            tree->destroyTree();
        }
    }
};

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

bool IsAcceptableHelpAddress(const Orv::U8String& address) {
    const std::string_view text(address.data());
    if (!StartsWith(text, "http://") && !StartsWith(text, "https://")) {
        return false;
    }
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Only ASCII control bytes and DEL are refused; bytes of 0x80 and above, as in UTF-8 text,
        // pass.
        if (byte < 0x20 || byte == 0x7F) {
            return false;
        }
    }
    // Something must follow the scheme: a host.
    return text.size() > text.find("//") + 2;
}

HelpAddressReply ParseHelpReply(const std::string& body) {
    HelpAddressReply reply;
    // Checked before parsing, so a large body is never handed to the JSON reader.
    if (body.size() > MaxHelpReplyBytes) {
        reply.error = Orv::U8String::Format("The reply is too large (%zu bytes)", body.size());
        return reply;
    }
    Orv::SException parseError;
    const std::unique_ptr<Orv::SJson, JsonTreeDeleter> root(
        Orv::SJson::CreateFromString(Orv::U8String(body.c_str()), &parseError));
    // "code" is looked up only when parsing succeeded; a missing or non-zero code takes the error
    // branch.
    const Orv::SJsonValue* code = parseError.success() ? Json::valueOf(root.get(), "code") : nullptr;
    if (code == nullptr || code->getNumber() != 0) {
        // The service's "msg" takes precedence over the parse error and the generic texts.
        if (const Orv::SJsonValue* message = Json::valueOf(root.get(), "msg")) {
            reply.error = message->getString();
        } else if (!parseError.success()) {
            reply.error = Orv::U8String(parseError.message());
        } else {
            reply.error = Orv::U8String(code == nullptr ? "code field not found" : "The service refused the request");
        }
        return reply;
    }
    const Orv::SJson* data = root->getKey("data");
    // A successful reply without "data" yields both address and error empty.
    if (data == nullptr) {
        return reply;
    }
    const Orv::SJsonValue* url = Json::valueOf(data, "help_url");
    if (url == nullptr) {
        reply.error = Orv::U8String("help_url filed not found");
        return reply;
    }
    // The program opens this address: only a plain web link is taken.
    const Orv::U8String address = url->getString();
    if (!IsAcceptableHelpAddress(address)) {
        reply.error = Orv::U8String("help_url is not an http or https link");
        return reply;
    }
    reply.address = address;
    return reply;
}

HelpAddressReply RequestHelpAddress(const WebService& service, const Version& version) {
    try {
        // Errors from fetching and parsing alike come back as reply.error rather than as
        // exceptions.
        return ParseHelpReply(service.fetchHelpReply(version));
    } catch (const std::exception& error) {
        HelpAddressReply reply;
        reply.error = Orv::U8String(error.what());
        return reply;
    }
}

Orv::U8String HelpFailureText(const WebServiceSettings& settings, const Orv::U8String& error) {
    Orv::U8String text("请求帮助信息失败！请检查网络状态，也可能是服务器已停机或网络延迟等情况");
    // Each optional sentence is added only when its setting is non-empty; the error text always
    // ends the message.
    if (!settings.contactAddress.empty()) {
        text += Orv::U8String("，可向开发者发送邮件(") + settings.contactAddress + Orv::U8String(")寻求帮助");
    }
    if (!settings.webSite.empty()) {
        text += Orv::U8String("\n官网：") + settings.webSite;
    }
    return text + Orv::U8String("\n错误信息：") + error;
}

} // namespace Qvk
