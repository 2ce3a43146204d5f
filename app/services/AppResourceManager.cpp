/*
 * Joins relative resource names to the program's folder before the base resource manager loads
 * them. It also offers SVG and image lookups through the running application's manager.
 */
#include "app/services/AppResourceManager.h"

#include "orvapp/application/SApplication.h"

namespace Qvk {

AppResourceManager::AppResourceManager(const Orv::U8String& folder) : m_folder(folder) {}

Orv::U8String AppResourceManager::resolve(const Orv::U8String& name) const {
    // A name or folder of at most one unit passes through unjoined, and so does a name starting
    // with '/'. Example: folder "/opt/app" and name "resources/icon.svg" give
    // "/opt/app/resources/icon.svg".
    if (name.size() <= 1 || name.data()[0] == '/' || m_folder.size() <= 1) {
        return name;
    }
    return m_folder + Orv::U8String("/") + name;
}

Orv::SResourceObject* AppResourceManager::onResourceLoadProc(const Orv::U8String& name, Orv::SClass* resourceClass) {
    // The base loader receives the joined path.
    return Orv::SResourceManager::onResourceLoadProc(resolve(name), resourceClass);
}

Orv::SSvgImage* LoadResourceSvg(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    Orv::SApplication* application = Orv::SApplication::Get();
    Orv::SResourceManager* resources = application != nullptr ? application->getResourceManager() : nullptr;
    // A null name, a missing application or a missing manager each give null.
    return resources != nullptr ? resources->loadSvg(Orv::U8String(name)) : nullptr;
}

Orv::SImage* LoadResourceImage(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    Orv::SApplication* application = Orv::SApplication::Get();
    Orv::SResourceManager* resources = application != nullptr ? application->getResourceManager() : nullptr;
    return resources != nullptr ? resources->loadImage(Orv::U8String(name)) : nullptr;
}

} // namespace Qvk
