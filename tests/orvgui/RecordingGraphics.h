/*
 * A drawing interface for tests that turns each shape call into one Drawn record and appends it to
 * the public drawn vector in call order. The frame calls (clear, begin, end, present) and reserved
 * record nothing, so drawn holds only shapes. The private fill and stroke helpers copy what a
 * brush or pen carries, so filled shapes record colour and texture, and outlined shapes record
 * colour, thickness and alignment. Each override then adds the arguments its own call takes. ops()
 * reduces the log to operation names, for comparing call sequences.
 */
#pragma once

// A drawing interface that draws nothing and records every shape it is asked for, with its rectangle,
// colour and the other arguments, so that painting code can be checked call by call without a GPU.

#include "orvapp/graphics/SBrush.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvapp/graphics/SPen.h"

#include <string>
#include <vector>

namespace ControlsTest {

// One recorded call. Only the fields that the call's override sets are filled in; every other
// field keeps its default, so a test should read only the fields that belong to the op it checks.
struct Drawn {
    std::string op; // "fillRect", "drawRect", "fillRoundRect", "drawRoundRect", "drawTexture", ...
    Orv::SRectF rect;
    Orv::SColorF color; // brush or pen colour, or the tint
    Orv::SRectCornerF radii;
    // drawRect and drawRoundRect store their outline side widths here; drawTexture9Slice stores
    // its border insets here.
    Orv::SRectF sides; // per-side widths of outlines, slice insets of nine-slice images
    // Filled only by the two texture calls.
    Orv::SRectF source;
    Orv::STextureRenderParams params;
    Orv::STexture* texture = nullptr;
    float thickness = 0.0f;
    Orv::EStrokeAlign align = Orv::EStrokeAlign::Center;
    Orv::STextBlock* block = nullptr;
    // Set only by drawTextBlock.
    Orv::SVec3 position;
    // Holds drawTextBlock's showSelection argument; false for every other op.
    bool flag = false;
};

class RecordingGraphics : public Orv::SGraphics {
public:
    // No window is attached. The cast gives the null pointer a type, so the base constructor that
    // takes an SAppWindow pointer is chosen.
    RecordingGraphics() : SGraphics(static_cast<Orv::SAppWindow*>(nullptr)) {}

    // Grows with every shape call and is never cleared here; a test that paints twice sees both
    // paints unless it empties the vector in between.
    std::vector<Drawn> drawn;

