// The welcome panel's moving field: its projection, a seeded scene, the arrival and removal of lights, the
// grass falling behind the viewer, ticks without a window, and a picture drawn on the headless renderer.

#include "app/welcome/SFWBk.h"
#include "app/welcome/WelcomeRandom.h"

#include "orvapp/graphics/SGraphics.h"
#include "orvapp/renderer/SRenderTarget.h"
#include "orvapp/renderer/SRenderer.h"
#include "orvgui/style/EInvalidFlag.h"
#include "tests/app/ProgramFolder.h"
#include "tests/orvgui/GuiTestEnvironment.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {

using Qvk::SFWBk;
using Quad = SFWBk::Quad;

// The scene's frames and ticks within reach of the test.
class TestBk : public SFWBk {
public:
    // Forwards to the protected paint and tick handlers, so a test can drive one frame or one tick
    // itself without a window calling them.
    void paint(Orv::SGraphics* graphics) { onPaint(graphics); }
    void tick(float seconds) { onTick(seconds); }
};

class WelcomeBackgroundTest : public GuiTest::GuiEnvironment {
protected:
    // Only the seed is set on the default construct arguments, and the scene is constructed before
    // it is returned. Seed 7 is the scene that the seeded expectations below rely on, such as a
    // blade farther than z 1500.
    std::unique_ptr<TestBk> make(std::optional<uint32_t> seed = 7u) {
        SFWBk::ConstructArgs args = SFWBk::MakeConstructArgs();
        args.seed = seed;
        auto scene = std::make_unique<TestBk>();
        scene->construct(&args);
        return scene;
    }
    // Ticks of `seconds` each for `duration` seconds, with the pointer at the centre.
    static void Run(SFWBk& scene, float seconds, float duration) {
        // Because t grows by repeated float addition, the tick count can differ by one from
        // duration / seconds. At 1/60 s over 3 s that is about 180 ticks.
        for (float t = 0.0f; t < duration; t += seconds) {
            scene.advance(seconds, Orv::SVec2(0.0f));
        }
    }
    // Tells grass from lights in a built frame by each quad's texture.
    static int Count(const std::vector<Quad>& quads, Quad::Texture texture) {
        int count = 0;
        for (const Quad& quad : quads) {
            count += quad.texture == texture ? 1 : 0;
        }
        return count;
    }
};

// cot(35 degrees): the horizontal scale of a 70-degree field of view.
const double K = 1.0 / std::tan(35.0 * 3.14159265358979323846 / 180.0);

// The cases trace the projection by hand. The eye sits 400 above the ground, shifted by the
// parallax. A point's depth is w = z + camera. The horizontal offset is K * dx / w of the
// half-width, and the vertical offset is K times the aspect times dy / w of the half-height,
// growing downward.
TEST_F(WelcomeBackgroundTest, WorldPointsProjectOntoTheScreen) {
    struct Case {
        const char* what;
        Orv::SVec2 parallax;
        float camera;
        Orv::SVec2 size;
        Orv::SVec3 world;
        bool inFront;
        double x, y; // expected screen point
    };
    // Worked case: on 1000 x 500 the aspect is 2. The ground at depth 1500 lies 400 below the eye,
    // giving y = (1 + 2K * 400/1500) * 250. In the wider case, camera 1000 plus z 1000 gives w
    // 2000, and y 500 is 100 above the eye, so y falls below the centre.
    const Case cases[] = {
        {"the eye's height straight ahead is the centre", {0, 0}, 1500, {1000, 500}, {0, 400, 0}, true, 500, 250},
        // y: (1 + 2K * 400 / 1500) * 250
        {"the ground below it", {0, 0}, 1500, {1000, 500}, {0, 0, 0}, true, 500, (1 + 2 * K * 400 / 1500) * 250},
        {"to the right", {0, 0}, 1500, {1000, 500}, {300, 400, 0}, true, (1 + K * 300 / 1500) * 500, 250},
        {"the parallax moves the eye", {30, -20}, 1500, {1000, 500}, {30, 420, 500}, true, 500, 250},
        {"a wider screen and a nearer camera",
         {0, 0},
         1000,
         {1280, 720},
         {100, 500, 1000},
         true,
         (1 + K * 100 / 2000) * 640,
         (1 - K * (1280.0 / 720.0) * 100 / 2000) * 360},
        {"level with the eye is behind the viewer", {0, 0}, 1500, {1000, 500}, {0, 400, -1500}, false, 0, 0},
        {"behind the eye", {0, 0}, 1500, {1000, 500}, {0, 400, -1600}, false, 0, 0},
    };
    for (const Case& c : cases) {
        const SFWBk::Projection projection(c.parallax, c.camera, c.size);
        const SFWBk::Projection::Point point = projection.project(c.world);
        EXPECT_EQ(point.inFront(), c.inFront) << c.what;
        if (c.inFront) {
            EXPECT_NEAR(point.screen.x, c.x, 0.01) << c.what;
            EXPECT_NEAR(point.screen.y, c.y, 0.01) << c.what;
            // w is the depth from the eye. It is 0 at z = -camera, and that case is expected not
            // to count as in front.
            EXPECT_FLOAT_EQ(point.w, c.world.z + c.camera) << c.what;
        }
    }
}

