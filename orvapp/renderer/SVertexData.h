/*
 * One GPU vertex made of three plain float groups placed back to back, with static checks that pin
 * the size and offsets the vertex attribute layout relies on.
 */
#pragma once

#include "orvcore/math/SColorF.h"
#include "orvcore/math/SVec2.h"
#include "orvcore/math/SVec3.h"

#include <cstddef>

namespace Orv {

// One vertex as the GPU reads it: 36 bytes, position at byte 0, texture coordinate at 12, colour at 20.
struct SVertexData {
    struct Position {
        float x, y, z;
    };
    struct Texcoord {
        float u, v;
    };
    struct Color {
        float r, g, b, a;
    };

    Position position;
    Texcoord texcoord;
    Color color;

    // The defaults are the origin, texture coordinate (0, 0) and opaque white, so a vertex given
    // only a position draws its texture untinted.
    SVertexData(const SVec3& position_ = SVec3(0.0f, 0.0f, 0.0f), SVec2 texcoord_ = SVec2(0.0f, 0.0f),
                const SColorF& color_ = SColorF(1.0f, 1.0f, 1.0f, 1.0f))
        : position{position_.x, position_.y, position_.z}, texcoord{texcoord_.x, texcoord_.y}, color{color_.r, color_.g,
                                                                                                     color_.b,
                                                                                                     color_.a} {}
};

// There are 9 floats of 4 bytes each (3 + 2 + 4 = 36), so these checks fail at compile time if any
// padding appears.
static_assert(sizeof(SVertexData) == 36);
static_assert(offsetof(SVertexData, texcoord) == 12);
static_assert(offsetof(SVertexData, color) == 20);

} // namespace Orv
