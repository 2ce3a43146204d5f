// Glyph pages, SVG pages and images on the GPU: the textures made through the renderer hold what the CPU
// side holds. Runs on the headless OpenGL device; each texture is read back with glGetTexImage.
#include "orvapp/image/SImage.h"
#include "orvapp/renderer/SRenderer.h"
#include "orvapp/renderer/opengl/SGLTexture.h"
#include "orvapp/resource/SResourceManager.h"
#include "orvapp/text/SGlyphCache.h"
#include "orvapp/text/SSvgAtlas.h"

#include "tests/orvapp/GlyphTestFonts.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TestData.h"
#include "tests/support/TestPng.h"

#include <glad/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <vector>

namespace {

using Orv::SGlyphCache;
using Orv::SGlyphData;
using Orv::SImage;

// The texture's RGBA pixels, top row first; empty when it is not an OpenGL texture.
std::vector<uint8_t> ReadTexture(Orv::STexture* texture) {
    auto* gl = dynamic_cast<Orv::SGLTexture*>(texture);
    if (gl == nullptr) {
        return {};
    }
    std::vector<uint8_t> pixels(size_t(texture->getWidth()) * texture->getHeight() * 4, 0);
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, gl->getHandle());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return pixels;
}

class GlyphUploadTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_gl.ok()) << m_gl.log(); }
    TestSupport::HeadlessGL m_gl;
};

TEST_F(GlyphUploadTest, RendererMakesTheGlyphCacheAndItsPagesUploadCoverageAsAlpha) {
    if (!GlyphTest::HaveTestFonts()) {
        GTEST_SKIP() << "fonts-wqy-microhei is needed";
    }
    GlyphTest::EnsureTestFonts();
    SGlyphCache* cache = SGlyphCache::Get();
    ASSERT_NE(cache, nullptr) << "the renderer's initialisation makes the glyph cache";
    EXPECT_EQ(Orv::SRenderer::GetDebugData().m_glyph_atlases, cache->getPages());

    std::vector<std::shared_ptr<SGlyphData>> glyphs;
    const std::u16string text = u"Hello 你好";
    for (size_t index = 0; index < text.size();) {
        const char32_t character = SGlyphCache::NextCodePoint(text.data(), text.size(), index);
        glyphs.push_back(cache->getGlyph(character, Orv::SGlyphStyle{32, 0, 255, 0}, false));
    }
    cache->packPendingGlyphs();
    ASSERT_EQ(cache->getPageCount(), 1u);
    Orv::SGlyphAtlas* page = cache->getPage(0);
    ASSERT_NE(page->getTexture(), nullptr);
    EXPECT_EQ(page->getTexture()->getWidth(), 1024u);
    EXPECT_EQ(page->getTexture()->getHeight(), 1024u);
    EXPECT_TRUE(page->isDirty());
    cache->updateAtlasTextures();
    EXPECT_FALSE(page->isDirty());

    // Texture pixels that differ from the page's coverage as white with alpha, and the inked pixels.
    const auto compare = [&page](const std::vector<uint8_t>& pixels, size_t& differing, size_t& inked) {
        differing = 0;
        inked = 0;
        for (size_t i = 0; i < size_t(1024) * 1024; ++i) {
            const uint8_t coverage = page->getCoverage()[i];
            differing += pixels[i * 4] != 255 || pixels[i * 4 + 1] != 255 || pixels[i * 4 + 2] != 255 ||
                         pixels[i * 4 + 3] != coverage;
            inked += coverage != 0;
        }
    };
    const std::vector<uint8_t> pixels = ReadTexture(page->getTexture());
    ASSERT_EQ(pixels.size(), size_t(1024) * 1024 * 4);
    size_t differing = 0;
    size_t inked = 0;
    compare(pixels, differing, inked);
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(inked, 500u);
    // Named pixels: the middle of H's left stem is ink, the padding above H is not.
    const SGlyphData& h = *glyphs[0];
    const size_t stem = (size_t(h.pageY + h.bitmapHeight / 2) * 1024 + h.pageX + 1) * 4;
    EXPECT_GT(pixels[stem + 3], 200);
    EXPECT_EQ(pixels[(size_t(h.pageY - 1) * 1024 + h.pageX) * 4 + 3], 0);

    // The texture's top-left corner as black text on white, to look at.
    std::vector<uint8_t> picture(256 * 256 * 4);
    for (size_t y = 0; y < 256; ++y) {
        for (size_t x = 0; x < 256; ++x) {
            const uint8_t ink = 255 - pixels[(y * 1024 + x) * 4 + 3];
            uint8_t* out = &picture[(y * 256 + x) * 4];
            out[0] = out[1] = out[2] = ink;
            out[3] = 255;
        }
    }
    EXPECT_FALSE(TestSupport::WritePng("GlyphUploadTest_PageTexture", 256, 256, picture.data()).empty());

    // Nothing changed: no upload.
    cache->updateAtlasTextures();
    EXPECT_FALSE(page->isDirty());

    // Glyphs added after an upload (larger ones, on rows of their own) reach the texture at the next one, and
    // the earlier ones stay.
    const size_t inkedBefore = inked;
    const std::u16string more = u"Quavertonwick 八音盒之歌";
    for (size_t index = 0; index < more.size();) {
        const char32_t character = SGlyphCache::NextCodePoint(more.data(), more.size(), index);
        glyphs.push_back(cache->getGlyph(character, Orv::SGlyphStyle{48, 0, 255, 0}, false));
    }
    cache->packPendingGlyphs();
    ASSERT_EQ(cache->getPageCount(), 1u);
    EXPECT_TRUE(page->isDirty());
    cache->updateAtlasTextures();
    compare(ReadTexture(page->getTexture()), differing, inked);
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(inked, inkedBefore + 500u);
}