TEST_F(WelcomeBackgroundTest, ASeededSceneStartsWithItsLightsAndGrassAndRepeats) {
    const std::unique_ptr<TestBk> scene = make(7u);
    EXPECT_FLOAT_EQ(scene->getCameraDistance(), 1500.0f);
    EXPECT_FLOAT_EQ(scene->getForwardSpeed(), 20.0f);
    ASSERT_EQ(scene->getLights().size(), 100);
    ASSERT_EQ(scene->getGrass().size(), 80);
    // Tints go above 1 for the glow. Each channel is a colour byte over 255 scaled by 2, and b and
    // a are 2 for both colours. So only r and g tell violet from blue.
    const Orv::SColorF blue(0.0f, 2.0f * 0x7a / 255.0f, 2.0f, 2.0f);
    const Orv::SColorF violet(2.0f * 0xe8 / 255.0f, 2.0f * 0x98 / 255.0f, 2.0f, 2.0f);
    int violets = 0;
    for (const SFWBk::Glowing& light : scene->getLights()) {
        EXPECT_GE(light.position.z, -1000.0f);
        EXPECT_LT(light.position.z, 1000.0f);
        EXPECT_GE(light.position.x, -1000.0f);
        EXPECT_LT(light.position.x, 1000.0f);
        EXPECT_GE(light.position.y, 0.0f);
        EXPECT_GE(light.rise, 0.0f);
        EXPECT_LT(light.rise, 3.0f);
        EXPECT_GE(light.size, 0.1f);
        EXPECT_LT(light.size, 2.1f);
        // A fresh scene has every light at age 0, which the fade-in of the picture test then
        // grows.
        EXPECT_EQ(light.age, 0.0f);
        const bool isViolet =
            std::fabs(light.colour.r - violet.r) < 1e-5f && std::fabs(light.colour.g - violet.g) < 1e-5f;
        const bool isBlue = std::fabs(light.colour.r - blue.r) < 1e-5f && std::fabs(light.colour.g - blue.g) < 1e-5f;
        EXPECT_TRUE(isViolet || isBlue);
        EXPECT_FLOAT_EQ(light.colour.b, 2.0f);
        EXPECT_FLOAT_EQ(light.colour.a, 2.0f);
        violets += isViolet ? 1 : 0;
    }
    // About one in ten; a seeded scene has a fixed number.
    EXPECT_GT(violets, 0);
    // With about one light in ten violet out of 100, a fixed seed lands well inside 1..29.
    EXPECT_LT(violets, 30);
    for (const SFWBk::Grass& blade : scene->getGrass()) {
        EXPECT_EQ(blade.position.y, 0.0f);
        EXPECT_GE(blade.position.z, -2000.0f);
        EXPECT_LT(blade.position.z, 3000.0f);
        EXPECT_GE(blade.alpha, 0.1f);
        EXPECT_LT(blade.alpha, 1.0f);
    }

    // Two scenes with seed 7 must match light for light and blade for blade. One differing
    // position against seed 8 is enough to make sameAsOther false.
    const std::unique_ptr<TestBk> again = make(7u);
    const std::unique_ptr<TestBk> other = make(8u);
    bool sameAsAgain = true;
    bool sameAsOther = true;
    // The counts 100 and 80 match the sizes asserted above, so the indexing stays in range for all
    // three scenes.
    for (int i = 0; i < 100; ++i) {
        const Orv::SVec3 p = scene->getLights()[i].position;
        sameAsAgain = sameAsAgain && p == again->getLights()[i].position &&
                      scene->getLights()[i].rise == again->getLights()[i].rise;
        sameAsOther = sameAsOther && p == other->getLights()[i].position;
    }
    for (int i = 0; i < 80; ++i) {
        sameAsAgain = sameAsAgain && scene->getGrass()[i].position == again->getGrass()[i].position &&
                      scene->getGrass()[i].mirrored == again->getGrass()[i].mirrored;
    }
    EXPECT_TRUE(sameAsAgain) << "the same seed makes the same scene";
    EXPECT_FALSE(sameAsOther);
}

