/*
 * Checks the embedded pictures in two forms. The stored byte arrays must be the source PNG files
 * under resources/embedded, XORed with a repeating key. The images that EmbedRes decodes must have
 * the sizes listed in the Pictures table. EmbedRes::Get must hand out one shared instance, and the
 * strip logo's alpha must be mostly clear with a solid shape. preFree must null every image
 * pointer, and calling it again must be harmless.
 */
#include "qvkeditor/resource/EmbedRes.h"
#include "qvkeditor/resource/EmbedResData.h"

#include "orvapp/image/SImage.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// One row per embedded picture: the source file name, the stored bytes and their count, and the
// width and height the decoded image must have.
struct Stored {
    const char* file;
    const unsigned char* data;
    unsigned size;
    unsigned width;
    unsigned height;
};

// Row order must follow the order of the images array in GetDecodesTheFourPicturesOnce, because
// that test pairs rows and images by index.
const Stored Pictures[] = {
    {"strip_logo.png", Qvk::EmbedResData::StripLogo, Qvk::EmbedResData::StripLogoSize, 640, 200},
    {"panel.png", Qvk::EmbedResData::Panel, Qvk::EmbedResData::PanelSize, 300, 200},
    {"panel_high_dpi.png", Qvk::EmbedResData::PanelHighDpi, Qvk::EmbedResData::PanelHighDpiSize, 600, 400},
    {"logo.png", Qvk::EmbedResData::Logo, Qvk::EmbedResData::LogoSize, 640, 100},
};

// XORs each stored byte with the key, reusing the key from its start every KeySize bytes. For
// example, byte KeySize + 1 uses Key[1]. XOR undoes itself, so this restores the original file
// bytes.
std::vector<unsigned char> Unscrambled(const Stored& picture) {
    std::vector<unsigned char> bytes(picture.data, picture.data + picture.size);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] ^= Qvk::EmbedResData::Key[i % Qvk::EmbedResData::KeySize];
    }
    return bytes;
}

TEST(EmbedRes, StoredPicturesAreTheScrambledSourceFiles) {
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const Stored& picture : Pictures) {
        // Stored data must not start with the PNG file signature, so a file embedded without
        // scrambling fails here.
        EXPECT_NE(std::memcmp(picture.data, signature, sizeof signature), 0) << picture.file << " is stored plain";

        std::ifstream file(std::string(QVK_TEST_DATA_DIR) + "/../../resources/embedded/" + picture.file,
                           std::ios::binary);
        ASSERT_TRUE(file) << picture.file;
        // Reads the whole file. Binary mode keeps line-ending bytes untranslated, so sizes and
        // contents compare exactly.
        const std::vector<unsigned char> source((std::istreambuf_iterator<char>(file)),
                                                std::istreambuf_iterator<char>());
        EXPECT_EQ(source.size(), picture.size) << picture.file;
        EXPECT_TRUE(Unscrambled(picture) == source) << picture.file << ": regenerate EmbedResData.cpp";
    }
}

TEST(EmbedRes, GetDecodesTheFourPicturesOnce) {
    Qvk::EmbedRes* resources = Qvk::EmbedRes::Get();
    ASSERT_NE(resources, nullptr);
    // A second call must return the same pointer, so the pictures are decoded only once.
    EXPECT_EQ(Qvk::EmbedRes::Get(), resources);

    const Orv::SImage* images[] = {resources->stripLogoImage, resources->panelImage, resources->panelImageHighDpi,
                                   resources->logoImage};
    for (size_t i = 0; i < std::size(images); ++i) {
        ASSERT_NE(images[i], nullptr) << Pictures[i].file;
        EXPECT_EQ(images[i]->getWidth(), Pictures[i].width) << Pictures[i].file;
        EXPECT_EQ(images[i]->getHeight(), Pictures[i].height) << Pictures[i].file;
        // Four bytes per pixel, so the 640 by 200 strip logo must hold 512000 bytes.
        EXPECT_EQ(images[i]->size(), Pictures[i].width * Pictures[i].height * 4) << Pictures[i].file;
    }
}

TEST(EmbedRes, StripLogoIsAShapeOnATransparentGround) {
    Orv::SImage* logo = Qvk::EmbedRes::Get()->stripLogoImage;
    ASSERT_NE(logo->data(), nullptr);
    unsigned clear = 0;
    unsigned solid = 0;
    // Starting at 3 and stepping by 4 visits the fourth byte of each pixel, counted here as alpha.
    for (unsigned i = 3; i < logo->size(); i += 4) {
        clear += logo->data()[i] == 0;
        solid += logo->data()[i] == 255;
    }
    // size / 4 is the pixel count. For 640 by 200 that is 128000, so more than 64000 pixels must
    // be fully clear.
    EXPECT_GT(clear, logo->size() / 4 / 2);
    EXPECT_GT(solid, 1000u);
}

TEST(EmbedRes, PreFreeReleasesEveryImage) {
    // A local instance that decodes its own images, independent of the shared one from Get.
    Qvk::EmbedRes resources;
    EXPECT_NE(resources.logoImage, nullptr);
    resources.preFree();
    EXPECT_EQ(resources.stripLogoImage, nullptr);
    EXPECT_EQ(resources.panelImage, nullptr);
    EXPECT_EQ(resources.panelImageHighDpi, nullptr);
    EXPECT_EQ(resources.logoImage, nullptr);
    resources.preFree(); // nothing left; the destructor has nothing to do either
}

} // namespace