TEST_F(GlyphUploadTest, SvgPageUploadsItsPixelsAfterAPassThatPlacedIcons) {
    struct Entry {
        int16_t rasterWidth = 2;
        int16_t rasterHeight = 1;
        uint8_t pageIndex = 255;
        uint16_t pageX = 0;
        uint16_t pageY = 0;
        int32_t state = 1;
    };
    struct PendingIcon {
        std::shared_ptr<Entry> entry = std::make_shared<Entry>();
        std::vector<uint8_t> pixels{255, 0, 0, 255, 0, 0, 255, 128};
    };
    Orv::SSvgAtlas page(0, 16);
    ASSERT_NE(page.getTexture(), nullptr);
    std::list<std::unique_ptr<PendingIcon>> pending;
    pending.push_back(std::make_unique<PendingIcon>());
    ASSERT_EQ(page.packIcons(pending), 1);
    const std::vector<uint8_t> pixels = ReadTexture(page.getTexture());
    ASSERT_EQ(pixels.size(), size_t(16) * 16 * 4);
    EXPECT_EQ(std::memcmp(pixels.data(), page.getPixels(), pixels.size()), 0);
    EXPECT_EQ(pixels[(1 * 16 + 1) * 4], 255);     // red at (1, 1)
    EXPECT_EQ(pixels[(1 * 16 + 2) * 4 + 3], 128); // half-transparent blue at (2, 1)
}

TEST_F(GlyphUploadTest, ImagesKeepTheirTextureUpToDate) {
    std::vector<uint8_t> red(2 * 2 * 4);
    for (size_t i = 0; i < red.size(); i += 4) {
        red[i] = 255;
        red[i + 3] = 255;
    }
    SImage image(red.data(), 2, 2);
    Orv::STexture* texture = image.getTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(ReadTexture(texture), red);

    // Same size: updated in place.
    image.data()[0] = 0;
    image.data()[1] = 255;
    image.updateTexture();
    EXPECT_EQ(image.getTexture(), texture);
    EXPECT_EQ(ReadTexture(texture)[1], 255);

    // Another size: replaced.
    image.resize(3, 1);
    std::memset(image.data(), 200, image.size());
    image.updateTexture();
    ASSERT_NE(image.getTexture(), nullptr);
    EXPECT_EQ(image.getTexture()->getWidth(), 3u);
    EXPECT_EQ(ReadTexture(image.getTexture()), std::vector<uint8_t>(12, 200));

    // A copy owns its own texture; assigning an image without pixels drops the texture.
    SImage copy(image);
    ASSERT_NE(copy.getTexture(), nullptr);
    EXPECT_NE(copy.getTexture(), image.getTexture());
    copy = SImage();
    EXPECT_EQ(copy.getTexture(), nullptr);
    EXPECT_EQ(copy.getWidth(), 3u);
    copy.updateTexture();
    EXPECT_NE(copy.getTexture(), nullptr);
}

TEST_F(GlyphUploadTest, LoadedImagesAreUploaded) {
    Orv::SResourceManager manager;
    const std::string file = std::string(QVK_TEST_DATA_DIR) + "/images/rgb_2x2.png";
    SImage* image = manager.loadImage(Orv::U8String(file.c_str()));
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->getTexture(), nullptr);
    const std::vector<uint8_t> pixels = ReadTexture(image->getTexture());
    ASSERT_EQ(pixels.size(), 16u);
    EXPECT_EQ(std::memcmp(pixels.data(), image->data(), 16), 0);
    SImage* damaged =
        manager.loadImage(Orv::U8String((std::string(QVK_TEST_DATA_DIR) + "/images/bad_zlib.png").c_str()));
    ASSERT_NE(damaged, nullptr);
    EXPECT_EQ(damaged->getTexture(), nullptr);
}

} // namespace

// An image made before the renderer exists gets its texture at its next update under a renderer.
TEST(ImageBeforeRenderer, GetsItsTextureAtTheNextUpdate) {
    std::vector<uint8_t> pixels(4, 77);
    SImage image(pixels.data(), 1, 1);
    EXPECT_EQ(image.getTexture(), nullptr);
    TestSupport::HeadlessGL gl;
    ASSERT_TRUE(gl.ok()) << gl.log();
    image.updateTexture();
    ASSERT_NE(image.getTexture(), nullptr);
    EXPECT_EQ(ReadTexture(image.getTexture()), pixels);
    image = SImage(); // textures go before the renderer closes
    EXPECT_EQ(image.getTexture(), nullptr);
}
