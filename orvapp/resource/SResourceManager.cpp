/*
 * Keeps a cache of resources keyed by file name. loadResource looks the name up in the map. On a
 * miss it calls the overridable onResourceLoadProc once and stores the result, even when that
 * result is null. The typed loaders downcast whatever is stored, and the destructor deletes every
 * stored pointer.
 */
#include "orvapp/resource/SResourceManager.h"

#include "orvapp/image/SImage.h"
#include "orvapp/image/SResourceObject.h"
#include "orvapp/svg/SSvgImage.h"
#include "orvcore/io/SFile.h"
#include "orvcore/log/SConsole.h"
#include "orvcore/string/U16String.h"

namespace Orv {

SResourceManager::~SResourceManager() {
    // Failed names are stored as null, and deleting null does nothing, so those entries need no
    // special case.
    for (auto& [name, object] : m_resources) {
        delete object;
        object = nullptr;
    }
}

SResourceObject* SResourceManager::loadResource(const U8String& name, SClass* resourceClass) {
    // The key is built from the raw bytes of the name, with no case folding or path normalisation.
    const std::string key(name.data());
    const auto found = m_resources.find(key);
    if (found != m_resources.end()) {
        return found->second;
    }
    SResourceObject* const object = onResourceLoadProc(name, resourceClass);
    // emplace always inserts here, because find has just missed this key.
    m_resources.emplace(key, object);
    return object;
}

SImage* SResourceManager::loadImage(const U8String& name) {
    return dynamic_cast<SImage*>(loadResource(name, SImage::StaticClass()));
}

SSvgImage* SResourceManager::loadSvg(const U8String& name) {
    return dynamic_cast<SSvgImage*>(loadResource(name, SSvgImage::StaticClass()));
}

U8String SResourceManager::getResourceFilename(SResourceObject* object) const {
    for (const auto& [name, stored] : m_resources) {
        // The null check keeps a null argument from matching the null entries of failed names, so
        // null always gives "".
        if (stored == object && object != nullptr) {
            return U8String(name.c_str());
        }
    }
    return U8String();
}

SResourceObject* SResourceManager::onResourceLoadProc(const U8String& name, SClass* resourceClass) {
    U16String wide;
    wide.fromString(name);
    if (!SFile::IsExist(wide)) {
        SConsole::Get()->log(
            U8String::Format("SResourceManager::onResourceLoadProc: file: \"%s\" dose not exist!", name.data()),
            ELogType::Error, ELogColor::Default);
        return nullptr;
    }
    // Classes are compared by identity, so a class derived from SImage's class falls through to
    // null without a message.
    if (resourceClass == SImage::StaticClass()) {
        return new SImage(name);
    }
    if (resourceClass == SSvgImage::StaticClass()) {
        return new SSvgImage(name);
    }
    return nullptr;
}

void SResourceManager::onResourceFreeProc(const SResourceObject* object) {
    delete object;
}

} // namespace Orv