TEST_F(WelcomeBackgroundTest, NewLightsComeEveryTenthOfASecondPlusAtMostAFrameAtAnySpeed) {
    // None of these frames divides 0.1 s evenly. For example, at 0.03 s a gap of 4 ticks is 0.12
    // s: more than 0.1, and at most 0.1 plus one frame.
    for (const float frame : {0.016f, 0.03f, 0.045f}) {
        std::vector<int> gaps[2];
        const float speeds[2] = {20.0f, 300.0f};
        for (int s = 0; s < 2; ++s) {
            const std::unique_ptr<TestBk> scene = make();
            scene->setForwardSpeed(speeds[s]);
            int last = 0;
            for (int tick = 1; tick <= 200; ++tick) {
                const int before = scene->getLights().size();
                scene->advance(frame, Orv::SVec2(0.0f));
                // At most one light may arrive per tick, whatever the frame length.
                ASSERT_LE(scene->getLights().size() - before, 1);
                if (scene->getLights().size() > before) {
                    // Gaps are counted from the tick of the previous arrival. The first one is
                    // counted from tick 0.
                    gaps[s].push_back(tick - last);
                    last = tick;
                }
            }
        }
        ASSERT_GT(gaps[0].size(), 10u) << frame;
        // Speeds 20 and 300 must give the same arrival ticks, so the timer is driven by time alone
        // and not by the distance travelled.
        EXPECT_EQ(gaps[0], gaps[1]) << "the forward speed changes nothing, at frames of " << frame << " s";
        // The first light waits one tick longer: the timer starts counting after the first tick.
        for (size_t i = 1; i < gaps[0].size(); ++i) {
            const float seconds = static_cast<float>(gaps[0][i]) * frame;
            EXPECT_GT(seconds, 0.1f) << frame;
            // The 1e-5 allows for float rounding in gap * frame.
            EXPECT_LE(seconds, 0.1f + frame + 1e-5f) << frame;
        }
    }
}

TEST_F(WelcomeBackgroundTest, AtSpeedTwentyTheGrassIsBehindTheViewerAfterAbout225Seconds) {
    const std::unique_ptr<TestBk> scene = make();
    float farthest = -1e9f;
    for (const SFWBk::Grass& blade : scene->getGrass()) {
        farthest = std::max(farthest, blade.position.z);
    }
    // The last blade passes when the camera distance reaches minus its z.
    const float passing = (1500.0f + farthest) / 20.0f;
    // The farthest blade lies below z 3000, so (1500 + 3000) / 20 = 225 s bounds the passing time.
    // Above 150 s means that this seed has a blade beyond z 1500.
    ASSERT_LT(passing, 225.0f);
    ASSERT_GT(passing, 150.0f) << "a seeded scene with a far blade";

    std::vector<Quad> quads;
    const float frame = 1.0f / 60.0f;
    float time = 0.0f;
    float lastGrass = 0.0f;
    int lightsAfter = 0;
    int grassAfter = 0;
    // At 1/60 s the loop runs about 13,560 ticks, ending just past 226 s.
    for (int tick = 1; time < 226.0f; ++tick) {
        scene->advance(frame, Orv::SVec2(0.0f));
        time += frame;
        // A frame every quarter second removes the lights as painting does.
        if (tick % 15 == 0) {
            scene->buildFrame(Orv::SVec2(1280.0f, 720.0f), quads);
            if (Count(quads, Quad::Texture::Grass) > 0) {
                lastGrass = time;
            }
            if (time > 225.0f) {
                grassAfter += Count(quads, Quad::Texture::Grass);
                lightsAfter += Count(quads, Quad::Texture::Light);
            }
        }
    }
    // Frames come every quarter second, so the last frame with grass falls within 0.25 s before
    // the computed passing time.
    EXPECT_NEAR(lastGrass, passing, 0.3f);
    EXPECT_EQ(grassAfter, 0);
    EXPECT_GT(lightsAfter, 0) << "after the grass only lights are drawn";
    // Passed blades stay in the list even though they are no longer drawn.
    EXPECT_EQ(scene->getGrass().size(), 80) << "passed grass is kept";
}

