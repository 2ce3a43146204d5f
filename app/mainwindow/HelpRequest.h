#pragma once

#include "orvcore/string/U8String.h"

#include <cstddef>
#include <string>

namespace Qvk {

class WebService;
struct WebServiceSettings;
class Version;

// The help page's address, asked of the web service ("api/app/help").
struct HelpAddressReply {
    Orv::U8String address; // an acceptable http(s) link, or empty
    Orv::U8String error;   // why there is none (may be empty when the service sent no data)
};

// A larger reply is no help address: it is refused before it is parsed.
inline constexpr size_t MaxHelpReplyBytes = 64 * 1024;

// The service's help reply (WebService::fetchHelpReply, on the calling thread) read. Offline (no service
// address) nothing is sent and the error says so. Never throws.
HelpAddressReply RequestHelpAddress(const WebService& service, const Version& version);
// The reply body read: {"code": 0, "data": {"help_url": ...}}, else the service's "msg" or the reader's error.
HelpAddressReply ParseHelpReply(const std::string& body);
// An http or https link without control characters: the only help address the program opens.
bool IsAcceptableHelpAddress(const Orv::U8String& address);
// The message shown when there is no help address; the contact and site sentences only when set.
Orv::U8String HelpFailureText(const WebServiceSettings& settings, const Orv::U8String& error);

} // namespace Qvk
