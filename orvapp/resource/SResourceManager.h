#pragma once

#include "orvcore/string/U8String.h"

#include <map>
#include <string>

namespace Orv {

class SClass;
class SImage;
class SResourceObject;
class SSvgImage;

// Loads resources (images, SVG images) by file name, once per name, and owns them until it is destroyed.
// Names are keys exactly as passed, compared byte by byte: "a.png", "A.png" and ".\\a.png" are three
// resources. A name that failed once keeps its null result and is not tried again. The manager owns its
// objects, so it cannot be copied. User-interface thread only.
class SResourceManager {
public:
    SResourceManager() = default;
    SResourceManager(const SResourceManager&) = delete;
    SResourceManager& operator=(const SResourceManager&) = delete;
    // Deletes every stored object.
    virtual ~SResourceManager();

    // The object stored under the name, whatever its class (possibly null); a new name is loaded with
    // onResourceLoadProc and its result stored, also when null.
    SResourceObject* loadResource(const U8String& name, SClass* resourceClass);
    // loadResource with the image class; null when the name holds an object of another class.
    SImage* loadImage(const U8String& name);
    // loadResource with the SVG image class; null when the name holds an object of another class.
    SSvgImage* loadSvg(const U8String& name);
    // The first name, in name order, under which the object is stored; "" when there is none.
    U8String getResourceFilename(SResourceObject* object) const;
    // Whether a name has been loaded (or tried) already; nothing is loaded.
    bool holdsResource(const U8String& name) const { return m_resources.count(name.data()) != 0; }

protected:
    // Makes the object for a name not loaded yet (an image or an SVG image): null with an error line when
    // the file does not exist, null without a message for any other class.
    virtual SResourceObject* onResourceLoadProc(const U8String& name, SClass* resourceClass);
    // Deletes a non-null object. Nothing in the toolkit calls it.
    virtual void onResourceFreeProc(const SResourceObject* object);

private:
    std::map<std::string, SResourceObject*> m_resources; // owned; a stored pointer may be null
};

} // namespace Orv