    void clear(const Orv::SColorF&) override {}
    void begin() override {}
    void end() override {}
    void present() override {}
    // Packs the endpoints' x and y into the rectangle's four arguments in the order from.x,
    // from.y, to.x, to.y. Both z values are dropped. For example, a line from (1,2,0) to (5,6,0)
    // is stored as SRectF(1,2,5,6).
    void drawLine(const Orv::SPen& pen, const Orv::SVec3& from, const Orv::SVec3& to) override {
        Drawn d = stroke("drawLine", pen);
        d.rect = Orv::SRectF(from.x, from.y, to.x, to.y);
        drawn.push_back(d);
    }
    // The points, their count and the closing flag are not kept; only the pen is recorded, and
    // rect stays at its default.
    void drawPolyline(const Orv::SPen& pen, const Orv::SPolygonPoint*, unsigned, const bool&) override {
        drawn.push_back(stroke("drawPolyline", pen));
    }
    // Keeps only the colour; both endpoints are discarded.
    void drawHairline(const Orv::SVec3&, const Orv::SVec3&, const Orv::SColorF& color) override {
        Drawn d;
        d.op = "drawHairline";
        d.color = color;
        drawn.push_back(d);
    }
    void fillRect(const Orv::SBrush& brush, const Orv::SRectF& rect) override {
        drawn.push_back(fill("fillRect", brush, rect));
    }
    void drawRect(const Orv::SPen& pen, const Orv::SRectF& rect, const Orv::SRectF& sides) override {
        Drawn d = stroke("drawRect", pen);
        d.rect = rect;
        d.sides = sides;
        drawn.push_back(d);
    }
    void fillRoundRect(const Orv::SBrush& brush, const Orv::SRectF& rect, const Orv::SRectCornerF& radii) override {
        Drawn d = fill("fillRoundRect", brush, rect);
        d.radii = radii;
        drawn.push_back(d);
    }
    void drawRoundRect(const Orv::SPen& pen, const Orv::SRectF& rect, const Orv::SRectCornerF& radii,
                       const Orv::SRectF& sides) override {
        Drawn d = stroke("drawRoundRect", pen);
        d.rect = rect;
        d.radii = radii;
        d.sides = sides;
        drawn.push_back(d);
    }
    // The trailing unsigned char argument is ignored, so two ellipses that differ only in it
    // record the same way.
    void fillEllipse(const Orv::SBrush& brush, const Orv::SRectF& rect, unsigned char) override {
        drawn.push_back(fill("fillEllipse", brush, rect));
    }
    // Unlike fillEllipse, the outline keeps only the pen and leaves rect at its default.
    void drawEllipse(const Orv::SPen& pen, const Orv::SRectF&, unsigned char) override {
        drawn.push_back(stroke("drawEllipse", pen));
    }
    // Only the op name is kept; vertex and index data are not copied.
    void drawVertices(const Orv::SVertexData*, unsigned, const unsigned*, unsigned) override {
        Drawn d;
        d.op = "drawVertices";
        drawn.push_back(d);
    }
    void drawTexture(Orv::STexture* texture, const Orv::SRectF& rect, const Orv::SColorF& tint,
                     const Orv::SRectF& source, const Orv::STextureRenderParams& params) override {
        Drawn d;
        d.op = "drawTexture";
        d.texture = texture;
        d.rect = rect;
        d.color = tint;
        d.source = source;
        d.params = params;
        drawn.push_back(d);
    }
    void drawTexture9Slice(Orv::STexture* texture, const Orv::SRectF& rect, const Orv::SColorF& tint,
                           const Orv::SRectF& borders, const Orv::SRectF& source) override {
        Drawn d;
        d.op = "drawTexture9Slice";
        d.texture = texture;
        d.rect = rect;
        d.color = tint;
        d.sides = borders;
        d.source = source;
        drawn.push_back(d);
    }
    // Has no recorded form and adds nothing to drawn.
    void reserved(void*, void*, void*, void*) override {}
    void drawTextBlock(Orv::STextBlock* block, const Orv::SVec3& position, bool showSelection) override {
        Drawn d;
        d.op = "drawTextBlock";
        d.block = block;
        d.position = position;
        d.flag = showSelection;
        drawn.push_back(d);
    }
    // The image pointer is not stored, so texture stays null for SVG icons; only rect and tint are
    // kept.
    void drawSvgIcon(Orv::SSvgImage*, const Orv::SRectF& rect, const Orv::SColorF& tint) override {
        Drawn d;
        d.op = "drawSvgIcon";
        d.rect = rect;
        d.color = tint;
        drawn.push_back(d);
    }

    // Names in call order, for comparing a whole paint sequence with ElementsAre or ==.
    std::vector<std::string> ops() const {
        std::vector<std::string> result;
        for (const Drawn& d : drawn) {
            result.push_back(d.op);
        }
        return result;
    }

private:
    // Fills copy the brush's colour and texture, so a textured brush shows up through the texture
    // field, not through a separate op.
    static Drawn fill(const char* op, const Orv::SBrush& brush, const Orv::SRectF& rect) {
        Drawn d;
        d.op = op;
        d.color = brush.getColor();
        d.texture = brush.getTexture();
        d.rect = rect;
        return d;
    }
    // Copies only the pen's colour, thickness and alignment; each caller adds the geometry fields
    // its own call takes.
    static Drawn stroke(const char* op, const Orv::SPen& pen) {
        Drawn d;
        d.op = op;
        d.color = pen.getColor();
        d.thickness = pen.getThickness();
        d.align = pen.getStrokeAlign();
        return d;
    }
};

} // namespace ControlsTest
