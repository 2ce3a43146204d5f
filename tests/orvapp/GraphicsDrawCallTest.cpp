// Draw-call records of the GPU graphics: which state switches record, which drawing extends the current
// call, and how SVG icon records become quads of the icon pages at the end of the frame.
#include "orvapp/graphics/SBrush.h"
#include "orvapp/graphics/SGpuGraphics.h"
#include "orvapp/renderer/SIndexBuffer.h"
#include "orvapp/renderer/SMesh.h"
#include "orvapp/renderer/SRenderTarget.h"
#include "orvapp/renderer/SRenderer.h"
#include "orvapp/renderer/SVertexBuffer.h"
#include "orvapp/svg/SSvgCache.h"
#include "orvapp/svg/SSvgImage.h"
#include "tests/orvapp/GraphicsSupport.h"
#include "tests/support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Orv;
using GraphicsTest::Owned;
using GraphicsTest::RecordingContext;
using Lines = std::vector<std::string>;
using TestSupport::Rgba;

// Wraps the SVG text's bytes and length in an SSvgImage; the length is passed as unsigned.
std::unique_ptr<SSvgImage> Svg(const std::string& text) {
    return std::make_unique<SSvgImage>(text.data(), static_cast<unsigned>(text.size()));
}

// A 32 x 32 document whose square leaves a margin of 8 on every side.
const char* const kInsetSquare = R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32">)"
                                 R"(<rect x="8" y="8" width="16" height="16" fill="#00ff00"/></svg>)";

// Fixture: a headless GL device, the SVG cache, a 64 x 32 render target and GPU graphics drawing
// into it through a RecordingContext, so tests can read both the recorded draw calls and what
// reached the context.
class GraphicsDrawCallTest : public ::testing::Test {
protected:
    // An ASSERT failing here stops the test before its body runs; the target comes first because
    // the graphics is created on it.
    void SetUp() override {
        ASSERT_TRUE(m_gl.ok()) << m_gl.log();
        ASSERT_NE(SSvgCache::Get(), nullptr);
        m_target.reset(SRenderer::CreateRenderTarget(64, 32));
        ASSERT_NE(m_target, nullptr);
        m_graphics.reset(SGpuGraphics::Create(m_target.get()));
        ASSERT_NE(m_graphics, nullptr);
        // The recording context takes the place of the graphics' own context; its dump() later
        // lists each state push and indexed draw in order.
        m_context = new RecordingContext(m_target.get());
        m_graphics->setRenderContext(m_context);
        m_icon = Svg(kInsetSquare);
    }
    // Resetting here releases the graphics and the target ahead of m_icon, which member
    // destruction order would otherwise destroy first.
    void TearDown() override {
        m_graphics.reset();
        m_target.reset();
    }

    // Walks the draw-call list in order and collects each record's kind, so a test can compare a
    // whole frame against a vector of the short names below.
    std::vector<int32_t> kinds() const {
        std::vector<int32_t> result;
        for (SGpuGraphics::DrawCall* call : m_graphics->getDrawCalls()) {
            result.push_back(call->m_kind);
        }
        return result;
    }
    // The record at position `at`, cast to Record; nullptr when the list is shorter or the record
    // is of another type (dynamic_cast).
    template <typename Record> Record* record(size_t at) const {
        size_t i = 0;
        for (SGpuGraphics::DrawCall* call : m_graphics->getDrawCalls()) {
            if (i++ == at) {
                return dynamic_cast<Record*>(call);
            }
        }
        return nullptr;
    }
    // A 4 x 4 red rectangle at the origin: the smallest drawing that extends the current mesh call
    // or opens a new one.
    void fill() { m_graphics->fillRect(m_red, SRectF(0.0f, 0.0f, 4.0f, 4.0f)); }
    // The default arguments give the rectangle (0, 0, 16, 16) that the record checks below expect.
    void icon(float x = 0.0f, float size = 16.0f) {
        m_graphics->drawSvgIcon(m_icon.get(), SRectF(x, 0.0f, x + size, size), SColorF(1.0f, 1.0f, 1.0f, 1.0f));
    }

    TestSupport::HeadlessGL m_gl;
    Owned<SRenderTarget> m_target;
    Owned<SGpuGraphics> m_graphics;
    RecordingContext* m_context = nullptr; // owned by the graphics
    std::unique_ptr<SSvgImage> m_icon;
    const SBrush m_red = SBrush(SColorF(1.0f, 0.0f, 0.0f, 1.0f));
};

