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

std::unique_ptr<SSvgImage> Svg(const std::string& text) {
    return std::make_unique<SSvgImage>(text.data(), static_cast<unsigned>(text.size()));
}

// A 32 x 32 document whose square leaves a margin of 8 on every side.
const char* const kInsetSquare = R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32">)"
                                 R"(<rect x="8" y="8" width="16" height="16" fill="#00ff00"/></svg>)";

class GraphicsDrawCallTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_gl.ok()) << m_gl.log();
        ASSERT_NE(SSvgCache::Get(), nullptr);
        m_target.reset(SRenderer::CreateRenderTarget(64, 32));
        ASSERT_NE(m_target, nullptr);
        m_graphics.reset(SGpuGraphics::Create(m_target.get()));
        ASSERT_NE(m_graphics, nullptr);
        m_context = new RecordingContext(m_target.get());
        m_graphics->setRenderContext(m_context);
        m_icon = Svg(kInsetSquare);
    }
    void TearDown() override {
        m_graphics.reset();
        m_target.reset();
    }

    std::vector<int32_t> kinds() const {
        std::vector<int32_t> result;
        for (SGpuGraphics::DrawCall* call : m_graphics->getDrawCalls()) {
            result.push_back(call->m_kind);
        }
        return result;
    }
    template <typename Record> Record* record(size_t at) const {
        size_t i = 0;
        for (SGpuGraphics::DrawCall* call : m_graphics->getDrawCalls()) {
            if (i++ == at) {
                return dynamic_cast<Record*>(call);
            }
        }
        return nullptr;
    }
    void fill() { m_graphics->fillRect(m_red, SRectF(0.0f, 0.0f, 4.0f, 4.0f)); }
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

constexpr int32_t M = SGpuGraphics::MeshRender;
constexpr int32_t Clear = SGpuGraphics::ClearCommand;
constexpr int32_t Target = SGpuGraphics::SetRenderTarget;
constexpr int32_t Scissor = SGpuGraphics::SetScissor;
constexpr int32_t Icons = SGpuGraphics::SvgIconsRender;
constexpr int32_t Mask = SGpuGraphics::SetMaskTexture;
constexpr int32_t Effect = SGpuGraphics::SetEffect;

// Each case draws a shape, runs the setters, draws a shape again and lists the records.
TEST_F(GraphicsDrawCallTest, StateSettersRecordOnlyRealChangesExceptTheEffect) {
    uint32_t white = 0xffffffffu;
    Owned<STexture> maskA(SRenderer::CreateTexture(1, 1, &white, STextureDesc()));
    Owned<STexture> maskB(SRenderer::CreateTexture(1, 1, &white, STextureDesc()));
    Owned<SRenderTarget> other(SRenderer::CreateRenderTarget(8, 8));
    struct Case {
        const char* name;
        std::function<void()> setters;
        std::vector<int32_t> expected;
    };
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
             m_graphics->setEffect(SEffect());
             fill();
             m_graphics->setEffect(SEffect());
         },
         {M, Effect, M, Effect, M}},
        {"mask unchanged", [&] { m_graphics->setMaskTexture(nullptr); }, {M}},
        {"mask to another and back",
         [&] {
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
             m_graphics->setRenderTarget(nullptr);
             m_graphics->setRenderTarget(nullptr);
             m_graphics->setRenderTarget(other.get());
         },
         {M, Target, Target, M}},
        {"clear", [&] { m_graphics->clear(SColorF(0.0f, 0.0f, 0.0f, 0.0f)); }, {M, Clear, M}},
    };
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

TEST_F(GraphicsDrawCallTest, IconsShareACallWhileMatricesAndScissorStay) {
    m_graphics->begin();
    icon(0.0f);
    icon(16.0f);
    ASSERT_EQ(kinds(), (std::vector<int32_t>{Icons}));
    EXPECT_EQ(record<SGpuGraphics::DrawCall_SvgIconsRender>(0)->m_entries.size(), 2);

    m_graphics->setScissor(SRect(0, 0, 10, 10));
    icon(32.0f);
    m_graphics->setScissor(SRect(0, 0, 10, 10)); // unchanged: the icon call stays open
    icon(48.0f);
    EXPECT_EQ(kinds(), (std::vector<int32_t>{Icons, Scissor, Icons}));
    EXPECT_EQ(record<SGpuGraphics::DrawCall_SvgIconsRender>(2)->m_entries.size(), 2);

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
    m_graphics->drawSvgIcon(m_icon.get(), SRectF(5.0f, 5.0f, 5.2f, 30.0f), SColorF(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(kinds().size(), 9u);
}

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
    const std::weak_ptr<SMappedSvgData> watch = mapped;
    m_graphics->end();
    EXPECT_EQ(watch.use_count(), 1); // the cache's own
    cache->onTickBegin();            // nothing requested a rebuild: the entry stays
    EXPECT_EQ(watch.use_count(), 1);
}

} // namespace