TEST_F(WelcomeBackgroundTest, LightsGoWhenBehindTheViewerOrFadedAtTheTopAndTheRestKeepTheirOrder) {
    const std::unique_ptr<TestBk> scene = make();
    // Grass is cleared so that every quad in the frame is a light, in list order.
    scene->getGrass().clear();
    Orv::SArray<SFWBk::Glowing>& lights = scene->getLights();
    lights.clear();
    const auto light = [](float x, float y, float z, float rise, float age) {
        SFWBk::Glowing glowing;
        glowing.position = Orv::SVec3(x, y, z);
        glowing.rise = rise;
        glowing.size = 1.0f;
        glowing.colour = Orv::SColorF(0.0f, 1.0f, 2.0f, 2.0f);
        glowing.age = age;
        return glowing;
    };
    // On a 1000 x 500 screen with the camera at 1500, y 950 at z 0 lies above the top edge.
    lights.append(light(-100.0f, 100.0f, 0.0f, 0.5f, 2.0f));   // A: in view
    lights.append(light(0.0f, 100.0f, -1510.0f, 1.0f, 2.0f));  // behind the viewer: not drawn, removed
    lights.append(light(100.0f, 950.0f, 0.0f, 1.0f, 2.0f));    // faded at the top: drawn clear, removed
    lights.append(light(200.0f, 950.0f, 0.0f, 0.0f, 0.5f));    // B: never climbs, so never fades at the top
    lights.append(light(300.0f, 100.0f, 500.0f, 2.0f, 0.25f)); // C: in view, still fading in

    std::vector<Quad> quads;
    scene->buildFrame(Orv::SVec2(1000.0f, 500.0f), quads);
    // Four quads: A, the faded light, B and C. The light behind the viewer produces none.
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_FLOAT_EQ(quads[1].tint.a, 0.0f) << "the faded light is drawn once more, clear";
    // The alphas match a fade-in equal to the age capped at 1. A at age 2 gives 1, B at age 0.5
    // gives 0.5, and C at age 0.25 gives at most 0.25.
    EXPECT_FLOAT_EQ(quads[2].tint.a, 0.5f) << "a light of rise 0 keeps its top fade at 1";
    // A rise of 0 must still leave a finite alpha.
    EXPECT_TRUE(std::isfinite(quads[2].tint.a));
    EXPECT_FLOAT_EQ(quads[0].tint.a, 1.0f);
    EXPECT_LT(quads[3].tint.a, 0.25f + 1e-6f);
    EXPECT_GT(quads[3].tint.a, 0.0f);
    // Removal drops the two spent lights and keeps A, B and C in their original order.
    ASSERT_EQ(lights.size(), 3);
    EXPECT_EQ(lights[0].position.x, -100.0f);
    EXPECT_EQ(lights[1].position.x, 200.0f);
    EXPECT_EQ(lights[2].position.x, 300.0f);

    // Each light is a square of its size times its scale, centred on its screen point.
    const SFWBk::Projection projection(Orv::SVec2(0.0f), 1500.0f, Orv::SVec2(1000.0f, 500.0f));
    const SFWBk::Projection::Point a = projection.project(lights[0].position);
    // The side of a size-1 light's square is expected to equal the screen length of 20 world units
    // across at its depth.
    const SFWBk::Projection::Point b = projection.project(lights[0].position + Orv::SVec3(20.0f, 0.0f, 0.0f));
    const float s = (b.screen - a.screen).length();
    EXPECT_NEAR(quads[0].size.x, s, 1e-3f);
    EXPECT_NEAR(quads[0].size.y, s, 1e-3f);
    // A quad's position is its top-left corner, so its centre is the position plus half the side.
    EXPECT_NEAR(quads[0].position.x + s / 2, a.screen.x, 1e-3f);
    EXPECT_NEAR(quads[0].position.y + s / 2, a.screen.y, 1e-3f);
    EXPECT_FLOAT_EQ(quads[0].tint.b, 2.0f);
}

