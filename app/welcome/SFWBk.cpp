/*
 * Keeps a small perspective scene of grass blades and rising lights, and turns it into tinted
 * textured quads in screen space on every paint. onConstruct seeds the random source and fills the
 * scene. onTick passes the pointer offset to advance, which eases the parallax, lifts and ages the
 * lights, adds new ones and moves the viewer forward. onPaint loads both textures once, then calls
 * buildFrame, which projects every object through a Projection built from the current parallax and
 * camera distance, drops the lights that are done, and hands back the quads to draw. advance and
 * buildFrame share the scene state, and every light needs m_random, so onConstruct must run before
 * either.
 */
#include "app/welcome/SFWBk.h"

#include "app/services/AppResourceManager.h"
#include "app/welcome/WelcomeRandom.h"
#include "orvapp/application/SApplication.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvapp/image/SImage.h"
#include "orvapp/resource/SResourceManager.h"
#include "orvcore/math/SVec4.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/SAbstractWindow.h"
#include "orvgui/style/EInvalidFlag.h"

#include <algorithm>
#include <cmath>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(SFWBk, Orv::SBox);
ORV_REFLECT_FIELDS(SFWBk) {}

namespace {

// How far the two points of a quad's scale measurement lie apart along x (world units).
constexpr float GrassProbe = 3.0f;
// A light's probe is 20 units long, so its screen scale is the projected length of 20 world units,
// times its own size.
constexpr float LightProbe = 20.0f;
// Caps the projected probe length. At the cap a grass quad is 400 * 50 = 20000 by 50 * 50 = 2500
// units, and a light of size 2.1 is 105 units square.
constexpr float MaxScale = 50.0f;
// The grass texture's shape: 400 by 50 units per unit of scale.
constexpr float GrassWidth = 400.0f;
constexpr float GrassHeight = 50.0f;

float Clamp01(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

// Used as the scale measure: how many layout units a probe of fixed world length spans on screen.
float Distance(Orv::SVec2 a, Orv::SVec2 b) {
    return (b - a).length();
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Projection

SFWBk::Projection::Projection(Orv::SVec2 parallax, float cameraDistance, Orv::SVec2 size) : m_size(size) {
    // A world point moves by -parallax.x in x, by parallax.y - 400 in y and by the camera distance
    // in z. With parallax 0 and distance 1500, ground point (0, 0, 0) ends up 400 below and 1500
    // ahead of the viewer.
    const Orv::SMatrix4x4 view =
        Orv::SMatrix4x4::Translation3D(Orv::SVec3(-parallax.x, parallax.y - 400.0f, cameraDistance));
    // The aspect is height over width. A zero width falls back to 1 instead of dividing by zero.
    const float aspect = size.x > 0.0f ? size.y / size.x : 1.0f;
    const Orv::SMatrix4x4 projection = Orv::SMatrix4x4::PerspectiveFovLH(70.0f, aspect, 0.01f, 999999.0f);
    // The builders make matrices for column vectors; points go through as rows.
    m_matrix = Orv::SMatrix4x4::Transpose(projection * view);
}

SFWBk::Projection::Point SFWBk::Projection::project(const Orv::SVec3& world) const {
    // A row vector times the transposed matrix gives the same clip point as the matrix times a
    // column vector.
    const Orv::SVec4 clip = Orv::SVec4(world.x, world.y, world.z, 1.0f) * m_matrix;
    Point point;
    point.w = clip.w;
    // At or behind the viewer, screen keeps its default value, so callers must test inFront before
    // using it.
    if (clip.w > 0.0f) {
        point.screen =
            Orv::SVec2((clip.x / clip.w + 1.0f) * m_size.x * 0.5f, (1.0f - clip.y / clip.w) * m_size.y * 0.5f);
    }
    return point;
}

// ---------------------------------------------------------------------------------------------------------
// Construction

SFWBk::SFWBk() {
    m_lights.setGrowth(150);
    m_grass.setGrowth(150);
}

SFWBk::~SFWBk() = default;

SFWBk::ConstructArgs SFWBk::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* SFWBk::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void SFWBk::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SBox::onConstruct(args);
    // Null args, or args that are not this class's own, give an unseeded generator.
    const auto* own = dynamic_cast<const ConstructArgs*>(args);
    m_random = own != nullptr && own->seed.has_value() ? std::make_unique<WelcomeRandom>(*own->seed)
                                                       : std::make_unique<WelcomeRandom>();
    // The order of draws (colour, then z, y, x) fixes the scene for a given seed. Reordering them
    // changes every seeded scene.
    for (int i = 0; i < InitialLights; ++i) {
        // Heights follow an exponential distribution of mean 100.
        const Orv::SColorF colour = lightColour();
        const float z = static_cast<float>(m_random->uniform() * 2000.0 - 1000.0);
        // Inverse-transform sampling: -ln(1 - u) / 0.01. For example, u = 0.5 gives about 69.3.
        const float y = static_cast<float>(std::fabs(std::log(1.0 - m_random->uniform()) / -0.01));
        const float x = static_cast<float>(m_random->uniform() * 2000.0 - 1000.0);
        Glowing light = makeLight(z, y, x);
        light.colour = colour;
        m_lights.append(light);
    }
    for (int i = 0; i < InitialGrass; ++i) {
        Grass blade;
        // Grass spans z from -2000 to 3000, and x is normal() scaled by 1000.
        const float z = static_cast<float>(m_random->uniform() * 5000.0 - 2000.0);
        const float x = static_cast<float>(m_random->normal() * 1000.0);
        blade.position = Orv::SVec3(x, 0.0f, z);
        blade.alpha = static_cast<float>(m_random->uniform() * 0.9 + 0.1);
        blade.mirrored = m_random->uniform() > 0.5;
        m_grass.append(blade);
    }
    // Set after the scene is built. With 1500, the grass from z = -1500 onward starts in front of
    // the viewer.
    m_camera_distance = InitialCameraDistance;
}

Orv::SColorF SFWBk::lightColour() {
    // About one light in ten is violet, the rest blue; doubled, so that the tint brightens the glow.
    const Orv::SColorF base = m_random->uniform() > 0.9 ? Orv::SColorF("#e898ff") : Orv::SColorF("#007aff");
    // Alpha is doubled as well as the colour channels.
    return Orv::SColorF(base.r * 2.0f, base.g * 2.0f, base.b * 2.0f, base.a * 2.0f);
}

SFWBk::Glowing SFWBk::makeLight(float z, float y, float x) {
    Glowing light;
    light.position = Orv::SVec3(x, y, z);
    light.rise = static_cast<float>(m_random->thousandth()) / 1000.0f * 3.0f;
    light.size = static_cast<float>(m_random->thousandth()) / 1000.0f * 2.0f + 0.1f;
    light.age = 0.0f;
    return light;
}

void SFWBk::spawnLight() {
    // 2000 to 4000 units ahead of the viewer, close to the ground (heights of mean 10), spread wider than the
    // first lights.
    const Orv::SColorF colour = lightColour();
    // Subtracting the camera distance makes the offset relative to the viewer's current place. For
    // example, at distance 1500 with u = 0.5, z = 0 - 1500 + 3000 = 1500, which lies 3000 ahead.
    const float z = static_cast<float>(m_random->uniform() * 2000.0 - 1000.0) - m_camera_distance + 3000.0f;
    const float y = static_cast<float>(std::fabs(std::log(1.0 - m_random->uniform()) / -0.1));
    const float x = static_cast<float>(m_random->uniform() * 4000.0 - 2000.0);
    Glowing light = makeLight(z, y, x);
    light.colour = colour;
    m_lights.append(light);
}

// ---------------------------------------------------------------------------------------------------------
// Motion

float SFWBk::EaseToward(float current, float target, float seconds) {
    const float difference = target - current;
    // Snaps once the two values are within 1e-4 of each other, so the easing ends instead of
    // taking endless tiny steps.
    if (difference * difference < 1e-8f) {
        return target;
    }
    // At 60 ticks per second, each step covers 1/120 of what remains. A step of 2 s or more jumps
    // straight to the target.
    return current + Clamp01(seconds * 0.5f) * difference;
}

void SFWBk::advance(float seconds, Orv::SVec2 mouseTarget) {
    m_parallax =
        Orv::SVec2(EaseToward(m_parallax.x, mouseTarget.x, seconds), EaseToward(m_parallax.y, mouseTarget.y, seconds));
    for (Glowing& light : m_lights) {
        // Lights climb faster the higher they are, within a factor of four.
        const float height = std::fabs(light.position.y) / 100.0f;
        // The height factor is clamped to 0.5..2. For example, a light at y 300 with rise 2 over
        // 1/60 s climbs 2 * (1/60) * 5 * 2 ≈ 0.33 units.
        light.position.y += light.rise * seconds * 5.0f * std::clamp(height, 0.5f, 2.0f);
        light.age += seconds;
    }
    // The timer is tested before it grows, so at most one light comes per tick, however long the
    // tick is.
    if (m_spawn_timer > SpawnInterval) {
        spawnLight();
        m_spawn_timer = 0.0f;
    }
    m_spawn_timer += seconds;
    // The view depth of a point is z plus this distance, so as it shrinks, objects come closer and
    // finally pass behind the viewer.
    m_camera_distance -= m_forward_speed * seconds;
}

void SFWBk::onTick(float seconds) {
    Orv::SBox::onTick(seconds);
    Orv::SAbstractWindow* root = getRootWindow();
    if (root == nullptr) {
        return;
    }
    const Orv::SApplication* application = Orv::SApplication::Get();
    // Without an application, the pointer counts as (0, 0).
    const Orv::SVec2 mouse = application != nullptr ? application->getMousePosition().toVec2() : Orv::SVec2(0.0f);
    const Orv::SVec2 centre = root->getPosition() + root->getGeometry().getSize() * 0.5f;
    // For example, a pointer 300 units right of the root window's centre gives a target x of 20.
    advance(seconds, (mouse - centre) / Orv::SVec2(15.0f));
    // Repaints on every tick, since the scene moves continuously.
    invalidate(Orv::EInvalidFlag::Paint);
}

// ---------------------------------------------------------------------------------------------------------
// Painting

void SFWBk::buildFrame(Orv::SVec2 size, std::vector<Quad>& quads) {
    quads.clear();
    const Projection projection(m_parallax, m_camera_distance, size);

    for (const Grass& blade : m_grass) {
        const Projection::Point a = projection.project(blade.position);
        const Projection::Point b = projection.project(blade.position + Orv::SVec3(GrassProbe, 0.0f, 0.0f));
        if (!b.inFront()) {
            continue; // passed: kept, but never drawn again
        }
        // s is how many layout units the 3-unit probe spans at the blade's place.
        const float s = std::min(Distance(a.screen, b.screen), MaxScale);
        Quad quad;
        quad.texture = Quad::Texture::Grass;
        quad.size = Orv::SVec2(GrassWidth * s, GrassHeight * s);
        // Centres the quad on the blade's projected point.
        quad.position = Orv::SVec3(a.screen.x - quad.size.x * 0.5f, a.screen.y - quad.size.y * 0.5f, 0.0f);
        if (blade.mirrored) {
            // When mirrored, the position moves to the right edge and the width is negated, so the
            // texture is drawn from right to left over the same area.
            quad.position.x = a.screen.x + quad.size.x * 0.5f;
            quad.size.x = -quad.size.x;
        }
        quad.tint = Orv::SColorF(1.0f, 1.0f, 1.0f, blade.alpha);
        quads.push_back(quad);
    }

    // Removal keeps the order of the remaining lights: they are moved down over the removed ones.
    Glowing* kept = m_lights.begin();
    // kept is the write position; a light that reaches it unchanged is not copied.
    for (Glowing* light = m_lights.begin(); light != m_lights.end(); ++light) {
        const Projection::Point a = projection.project(light->position);
        const Projection::Point b = projection.project(light->position + Orv::SVec3(LightProbe, 0.0f, 0.0f));
        // A light whose probe is behind the viewer is neither drawn nor kept, so the erase below
        // removes it.
        if (!b.inFront()) {
            continue;
        }
        const float s = light->size * std::min(Distance(a.screen, b.screen), MaxScale);
        // Fades out as it nears the top edge; a light that does not climb never fades this way.
        const float top = light->rise > 0.0f ? Clamp01(a.screen.y / (light->rise * 500.0f)) : 1.0f;
        // Fades in over the light's first second.
        const float fadeIn = Clamp01(light->age);
        Quad quad;
        quad.texture = Quad::Texture::Light;
        quad.size = Orv::SVec2(s, s);
        quad.position = Orv::SVec3(a.screen.x - s * 0.5f, a.screen.y - s * 0.5f, 0.0f);
        quad.tint = Orv::SColorF(light->colour.r, light->colour.g, light->colour.b, top * fadeIn);
        quads.push_back(quad);
        // A light faded below 0.01 is still drawn this frame, then left out of the kept ones.
        if (top < 0.01f) {
            continue;
        }
        if (kept != light) {
            *kept = *light;
        }
        ++kept;
    }
    m_lights.erase(kept, m_lights.end());
}

void SFWBk::onPaint(Orv::SGraphics* graphics) {
    Orv::SBox::onPaint(graphics);
    // A failed load is not retried, since the flag is set either way.
    if (!m_images_loaded) {
        m_grass_image = LoadResourceImage(GrassTexture);
        m_light_image = LoadResourceImage(LightTexture);
        m_images_loaded = true;
    }
    buildFrame(getGeometry().getSize(), m_frame);
    // A texture that could not be loaded makes its quads be skipped in the loop below.
    Orv::STexture* grass = m_grass_image != nullptr ? m_grass_image->getTexture() : nullptr;
    Orv::STexture* light = m_light_image != nullptr ? m_light_image->getTexture() : nullptr;
    const Orv::SRectF whole(-1.0f, -1.0f, -1.0f, -1.0f);
    const Orv::STextureRenderParams params;
    // Quads of fractions of a pixel move smoothly only without snapping.
    graphics->setAutoPixelAlignment(false);
    for (const Quad& quad : m_frame) {
        Orv::STexture* texture = quad.texture == Quad::Texture::Grass ? grass : light;
        if (texture != nullptr) {
            graphics->drawTexture(texture, quad.position, quad.size, quad.tint, whole, params);
        }
    }
    // Turns snapping back on so that later drawing aligns again.
    graphics->setAutoPixelAlignment(true);
}

} // namespace Qvk
