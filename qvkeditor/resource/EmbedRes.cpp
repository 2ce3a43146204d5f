/*
 * Builds the single EmbedRes on the first call to Get and turns each of the four stored pictures
 * into an SImage. Each picture is XORed with the key in a private copy, loaded, then given its
 * texture. preFree deletes the images and nulls the members, and the destructor calls it again.
 */
#include "qvkeditor/resource/EmbedRes.h"

#include "qvkeditor/resource/EmbedResData.h"

#include "orvapp/image/SImage.h"

#include <vector>

namespace Qvk {

namespace {

Orv::SImage* Decode(const unsigned char* stored, unsigned size) {
    auto* image = new Orv::SImage();
    std::vector<unsigned char> buffer(stored, stored + size);
    for (unsigned i = 0; i < size; ++i) {
        // Byte i uses key byte i % KeySize, so with 43 key bytes byte 50 takes Key[7]. The copy
        // leaves the constant arrays untouched.
        buffer[i] ^= EmbedResData::Key[i % EmbedResData::KeySize];
    }
    // A picture that does not decode leaves the image empty (the bitmap loader logs it).
    image->loadFromMemory(buffer.data(), size);
    image->updateTexture();
    return image;
}

void Release(Orv::SImage*& image) {
    delete image;
    // Nulling lets preFree and the destructor both run: the second pass deletes null pointers,
    // which does nothing.
    image = nullptr;
}

} // namespace

EmbedRes* EmbedRes::Get() {
    static EmbedRes resources;
    return &resources;
}

EmbedRes::EmbedRes() {
    stripLogoImage = Decode(EmbedResData::StripLogo, EmbedResData::StripLogoSize);
    logoImage = Decode(EmbedResData::Logo, EmbedResData::LogoSize);
    panelImage = Decode(EmbedResData::Panel, EmbedResData::PanelSize);
    panelImageHighDpi = Decode(EmbedResData::PanelHighDpi, EmbedResData::PanelHighDpiSize);
}

EmbedRes::~EmbedRes() {
    preFree();
}

void EmbedRes::preFree() {
    Release(stripLogoImage);
    Release(panelImage);
    Release(panelImageHighDpi);
    Release(logoImage);
}

} // namespace Qvk
