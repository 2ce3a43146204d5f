/*
 * Sets image style fields from a path and switches between images during transitions. Pointer
 * fields take what the loader installed through SetImageLoader returns, while image fields load
 * their own file. interpolate copies one end without blending.
 */
#include "orvgui/stylesheet/SImage_PropertyHandler.h"

#include "orvapp/image/SImage.h"
#include "orvcore/log/SConsole.h"

namespace Orv {

namespace {

// Shared by every use of the handler. It stays null until SetImageLoader is called, and each later
// call replaces it.
SImage_PropertyHandler::Loader g_loader = nullptr;

} // namespace

SImage_PropertyHandler::SImage_PropertyHandler() : SStylePropertyHandler(SImage::StaticClass(), true) {}

SImage_PropertyHandler* SImage_PropertyHandler::Get() {
    static SImage_PropertyHandler handler;
    return &handler;
}

void SImage_PropertyHandler::SetImageLoader(Loader loader) {
    g_loader = loader;
}

void SImage_PropertyHandler::parse(void* place, bool pointer, const Groups& values) {
    const SArray<SStyleSheet::Value>* group = FirstGroup(values);
    U8String path;
    // Only the field's own address must be non-null here. Unlike in handlers that go through
    // Target, a null pointer field still gets filled.
    if (place == nullptr || group == nullptr || group->empty() || !ValueText((*group)[0], path)) {
        return; // no value, or a call without arguments ("url()"): no path
    }
    if (pointer) {
        if (g_loader == nullptr) {
            SConsole::Get()->log(U8String::Format("SImage_PropertyHandler: no image loader for \"%s\"", path.data()),
                                 ELogType::Warning);
            return;
        }
        *static_cast<SImage**>(place) = g_loader(path);
        return;
    }
    static_cast<SImage*>(place)->loadFromFile(path);
}

void SImage_PropertyHandler::interpolate(void* live, void* from, void* to, bool pointer, float t) {
    if (live == nullptr || from == nullptr || to == nullptr) {
        return;
    }
    // Below t = 1 the from value is copied, and from t = 1 on the to value. Pointer fields end up
    // pointing at the same image as that end.
    void* const source = t >= 1.0f ? to : from;
    if (pointer) {
        *static_cast<SImage**>(live) = *static_cast<SImage**>(source);
    } else {
        *static_cast<SImage*>(live) = *static_cast<SImage*>(source);
    }
}

} // namespace Orv