// Short names for the record kinds, so that each expected sequence fits on one line.
constexpr int32_t M = SGpuGraphics::MeshRender;
constexpr int32_t Clear = SGpuGraphics::ClearCommand;
constexpr int32_t SetTarget = SGpuGraphics::SetRenderTarget;
constexpr int32_t Scissor = SGpuGraphics::SetScissor;
constexpr int32_t Icons = SGpuGraphics::SvgIconsRender;
constexpr int32_t Mask = SGpuGraphics::SetMaskTexture;
constexpr int32_t Effect = SGpuGraphics::SetEffect;

// Each case draws a shape, runs the setters, draws a shape again and lists the records.
TEST_F(GraphicsDrawCallTest, StateSettersRecordOnlyRealChangesExceptTheEffect) {
    // One opaque white pixel; the two masks are distinct textures, so switching from one to the
    // other is a real change.
    uint32_t white = 0xffffffffu;
    Owned<STexture> maskA(SRenderer::CreateTexture(1, 1, &white, STextureDesc()));
    Owned<STexture> maskB(SRenderer::CreateTexture(1, 1, &white, STextureDesc()));
    Owned<SRenderTarget> other(SRenderer::CreateRenderTarget(8, 8));
    struct Case {
        const char* name;
        std::function<void()> setters;
        std::vector<int32_t> expected;
    };
    // Every expected list starts and ends with M, one for each fill() that the loop draws around
    // the setters.
    const std::vector<Case> cases = {
        {"same scissor twice",
         [&] {
             m_graphics->setScissor(SRect(1, 2, 30, 20));
             fill();
             m_graphics->setScissor(SRect(1, 2, 30, 20));
         },
         {M, Scissor, M}},
        {"same effect twice",
         [&] {
             // Each setEffect records, even with an equal value, so the fill between the two calls
             // ends up in a mesh call of its own.
             m_graphics->setEffect(SEffect());
             fill();
             m_graphics->setEffect(SEffect());
         },
         {M, Effect, M, Effect, M}},
        {"mask unchanged", [&] { m_graphics->setMaskTexture(nullptr); }, {M}},
        {"mask to another and back",
         [&] {
             // Only the first and the third calls change the mask: two Mask records.
             m_graphics->setMaskTexture(maskA.get());
             m_graphics->setMaskTexture(maskA.get());
             m_graphics->setMaskTexture(nullptr);
         },
         {M, Mask, Mask, M}},
        {"mask to two others",
         [&] {
             m_graphics->setMaskTexture(maskA.get());
             m_graphics->setMaskTexture(maskB.get());
         },
         {M, Mask, Mask, M}},
        {"target unchanged", [&] { m_graphics->setRenderTarget(m_target.get()); }, {M}},
        {"target to the window twice, then back",
         [&] {
             // Null stands for the window: the first null and then `other` are changes, the second
             // null is not, giving two SetTarget records.
             m_graphics->setRenderTarget(nullptr);
             m_graphics->setRenderTarget(nullptr);
             m_graphics->setRenderTarget(other.get());
         },
         {M, SetTarget, SetTarget, M}},
        {"clear", [&] { m_graphics->clear(SColorF(0.0f, 0.0f, 0.0f, 0.0f)); }, {M, Clear, M}},
    };
    // Target and mask are reset before each begin so that every case starts from the same state,
    // whatever the previous case left.
    for (const Case& c : cases) {
        m_graphics->setRenderTarget(m_target.get());
        m_graphics->setMaskTexture(nullptr);
        m_graphics->begin();
        fill();
        c.setters();
        fill();
        EXPECT_EQ(kinds(), c.expected) << c.name;
        // A recorded switch is the current call, so drawing after it opened a new mesh call.
        EXPECT_EQ(m_graphics->getCurrentDrawCall()->m_kind, M) << c.name;
        m_graphics->end();
    }
    EXPECT_EQ(m_graphics->getMaskTexture(), nullptr);
}

