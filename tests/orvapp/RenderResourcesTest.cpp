/*
 * Tests the renderer's CPU-side rules with no device. It covers the index and vertex buffer
 * arrays: append offsets, returned positions, growth by a multiple, and storage kept by clear. It
 * also checks the SVertexData layout and defaults, and which STextureRenderParams fields take part
 * in equality. Last, it checks that each SRenderer creator and SRenderContext::Create returns null
 * and logs its own line when the renderer is not initialised. Buffers are made with new and ended
 * with destroy.
 */
#include "orvapp/renderer/SIndexBuffer.h"
#include "orvapp/renderer/SRenderContext.h"
#include "orvapp/renderer/SRenderer.h"
#include "orvapp/renderer/STextureRenderParams.h"
#include "orvapp/renderer/SVertexBuffer.h"
#include "orvapp/renderer/SVertexData.h"
#include "orvcore/image/SBitmap.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using namespace Orv;

// CPU-side buffers without a device: the array rules need no GPU.
class CpuIndexBuffer : public SIndexBuffer {
public:
    CpuIndexBuffer() : SIndexBuffer(nullptr, 0) {}
    // update does nothing, so only the base class's array handling is exercised.
    void update() override {}
};

class CpuVertexBuffer : public SVertexBuffer {
public:
    CpuVertexBuffer() : SVertexBuffer(nullptr, 0) {}
    void update() override {}
};

TEST(RenderResourcesTest, IndexAppendAddsTheBaseAndReturnsTheLastPosition) {
    auto* buffer = new CpuIndexBuffer();
    // Each call returns the position of its last element; with no elements, 0 − 1 wraps to the
    // uint32 maximum.
    EXPECT_EQ(buffer->append(nullptr, 0, 0), std::numeric_limits<uint32_t>::max());
    unsigned indices[] = {0, 1, 2};
    // Base 10 is added to every index, so {0, 1, 2} is stored as 10, 11, 12, and 2 is the position
    // of the last one.
    EXPECT_EQ(buffer->append(indices, 3, 10), 2u);
    EXPECT_EQ(buffer->push(7), 3u);
    EXPECT_EQ(std::vector<uint32_t>(buffer->begin().ptr, buffer->end().ptr), (std::vector<uint32_t>{10, 11, 12, 7}));
    buffer->clear();
    EXPECT_EQ(buffer->size(), 0u);
    // capacity still covers the four earlier elements after clear.
    EXPECT_GE(buffer->capacity(), 4u); // clear keeps the storage
    EXPECT_TRUE(buffer->destroy());
}

TEST(RenderResourcesTest, BuffersGrowByTheirMultiple) {
    auto* defaults = new CpuVertexBuffer();
    std::vector<unsigned> capacities;
    // Capacity is recorded only when it changes. After the first steps it grows by about half each
    // time: 4 to 6, 6 to 9, 9 to 13.
    for (int i = 0; i < 9; ++i) {
        defaults->push(SVertexData());
        if (capacities.empty() || capacities.back() != defaults->capacity()) {
            capacities.push_back(defaults->capacity());
        }
    }
    EXPECT_EQ(capacities, (std::vector<unsigned>{1, 2, 3, 4, 6, 9, 13}));
    defaults->destroy();

    auto* doubling = new CpuIndexBuffer();
    for (unsigned i = 0; i < 4; ++i) {
        doubling->push(i);
    }
    doubling->clear();
    for (unsigned i = 0; i < 3; ++i) {
        doubling->push(i);
    }
    // clear kept capacity 4, so the three pushes needed no growth.
    EXPECT_EQ(doubling->capacity(), 4u);
    doubling->set_exp_multiple(2.0f);
    doubling->push(3);
    // After the multiple is set to 2, the fourth element leaves capacity 8, twice the old 4.
    EXPECT_EQ(doubling->capacity(), 8u);
    doubling->destroy();

    auto* exact = new CpuIndexBuffer();
    // With multiple 1 the storage grows one element at a time and equals the size after every
    // push.
    exact->set_exp_multiple(1.0f);
    for (unsigned i = 0; i < 10; ++i) {
        exact->push(i);
        EXPECT_EQ(exact->capacity(), exact->size());
    }
    exact->destroy();
}

