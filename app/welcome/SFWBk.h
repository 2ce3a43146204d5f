#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/math/SColorF.h"
#include "orvcore/math/SMatrix4x4.h"
#include "orvcore/math/SVec2.h"
#include "orvcore/math/SVec3.h"
#include "orvgui/widget/SBox.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Orv {
class SImage;
}

namespace Qvk {

class WelcomeRandom;

// The welcome panel's moving backdrop: a field seen in perspective, with grass blades on the ground and soft
// lights rising from near it, drawn as tinted textured quads. The viewer drifts forward through the field,
// new lights keep appearing ahead, and the scene shifts a little with the mouse pointer. It moves only while
// it belongs to a window. Made by the class factory as "SFWBk". GUI thread only.
//
// World coordinates: x to the right, y up (0 is the ground), z away from the viewer. Screen coordinates are
// the widget's own layout units.
class SFWBk : public Orv::SBox {
    ORV_REFLECT_BODY(SFWBk);

public:
    class ConstructArgs;

    // One light.
    struct Glowing {
        Orv::SVec3 position;
        float rise = 0.0f;   // 0 to 3: how fast it climbs
        float size = 0.0f;   // 0.1 to 2.1: its size as a multiple of its projected scale
        Orv::SColorF colour; // components doubled: the tint brightens the texture
        float age = 0.0f;    // seconds since it appeared
    };
    // One grass blade, on the ground (y 0).
    struct Grass {
        Orv::SVec3 position;
        float alpha = 1.0f; // 0.1 to 1
        bool mirrored = false;
    };
    // One textured quad of a frame, in the widget's layout units; a negative width mirrors it.
    struct Quad {
        enum class Texture : uint8_t { Grass, Light };
        Texture texture = Texture::Light;
        Orv::SVec3 position;
        Orv::SVec2 size;
        Orv::SColorF tint;
    };
    // World to screen for one frame: the view moved by the parallax and the camera distance, then the
    // left-handed perspective of 70 degrees (aspect height / width).
    class Projection {
    public:
        struct Point {
            Orv::SVec2 screen; // layout units of the widget; meaningless unless in front
            float w = 0.0f;    // the clip w: the point's depth before the viewer
            bool inFront() const { return w > 0.0f; }
        };
        Projection(Orv::SVec2 parallax, float cameraDistance, Orv::SVec2 size);
        Point project(const Orv::SVec3& world) const;

    private:
        Orv::SMatrix4x4 m_matrix; // view, then projection, for row vectors
        Orv::SVec2 m_size;
    };

    static constexpr int InitialLights = 100;
    static constexpr int InitialGrass = 80;
    static constexpr float InitialCameraDistance = 1500.0f;
    static constexpr float SpawnInterval = 0.1f; // seconds; a light comes on the tick after it has passed
    static constexpr const char* GrassTexture = "resources/texture_grass.png";
    static constexpr const char* LightTexture = "resources/texture_light.png";

    SFWBk();
    ~SFWBk() override;
    static ConstructArgs MakeConstructArgs();

    // World units per second by which the viewer advances (20 at first).
    float getForwardSpeed() const { return m_forward_speed; }
    void setForwardSpeed(float speed) { m_forward_speed = speed; }
    float getCameraDistance() const { return m_camera_distance; }
    Orv::SVec2 getParallax() const { return m_parallax; }
    // The scene as it stands; tests place lights of their own.
    Orv::SArray<Glowing>& getLights() { return m_lights; }
    Orv::SArray<Grass>& getGrass() { return m_grass; }

    // One step of the scene by `seconds`: the parallax eases towards `mouseTarget`, the lights climb and age,
    // a new light comes when the spawn interval has passed, and the viewer advances. The tick calls it with
    // the pointer's offset from the root window's centre divided by 15.
    void advance(float seconds, Orv::SVec2 mouseTarget);
    // The frame's quads for a widget of `size` (layout units): the grass in front of the viewer, then the
    // lights. As the frame is drawn, lights behind the viewer and lights faded out near the top are removed,
    // keeping the order of the rest. `quads` is reused: cleared, then filled.
    void buildFrame(Orv::SVec2 size, std::vector<Quad>& quads);

    // One axis of the parallax easing: a step towards `target` by clamp(seconds * 0.5, 0, 1) of the distance,
    // or the target itself once the squared distance is below 1e-8.
    static float EaseToward(float current, float target, float seconds);

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    // The box's construction, then the initial scene and the camera distance.
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    // The frame's quads through the graphics, without pixel snapping.
    void onPaint(Orv::SGraphics* graphics) override;
    // Moves the scene and asks for a repaint; nothing without a root window.
    void onTick(float seconds) override;

private:
    Glowing makeLight(float z, float y, float x);
    Orv::SColorF lightColour();
    void spawnLight();

    std::unique_ptr<WelcomeRandom> m_random;
    float m_forward_speed = 20.0f;
    Orv::SArray<Glowing> m_lights;
    Orv::SArray<Grass> m_grass;
    float m_camera_distance = 0.0f;
    float m_spawn_timer = 0.0f;
    Orv::SVec2 m_parallax;
    std::vector<Quad> m_frame;            // reused by every paint
    Orv::SImage* m_grass_image = nullptr; // owned by the resource manager
    Orv::SImage* m_light_image = nullptr;
    bool m_images_loaded = false;
};

class SFWBk::ConstructArgs : public Orv::SBox::ConstructArgs {
public:
    // Unset: the scene's numbers are seeded from the system. Tests set a seed to get the same scene again.
    std::optional<uint32_t> seed;
};

} // namespace Qvk