TEST_F(GraphicsDrawCallTest, RecordsKeepTheValuesTheyWereGiven) {
    m_graphics->begin();
    SEffect effect;
    effect.m_brightness = 0.25f;
    effect.m_gamma = 2.0f;
    effect.m_overlay_color = SColorF(0.5f, 0.5f, 1.0f, 1.0f);
    m_graphics->setEffect(effect);
    m_graphics->setScissor(SRect(3, 4, 5, 6));
    // The model matrix change gets no record of its own (the kinds below have no entry for it);
    // the icon record carries the matrix instead.
    m_graphics->setModelMatrix(SMatrix4x4::Translation3D(SVec3(2.0f, 0.0f, 0.0f)));
    icon();
    ASSERT_EQ(kinds(), (std::vector<int32_t>{Effect, Scissor, Icons}));
    const auto* effectRecord = record<SGpuGraphics::DrawCall_SetEffect>(0);
    ASSERT_NE(effectRecord, nullptr);
    EXPECT_EQ(effectRecord->m_effect.m_brightness, 0.25f);
    EXPECT_EQ(effectRecord->m_effect.m_gamma, 2.0f);
    EXPECT_EQ(effectRecord->m_effect.m_overlay_color, SColorF(0.5f, 0.5f, 1.0f, 1.0f));
    EXPECT_EQ(m_graphics->getEffect().m_brightness, 0.25f);
    const auto* icons = record<SGpuGraphics::DrawCall_SvgIconsRender>(2);
    ASSERT_NE(icons, nullptr);
    EXPECT_EQ(icons->m_scissor, SRect(3, 4, 5, 6));
    EXPECT_TRUE(icons->m_model == SMatrix4x4::Translation3D(SVec3(2.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(icons->m_view == m_graphics->getViewMatrix());
    ASSERT_EQ(icons->m_entries.size(), 1);
    EXPECT_EQ(icons->m_entries[0].m_rect, SRectF(0.0f, 0.0f, 16.0f, 16.0f));
}

// Both frames issue the same sequence of calls, so the records line up kind by kind and can be
// reused.
TEST_F(GraphicsDrawCallTest, AFrameReusesTheRecordsOfTheFrameBeforeWithItsOwnValues) {
    const auto frame = [this](float x, const SColorF& clearColor, const SRect& scissor) {
        m_graphics->begin();
        m_graphics->clear(clearColor);
        m_graphics->setScissor(scissor);
        fill();
        icon(x);
    };
    frame(0.0f, SColorF(1.0f, 0.0f, 0.0f, 1.0f), SRect(0, 0, 8, 8));
    // The record pointers of the first frame, kept so that identity can be checked after the
    // second frame.
    std::vector<const SGpuGraphics::DrawCall*> first(m_graphics->getDrawCalls().begin(),
                                                     m_graphics->getDrawCalls().end());
    // Index count of one rectangle, read before end() while the record still holds the first
    // frame's values.
    const unsigned indices = record<SGpuGraphics::DrawCall_MeshRender>(2)->m_index_count;
    m_graphics->end();

    // Every value differs from the first frame, so each check below shows that a reused record
    // took the new one.
    frame(20.0f, SColorF(0.0f, 0.0f, 1.0f, 1.0f), SRect(1, 2, 30, 31));
    ASSERT_EQ(kinds(), (std::vector<int32_t>{Clear, Scissor, M, Icons}));
    std::vector<const SGpuGraphics::DrawCall*> second(m_graphics->getDrawCalls().begin(),
                                                      m_graphics->getDrawCalls().end());
    EXPECT_EQ(second, first) << "each record of the frame before serves again";
    EXPECT_EQ(record<SGpuGraphics::DrawCall_ClearCommand>(0)->m_color, SColorF(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(record<SGpuGraphics::DrawCall_SetScissor>(1)->m_rect, SRect(1, 2, 30, 31));
    const auto* mesh = record<SGpuGraphics::DrawCall_MeshRender>(2);
    EXPECT_EQ(mesh->m_first_index, 0u);
    EXPECT_EQ(mesh->m_index_count, indices) << "one rectangle, not the previous frame's count added";
    const auto* icons = record<SGpuGraphics::DrawCall_SvgIconsRender>(3);
    ASSERT_EQ(icons->m_entries.size(), 1) << "the previous frame's icon went with its frame";
    EXPECT_EQ(icons->m_entries[0].m_rect, SRectF(20.0f, 0.0f, 36.0f, 16.0f));
    EXPECT_EQ(icons->m_scissor, SRect(1, 2, 30, 31));
    m_graphics->end();
}

TEST_F(GraphicsDrawCallTest, IconsShareACallWhileMatricesAndScissorStay) {
    m_graphics->begin();
    icon(0.0f);
    icon(16.0f);
    ASSERT_EQ(kinds(), (std::vector<int32_t>{Icons}));
    EXPECT_EQ(record<SGpuGraphics::DrawCall_SvgIconsRender>(0)->m_entries.size(), 2);

    // A scissor change records a switch, which closes the open icon call; the next icon opens a
    // new one.
    m_graphics->setScissor(SRect(0, 0, 10, 10));
    icon(32.0f);
    m_graphics->setScissor(SRect(0, 0, 10, 10)); // unchanged: the icon call stays open
    icon(48.0f);
    EXPECT_EQ(kinds(), (std::vector<int32_t>{Icons, Scissor, Icons}));
    EXPECT_EQ(record<SGpuGraphics::DrawCall_SvgIconsRender>(2)->m_entries.size(), 2);

    // The sequence alternates between mesh drawing and icons; the effect's record comes between
    // the last two icons.
    fill(); // a shape closes the icon call, and an icon the mesh call
    icon();
    fill();
    m_graphics->setModelMatrix(SMatrix4x4::Translation3D(SVec3(1.0f, 0.0f, 0.0f)));
    icon();
    m_graphics->setEffect(SEffect());
    icon();
    EXPECT_EQ(kinds(), (std::vector<int32_t>{Icons, Scissor, Icons, M, Icons, M, Icons, Effect, Icons}));

    // Nothing is recorded for a null image or an empty rectangle.
    m_graphics->drawSvgIcon(nullptr, SRectF(0.0f, 0.0f, 16.0f, 16.0f), SColorF(1.0f, 1.0f, 1.0f, 1.0f));
    // A rectangle 0.2 wide counts as empty: no record is made, and the count stays at the 9 listed
    // above.
    m_graphics->drawSvgIcon(m_icon.get(), SRectF(5.0f, 5.0f, 5.2f, 30.0f), SColorF(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(kinds().size(), 9u);
}

// At DPI 1.5 the 16-unit icon maps to a 24 x 24 raster, and its rectangle, offset included, scales
// too: (0 + 2) * 1.5 = 3 and (16 + 2) * 1.5 = 27.
TEST_F(GraphicsDrawCallTest, IconsAreRequestedAtTheirPixelSize) {
    SSvgCache* cache = SSvgCache::Get();
    m_graphics->begin();
    m_graphics->setDpi(1.5f);
    m_graphics->setPositionOffset(SVec3(2.0f, 2.0f, 0.0f));
    icon(0.0f, 16.0f);
    const auto* icons = record<SGpuGraphics::DrawCall_SvgIconsRender>(0);
    ASSERT_NE(icons, nullptr);
    const auto& mapped = icons->m_entries[0].m_mapped;
    EXPECT_EQ(mapped->width, 24);
    EXPECT_EQ(mapped->height, 24);
    EXPECT_EQ(icons->m_entries[0].m_rect, SRectF(3.0f, 3.0f, 27.0f, 27.0f));
    // The record holds a reference until the frame is converted.
    EXPECT_EQ(cache->getMappedSvgData(m_icon.get(), 24, 24), mapped);
    // A weak pointer observes the reference count without adding to it.
    const std::weak_ptr<SMappedSvgData> watch = mapped;
    m_graphics->end();
    // end() released the record's reference, leaving only the cache's.
    EXPECT_EQ(watch.use_count(), 1); // the cache's own
    cache->onTickBegin();            // nothing requested a rebuild: the entry stays
    EXPECT_EQ(watch.use_count(), 1);
}

TEST_F(GraphicsDrawCallTest, IconCallsBecomeQuadsOfTheirPagesAtTheEnd) {
    m_graphics->setAntiAliasing(false);
    m_graphics->begin();
    fill();
    icon(0.0f, 32.0f);
    icon(32.0f, 32.0f);
    // Drawn beyond the cache's largest size the raster is stretched, keeping its top-left margin.
    m_graphics->drawSvgIcon(m_icon.get(), SRectF(0.0f, 0.0f, 500.0f, 500.0f), SColorF(1.0f, 0.0f, 0.0f, 0.5f));
    fill();
    // Record 0 is the first fill, so all three icons sit in record 1.
    const auto mapped = record<SGpuGraphics::DrawCall_SvgIconsRender>(1)->m_entries[0].m_mapped;
    const auto large = record<SGpuGraphics::DrawCall_SvgIconsRender>(1)->m_entries[2].m_mapped;
    // end() turns the icon record into quads of the icon pages; after it, the entries are packed.
    m_graphics->end();

    ASSERT_EQ(mapped->state, SMappedSvgData::Packed);
    ASSERT_EQ(large->state, SMappedSvgData::Packed);
    EXPECT_EQ(large->width, SSvgCache::MaxIconSize);
    // All three on page 0: one run, one draw of 18 indices. The icon call pushes its matrices; the mesh
    // call after it finds them unchanged.
    EXPECT_EQ(m_context->dump(), Lines({"Viewport", "Model", "View", "Projection", "Texture null", "Sampler",
                                        "DrawIndexed 2 0 6", "Model", "View", "Projection", "Texture",
                                        "DrawIndexed 2 0 18", "Texture null", "Sampler", "DrawIndexed 2 6 6"}));

    // Three icon quads of four vertices each. In the dump, the icons' 18 indices are 3 quads x 6,
    // and the second fill continues the first fill's mesh at index 6.
    SVertexBuffer* vertices = m_graphics->getSynthesizerMesh()->getVertexBuffer();
    ASSERT_EQ(vertices->size(), 12u);
    // The x and y position of one vertex of the synthesizer mesh.
    const auto corner = [&](unsigned vertex) {
        return std::vector<float>{vertices->data()[vertex].position.x, vertices->data()[vertex].position.y};
    };
    // At its own size the quad covers exactly the raster's pixels.
    const float left = mapped->cropX, top = mapped->cropY;
    // Quad 0 starts at the raster's crop offset and ends at that offset plus the raster's size;
    // quad 1 is the same quad moved 32 to the right.
    EXPECT_EQ(corner(0), (std::vector<float>{left, top}));
    EXPECT_EQ(corner(2), (std::vector<float>{left + mapped->rasterWidth, top + mapped->rasterHeight}));
    EXPECT_EQ(corner(4), (std::vector<float>{32.0f + left, top}));
    // The margin to the right of the raster, in raster pixels. The stretched 500 px quad ends that
    // many pixels before 500, so the margin is kept, not scaled.
    const float rightMargin = static_cast<float>(large->width - large->cropX - large->rasterWidth);
    EXPECT_EQ(corner(8), (std::vector<float>{static_cast<float>(large->cropX), static_cast<float>(large->cropY)}));
    EXPECT_EQ(corner(10)[0], 500.0f - rightMargin);
    // Texture coordinates are the page place over 1024; the colour is the tint.
    EXPECT_EQ(vertices->data()[0].texcoord.u, mapped->pageX / 1024.0f);
    EXPECT_EQ(vertices->data()[2].texcoord.v, (mapped->pageY + mapped->rasterHeight) / 1024.0f);
    // Vertex 8 is the first vertex of the third quad, whose colour is the tint with alpha 0.5.
    EXPECT_EQ(vertices->data()[8].color.a, 0.5f);
    SIndexBuffer* indices = m_graphics->getSynthesizerMesh()->getIndexBuffer();
    // The second quad's vertices 4 to 7, as two triangles (4, 5, 6) and (6, 7, 4).
    EXPECT_EQ(std::vector<unsigned>(indices->data() + 6, indices->data() + 12),
              (std::vector<unsigned>{4, 5, 6, 6, 7, 4}));

    // The next frame starts with an empty synthesizer mesh.
    m_graphics->begin();
    EXPECT_EQ(vertices->size(), 0u);
}

// The icon is drawn before screen space and the depth offset are set, yet its quad takes the
// values in force at end().
TEST_F(GraphicsDrawCallTest, ScreenSpaceAndDepthOfIconsAreThoseOfTheEnd) {
    m_graphics->setAntiAliasing(false);
    m_graphics->begin();
    icon(0.0f, 32.0f);
    m_graphics->setScreenSpace(true);
    m_graphics->setPositionOffset(SVec3(0.0f, 0.0f, 7.0f));
    m_graphics->end();
    SVertexBuffer* vertices = m_graphics->getSynthesizerMesh()->getVertexBuffer();
    ASSERT_EQ(vertices->size(), 4u);
    // The same 32 x 32 cache entry that the drawing requested, used to read the crop offset.
    const auto* mapped = SSvgCache::Get()->getMappedSvgData(m_icon.get(), 32, 32).get();
    // Under screen space, vertex 0's y is 32 - cropY, where the test before found cropY.
    EXPECT_EQ(vertices->data()[0].position.y, 32.0f - mapped->cropY);
    EXPECT_EQ(vertices->data()[0].position.z, 7.0f);
}

// The sheet: a few icons at five sizes on white, read back from the GPU.
TEST_F(GraphicsDrawCallTest, IconSheetPicture) {
    // Four test icons: a filled circle, a stroked star path, a rounded square with a horizontal
    // gradient, and a round-capped stroke.
    const std::vector<std::unique_ptr<SSvgImage>> icons = [] {
        std::vector<std::unique_ptr<SSvgImage>> list;
        list.push_back(Svg(R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24">)"
                           R"(<circle cx="12" cy="12" r="10" fill="#e02020"/></svg>)"));
        list.push_back(Svg(R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24">)"
                           R"(<path d="M12 2 L15 9 L22 9 L16.5 13.5 L18.5 21 L12 16.5 L5.5 21 L7.5 13.5 L2 9 L9 9 Z")"
                           R"( fill="#2050e0" stroke="#102060" stroke-width="1"/></svg>)"));
        list.push_back(
            Svg(R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><defs>)"
                R"(<linearGradient id="g" x1="0%" y1="0%" x2="100%" y2="0%">)"
                R"(<stop offset="0" stop-color="#ffcc00"/><stop offset="1" stop-color="#00a040"/>)"
                R"svg(</linearGradient></defs><rect x="2" y="2" width="20" height="20" rx="4" fill="url(#g)"/>)svg"
                R"(</svg>)"));
        list.push_back(Svg(R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24">)"
                           R"(<path d="M4 12 L10 18 L20 6" fill="none" stroke="#000000" stroke-width="3")"
                           R"( stroke-linecap="round" stroke-linejoin="round"/></svg>)"));
        return list;
    }();
    // Rows are size + 4 high from y = 4, so the five rows end at 4 + 20 + 28 + 36 + 52 + 68 = 208,
    // and the tinted copy at 214 lies below them. The widest row is 4 + 4 * 68 = 276, within 280.
    const float sizes[] = {16.0f, 24.0f, 32.0f, 48.0f, 64.0f};
    Owned<SRenderTarget> sheet(SRenderer::CreateRenderTarget(280, 270));
    ASSERT_NE(sheet, nullptr);
    // CreateGraphics returns the base type; this render target gets GPU graphics.
    Owned<SGpuGraphics> graphics(static_cast<SGpuGraphics*>(SRenderer::CreateGraphics(sheet.get())));
    ASSERT_NE(graphics, nullptr);
    graphics->begin();
    graphics->clear(SColorF(1.0f, 1.0f, 1.0f, 1.0f));
    float y = 4.0f;
    for (float size : sizes) {
        float x = 4.0f;
        for (const auto& image : icons) {
            graphics->drawSvgIcon(image.get(), SRectF(x, y, x + size, y + size), SColorF(1.0f, 1.0f, 1.0f, 1.0f));
            x += size + 4.0f;
        }
        y += size + 4.0f;
    }
    // A tinted copy of the circle: half-transparent white over the red.
    graphics->drawSvgIcon(icons[0].get(), SRectF(4.0f, 214.0f, 52.0f, 262.0f), SColorF(1.0f, 1.0f, 1.0f, 0.5f));
    graphics->end();
    // present() comes before the read-back, so the frame's draws have reached the target.
    graphics->present();
    const TestSupport::Picture picture = TestSupport::ReadBack(sheet.get());
    picture.writePng("GraphicsDrawCallTest_IconSheet");

    y = 4.0f;
    for (float size : sizes) {
        // Centre of the circle, the first icon of each row; for size 16 that is (12, 12). The
        // circle's fill #e02020 is 224, 32, 32.
        const auto cx = static_cast<unsigned>(4.0f + size / 2.0f), cy = static_cast<unsigned>(y + size / 2.0f);
        EXPECT_TRUE(TestSupport::Near(picture.at(cx, cy), Rgba{224, 32, 32, 255}, 3))
            << size << ": " << picture.at(cx, cy);
        // The circle's box corner stays white.
        EXPECT_TRUE(TestSupport::Near(picture.at(5, static_cast<unsigned>(y) + 1), Rgba{255, 255, 255, 255}, 3))
            << size;
        // The gradient runs from yellow on the left to green on the right.
        const float gx = 4.0f + 2.0f * (size + 4.0f);
        const Rgba leftEdge = picture.at(static_cast<unsigned>(gx + size * 0.15f), cy);
        const Rgba rightEdge = picture.at(static_cast<unsigned>(gx + size * 0.85f), cy);
        EXPECT_GT(leftEdge.r, rightEdge.r + 100) << size;
        y += size + 4.0f;
    }
    // Half of the tint's alpha: red over white at half strength.
    EXPECT_TRUE(TestSupport::Near(picture.at(28, 238), Rgba{240, 144, 144, 255}, 4)) << picture.at(28, 238);
}

} // namespace