TEST(RenderResourcesTest, VertexLayoutAndDefaults) {
    const SVertexData vertex;
    EXPECT_EQ(vertex.position.x, 0.0f);
    EXPECT_EQ(vertex.position.z, 0.0f);
    EXPECT_EQ(vertex.texcoord.u, 0.0f);
    EXPECT_EQ(vertex.texcoord.v, 0.0f);
    EXPECT_EQ(vertex.color.r, 1.0f);
    EXPECT_EQ(vertex.color.a, 1.0f);
    // Three position floats, two texture floats and four colour floats, 4 bytes each: 12 + 8 + 16
    // = 36, with no padding.
    EXPECT_EQ(sizeof(SVertexData), 36u);
}

TEST(RenderResourcesTest, TextureParamsEqualityLeavesOutOffsetAndBlurSwitch) {
    struct Case {
        const char* name;
        void (*change)(STextureRenderParams&);
        bool equal;
    };
    // Changing the uv offset or only the blur switch keeps the params equal; each other listed
    // field breaks equality. A NaN sigma differs from the default because NaN compares unequal to
    // every value.
    const Case cases[] = {
        {"uv offset", [](STextureRenderParams& p) { p.m_uv_offset = SVec2(3.0f, 4.0f); }, true},
        {"blur switch", [](STextureRenderParams& p) { p.m_post_processing.m_blur_enable = true; }, true},
        {"clamp alpha", [](STextureRenderParams& p) { p.m_sampler.m_clamp_color.a = 0.5f; }, false},
        {"x address", [](STextureRenderParams& p) { p.m_sampler.m_x_address_mode = 2; }, false},
        {"filter", [](STextureRenderParams& p) { p.m_sampler.m_filter = 0; }, false},
        {"blur radius", [](STextureRenderParams& p) { p.m_post_processing.m_blur_radius = 2; }, false},
        {"blur direction", [](STextureRenderParams& p) { p.m_post_processing.m_blur_dir = 1; }, false},
        {"NaN sigma", [](STextureRenderParams& p) { p.m_post_processing.m_blur_sigma = std::nanf(""); }, false},
    };
    for (const Case& c : cases) {
        STextureRenderParams changed;
        c.change(changed);
        const STextureRenderParams defaults;
        EXPECT_EQ(changed == defaults, c.equal) << c.name;
        // != must always be the exact negation of ==.
        EXPECT_EQ(changed != defaults, !c.equal) << c.name;
    }
    const STextureRenderParams defaults;
    EXPECT_EQ(defaults.m_sampler.m_x_address_mode, STextureRenderParams::Sampler::Clamp);
    EXPECT_EQ(defaults.m_sampler.m_filter, STextureRenderParams::Sampler::Linear);
    EXPECT_EQ(defaults.m_sampler.m_clamp_color.a, 1.0f);
}

TEST(RenderResourcesTest, EveryCreateFailsWithItsLineBeforeInit) {
    // The creators can only be checked in a process where the renderer has never been initialised.
    ASSERT_FALSE(SRenderer::IsInit());
    const SBitmap bitmap;
    struct Case {
        const char* line;
        // Captureless lambdas convert to this function pointer; only the SBitmap overload of
        // CreateTexture uses the argument.
        bool (*create)(const SBitmap&);
    };
    const Case cases[] = {
        {"SRenderer::CreateTexture() failed! RAL is not initialized! ",
         [](const SBitmap&) { return SRenderer::CreateTexture(4, 4, nullptr, STextureDesc{}) == nullptr; }},
        {"SRenderer::CreateTexture() failed! RAL is not initialized! ",
         [](const SBitmap& b) { return SRenderer::CreateTexture(b) == nullptr; }},
        {"SRenderer::CreateRenderTarget() failed! RAL is not initialized! ",
         [](const SBitmap&) { return SRenderer::CreateRenderTarget(4, 4) == nullptr; }},
        {"SRenderer::CreateVertexBuffer() failed! RAL is not initialized! ",
         [](const SBitmap&) { return SRenderer::CreateVertexBuffer(nullptr, 0) == nullptr; }},
        {"SRenderer::CreateIndexBuffer() failed! RAL is not initialized! ",
         [](const SBitmap&) { return SRenderer::CreateIndexBuffer(nullptr, 0) == nullptr; }},
        {"SRenderContext::Create() failed! RAL is not initialized! ",
         [](const SBitmap&) { return SRenderContext::Create(static_cast<SRenderTarget*>(nullptr)) == nullptr; }},
    };
    for (const Case& c : cases) {
        bool isNull = false;
        const std::string log = TestSupport::CapturedLog([&] { isNull = c.create(bitmap); });
        EXPECT_TRUE(isNull) << c.line;
        // Each creator must log its own line after the Error: prefix.
        EXPECT_NE(log.find(std::string("Error: ") + c.line), std::string::npos) << log;
    }
}

} // namespace