TEST_F(WelcomeBackgroundTest, GrassIsCentredOnItsGroundPointMirroredOrNotAndCappedInScale) {
    const std::unique_ptr<TestBk> scene = make();
    scene->getLights().clear();
    Orv::SArray<SFWBk::Grass>& grass = scene->getGrass();
    grass.clear();
    SFWBk::Grass blade;
    blade.position = Orv::SVec3(100.0f, 0.0f, 1000.0f);
    blade.alpha = 0.6f;
    grass.append(blade);
    blade.mirrored = true;
    grass.append(blade);
    blade.mirrored = false;
    blade.position = Orv::SVec3(0.0f, 0.0f, -1499.9f); // just before the eye: the scale is capped at 50
    grass.append(blade);
    blade.position = Orv::SVec3(0.0f, 0.0f, -1600.0f); // passed
    grass.append(blade);

    std::vector<Quad> quads;
    scene->buildFrame(Orv::SVec2(1000.0f, 500.0f), quads);
    ASSERT_EQ(quads.size(), 3u);
    const SFWBk::Projection projection(Orv::SVec2(0.0f), 1500.0f, Orv::SVec2(1000.0f, 500.0f));
    const Orv::SVec2 a = projection.project(grass[0].position).screen;
    // s is the screen length of 3 world units at the blade's depth. The blade is expected to be
    // 400 s wide and 50 s tall, centred on its ground point.
    const float s = (projection.project(grass[0].position + Orv::SVec3(3.0f, 0.0f, 0.0f)).screen - a).length();
    EXPECT_NEAR(quads[0].size.x, 400.0f * s, 1e-2f);
    EXPECT_NEAR(quads[0].size.y, 50.0f * s, 1e-2f);
    EXPECT_NEAR(quads[0].position.x, a.x - 200.0f * s, 1e-2f);
    EXPECT_NEAR(quads[0].position.y, a.y - 25.0f * s, 1e-2f);
    EXPECT_EQ(quads[0].tint, Orv::SColorF(1.0f, 1.0f, 1.0f, 0.6f));
    // The mirrored blade has a negative width and starts at the right edge, so it covers the same
    // span flipped.
    EXPECT_NEAR(quads[1].size.x, -400.0f * s, 1e-2f) << "mirrored by a negative width";
    EXPECT_NEAR(quads[1].position.x, a.x + 200.0f * s, 1e-2f);
    // At z -1499.9 the depth w is 0.1, so the uncapped scale would be huge. With the cap at 50,
    // the height is 50 * 50.
    EXPECT_FLOAT_EQ(quads[2].size.y, 50.0f * 50.0f);
    // The blade at z -1600 is behind the eye and gives no quad, yet it stays in the list.
    EXPECT_EQ(grass.size(), 4) << "passed grass stays in the list";
}

