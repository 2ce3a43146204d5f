#include "app/services/ProjectTexts.h"

#include "qvkeditor/config/Config.h"

namespace Qvk::ProjectTexts {

namespace {

// The same keys the web service's settings read.
Orv::U8String ServiceText(const char* key) {
    const char* value = Config::Get()->getConfig("WebService", key);
    return Orv::U8String(value != nullptr ? value : "");
}

} // namespace

Orv::U8String ContactAddress() {
    return ServiceText("contact");
}

Orv::U8String ProjectPage() {
    return ServiceText("website");
}

} // namespace Qvk::ProjectTexts