TEST_F(WelcomeBackgroundTest, TheParallaxEasesTowardsThePointer) {
    struct Case {
        float current, target, seconds, expected;
    };
    // The cases fit a step of seconds / 2 of the remaining way, clamped to 0..1. For example, 0.1
    // s covers 0.05 of 10, which is 0.5, and 1 s from -4 covers half of 8, which lands on 0.
    const Case cases[] = {
        {0.0f, 10.0f, 0.1f, 0.5f},        // a twentieth of the way at a tenth of a second
        {0.0f, 10.0f, 4.0f, 10.0f},       // at most the whole way
        {0.0f, 10.0f, -1.0f, 0.0f},       // never backwards
        {5.0f, 5.00005f, 0.1f, 5.00005f}, // close enough: there
        {-4.0f, 4.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(SFWBk::EaseToward(c.current, c.target, c.seconds), c.expected)
            << c.current << " -> " << c.target << " in " << c.seconds;
    }
    const std::unique_ptr<TestBk> scene = make();
    // Half a second covers a quarter of the way to the pointer: 40 becomes 10 and -8 becomes -2.
    scene->advance(0.5f, Orv::SVec2(40.0f, -8.0f));
    EXPECT_FLOAT_EQ(scene->getParallax().x, 10.0f);
    EXPECT_FLOAT_EQ(scene->getParallax().y, -2.0f);
}

TEST_F(WelcomeBackgroundTest, WithoutARootWindowTicksChangeNothingAndAskForNoRepaint) {
    // A root that is not a window: it has a GUI context, so a repaint request would show in its dirty bits.
    GuiTest::TestWindow root;
    GuiTest::Construct(&root);
    std::unique_ptr<TestBk> scene = make();
    root.addWidget(scene.get());
    const Orv::SArray<SFWBk::Glowing> before = scene->getLights();
    // Dirty bits are cleared first, so any repaint request made by the ticks would show.
    root.context().clearDirty();
    for (int i = 0; i < 30; ++i) {
        scene->tick(0.1f);
    }
    EXPECT_EQ(root.context().getDirty(), Orv::EInvalidFlag::None);
    // Without a root window the camera has not moved, and no light has aged.
    EXPECT_FLOAT_EQ(scene->getCameraDistance(), 1500.0f);
    ASSERT_EQ(scene->getLights().size(), before.size());
    for (int i = 0; i < before.size(); ++i) {
        EXPECT_EQ(scene->getLights()[i].position, before[i].position);
        EXPECT_EQ(scene->getLights()[i].age, 0.0f);
    }
    // Detaches the scene from the root before its unique_ptr deletes it at the end of the test.
    scene->removeFromParent();
}

TEST_F(WelcomeBackgroundTest, WelcomeRandomNumbersRepeatWithTheirSeedAndStayInRange) {
    Qvk::WelcomeRandom one(42u);
    Qvk::WelcomeRandom two(42u);
    double sum = 0.0;
    double squares = 0.0;
    constexpr int Count = 20000;
    for (int i = 0; i < Count; ++i) {
        const double u = one.uniform();
        // Both generators are seeded with 42 and called in the same order, so every draw must
        // match.
        ASSERT_EQ(u, two.uniform());
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        const int k = one.thousandth();
        ASSERT_EQ(k, two.thousandth());
        ASSERT_GE(k, 0);
        ASSERT_LE(k, 999);
        const double n = one.normal();
        ASSERT_EQ(n, two.normal());
        sum += n;
        squares += n * n;
    }
    // Over 20,000 draws the normal values should have a mean near 0 and a mean square near 1.
    EXPECT_NEAR(sum / Count, 0.0, 0.05);
    EXPECT_NEAR(squares / Count, 1.0, 0.05);
}

// The renderer outlives the application's resource manager, which holds the textures.
class WelcomeBackgroundPicture : public WelcomeBackgroundTest {
protected:
    // The headless context is declared before the folder, so it is built first and torn down last.
    TestSupport::HeadlessGL gl;
    AppTest::ScopedProgramFolder folder; // the textures are read from "resources/"
};

// The seeded field after three seconds (the lights have faded in), drawn into a 640 x 360 target.
TEST_F(WelcomeBackgroundPicture, OfASeededScene) {
    // Without a headless GL context the test is skipped or failed, as the shared macro decides.
    if (!gl.ok()) {
        QVK_SKIP_OR_FAIL(gl.log());
    }
    Orv::SRenderTarget* target = Orv::SRenderer::CreateRenderTarget(640, 360);
    ASSERT_NE(target, nullptr);
    Orv::SGraphics* graphics = Orv::SRenderer::CreateGraphics(target);
    ASSERT_NE(graphics, nullptr);
    {
        const std::unique_ptr<TestBk> scene = make(3u);
        scene->setSize(Orv::SVec2(640.0f, 360.0f));
        // Three seconds at 1/60 s is enough for the lights to fade in.
        Run(*scene, 1.0f / 60.0f, 3.0f);
        graphics->begin();
        // The clear colour is the panel's colour, which the clearTop count below compares against.
        graphics->clear(Orv::SColorF("#141822"));
        scene->paint(graphics);
        graphics->end();
        graphics->present();
        EXPECT_TRUE(graphics->isAutoPixelAlignment()) << "snapping is on again after the field";
    }
    const TestSupport::Picture picture = TestSupport::ReadBack(target);
    picture.writePng("WelcomeBackgroundPicture_SeededScene");
    // The graphics object is destroyed before the target it draws into. The picture was already
    // read back.
    graphics->destroy();
    target->destroy();

    int glowing = 0;
    int grass = 0;
    int clearTop = 0;
    for (unsigned y = 0; y < picture.height; ++y) {
        for (unsigned x = 0; x < picture.width; ++x) {
            const TestSupport::Rgba p = picture.at(x, y);
            // Strong blue marks lights. Green well above red in the lower half marks grass.
            glowing += p.b > 180 ? 1 : 0;
            grass += y > picture.height / 2 && p.g > p.r + 40 && p.g > 60 ? 1 : 0;
            clearTop += y < 20 && TestSupport::Near(p, TestSupport::Rgba{0x14, 0x18, 0x22, 0xff}, 2) ? 1 : 0;
        }
    }
    EXPECT_GT(glowing, 50) << "lights";
    EXPECT_GT(grass, 200) << "grass on the lower half";
    // More than 90 percent of the top 20 rows must be the clear colour: 640 * 20 * 9 / 10 = 11,520
    // pixels.
    EXPECT_GT(clearTop, 640 * 20 * 9 / 10) << "the sky above is the panel's colour";
}

} // namespace
