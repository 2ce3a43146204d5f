/*
 * Animates and draws the logo widget. Each tick finds the pointer's position relative to the
 * widget's centre on screen, turns it into a pull, and eases the rotation and spin toward their
 * targets plus that pull; a repaint is requested only when a value changed. Each paint asks the
 * resource manager for both textures, switches the graphics to device pixels with no offset, draws
 * the mark twice at opposite spins and the word strip without spin, then restores the graphics
 * state. The construct arguments add a perspective of 1200, so the rotations about X and Y show
 * depth.
 */
#include "app/ui/UIQvLogo.h"

#include "orvapp/application/SApplication.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvapp/image/SImage.h"
#include "orvapp/resource/SResourceManager.h"
#include "orvcore/math/SMatrix4x4.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/SAbstractWindow.h"
#include "orvgui/style/SControlWidget_Style.h"

#include <algorithm>
#include <cmath>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIQvLogo, Orv::SControlWidget);
ORV_REFLECT_FIELDS(UIQvLogo) {}

namespace {

Orv::SImage* LoadTexture(const char* name) {
    Orv::SApplication* application = Orv::SApplication::Get();
    Orv::SResourceManager* resources = application != nullptr ? application->getResourceManager() : nullptr;
    Orv::SImage* image = resources != nullptr ? resources->loadImage(Orv::U8String(name)) : nullptr;
    // An image without a texture gets one uploaded here; if it still has none, the image counts as
    // missing and onPaint draws nothing.
    if (image != nullptr && image->getTexture() == nullptr) {
        image->updateTexture();
    }
    return image != nullptr && image->getTexture() != nullptr ? image : nullptr;
}

// The caller must pass a non-null image; with a divisor of 1.8, a mark 180 pixels wide is drawn
// 100 pixels wide.
Orv::SVec2 PixelSize(const Orv::SImage* image, float divisor) {
    return Orv::SVec2(static_cast<float>(image->getWidth()) / divisor,
                      static_cast<float>(image->getHeight()) / divisor);
}

} // namespace

void UIQvLogo::ConstructArgs::construct() {
    Orv::SControlWidget::ConstructArgs::construct();
    // Only a style that is an SControlWidget_Style gets the perspective; any other kind of style
    // is left without it.
    if (auto* style = dynamic_cast<Orv::SControlWidget_Style*>(this->style.get())) {
        style->Perspective(1200.0f, true);
    }
}

UIQvLogo::UIQvLogo() = default;

UIQvLogo::~UIQvLogo() = default;

UIQvLogo::ConstructArgs UIQvLogo::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIQvLogo::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIQvLogo::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SControlWidget::onConstruct(args);
    // Every construction resets the motion, so a rebuilt widget spins up from 0 toward 30 degrees,
    // with its rotation already at its target.
    m_target_spin = TargetSpin;
    m_spin = 0.0f;
    m_target_rotation = Orv::SRotator(0.0f, 25.0f, 45.0f);
    m_rotation = m_target_rotation;
}

Orv::SVec2 UIQvLogo::PullFrom(Orv::SVec2 pointer, Orv::SVec2 centre) {
    const float dx = pointer.x - centre.x;
    const float dy = pointer.y - centre.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Catches a zero length (pointer exactly on the centre) as well as a NaN or infinite one, so
    // the division below stays finite.
    if (!(length > 0.0f) || !std::isfinite(length)) {
        return Orv::SVec2(0.0f, 0.0f);
    }
    // Pointer at (110, 100) with centre (100, 100) gives dx 10 and length 10, so the pull is (-10,
    // 0): it points from the pointer toward the centre.
    return Orv::SVec2(-PullLength * dx / length, -PullLength * dy / length);
}

float UIQvLogo::Approach(float current, float target, float k) {
    const float gap = target - current;
    // Snaps once the gap is under 1e-4 (1e-8 squared), so the value settles exactly and onTick's
    // equality test stops asking for repaints.
    if (gap * gap < SettledSquare) {
        return target;
    }
    // Current 0, target 30 and k 0.016 give 0.48; each step is a fraction of the remaining gap, so
    // the motion slows as it nears the target.
    return current + k * gap;
}

void UIQvLogo::advance(float seconds, Orv::SVec2 pull) {
    // The frame time is used directly as the blend factor, clamped so a negative frame time cannot
    // move the value backwards and a long one cannot overshoot; a frame of 1 s or more jumps
    // straight to the target.
    const float k = std::clamp(seconds, 0.0f, 1.0f);
    // The pull's x is added to the pitch target and its y to the spin target; yaw and roll only
    // return to their fixed targets.
    m_rotation.pitch = Approach(m_rotation.pitch, m_target_rotation.pitch + pull.x, k);
    m_rotation.yaw = Approach(m_rotation.yaw, m_target_rotation.yaw, k);
    m_rotation.roll = Approach(m_rotation.roll, m_target_rotation.roll, k);
    m_spin = Approach(m_spin, m_target_spin + pull.y, k);
}

Orv::SVec2 UIQvLogo::pointerPull() {
    Orv::SAbstractWindow* window = getRootWindow();
    Orv::SApplication* application = Orv::SApplication::Get();
    if (window == nullptr || application == nullptr) {
        return Orv::SVec2(0.0f, 0.0f);
    }
    // The widget's centre on screen: the window's position, plus the widget's absolute position,
    // plus half its size.
    const Orv::SVec2 centre =
        window->getPosition() + getGeometry().getAbsolutePosition() + getGeometry().getSize() / 2.0f;
    const Orv::SPoint2F pointer = application->getMousePosition();
    return PullFrom(Orv::SVec2(pointer.x, pointer.y), centre);
}

void UIQvLogo::onTick(float seconds) {
    Orv::SControlWidget::onTick(seconds);
    // The values before the step, compared afterwards to decide whether a repaint is needed.
    const Orv::SRotator rotation = m_rotation;
    const float spin = m_spin;
    advance(seconds, pointerPull());
    // Settled, with the pointer at rest: the same picture asks for nothing.
    if (m_rotation.roll != rotation.roll || m_rotation.pitch != rotation.pitch || m_rotation.yaw != rotation.yaw ||
        m_spin != spin) {
        invalidate(Orv::EInvalidFlag::Paint);
    }
}

void UIQvLogo::onPaint(Orv::SGraphics* graphics) {
    Orv::SImage* mark = LoadTexture("resources/texture_logo_mark.png");
    Orv::SImage* word = LoadTexture("resources/texture_logo_strip.png");
    // If either texture is missing, nothing is drawn at all, not even the one that loaded.
    if (mark == nullptr || word == nullptr) {
        return;
    }
    // The mark is drawn at its pixel size divided by 1.8, and the strip at its pixel size divided
    // by 1.6.
    const Orv::SVec2 markSize = PixelSize(mark, 1.8f);
    const Orv::SVec2 wordSize = PixelSize(word, 1.6f);

    // Drawn in device pixels about the widget's centre: the pictures keep their own size.
    const Orv::SMatrix4x4 savedModel = graphics->getModelMatrix();
    const Orv::SVec3 savedOffset = graphics->getPositionOffset();
    const float savedDpi = graphics->getDpi();
    // With no offset and a DPI of 1, the device-pixel centre computed below is used as is; all
    // three saved values are restored at the end.
    graphics->setPositionOffset(Orv::SVec3(0.0f, 0.0f, 0.0f));
    graphics->setDpi(1.0f);

    const float scale = getGeometry().getLayoutScale();
    // Layout units times the layout scale give device pixels: a centre at (100, 50) with scale 1.5
    // becomes (150, 75).
    const Orv::SVec2 centre = (getGeometry().getAbsolutePosition() + getGeometry().getSize() / 2.0f) * scale;
    // Roll is applied about X, pitch about Y and yaw about Z; the translation puts the drawing's
    // origin at the widget's centre.
    const Orv::SMatrix4x4 placed = Orv::SMatrix4x4::Translation3D(Orv::SVec3(centre.x, centre.y, 0.0f)) *
                                   Orv::SMatrix4x4::RotationX(m_rotation.roll) *
                                   Orv::SMatrix4x4::RotationY(m_rotation.pitch) *
                                   Orv::SMatrix4x4::RotationZ(m_rotation.yaw);
    const Orv::SRectF wholeTexture(-1.0f, -1.0f, -1.0f, -1.0f);
    // The mark spans from its full width left of the centre up to the centre, raised by two thirds
    // of its height; the strip, drawn from x -4, begins 4 pixels before the mark's right edge.
    const Orv::SVec3 markAt(-markSize.x, -markSize.y / 1.5f, 0.0f);

    // The mark twice, turning against each other, so that it opens and closes as the spin settles.
    graphics->setModelMatrix(placed * Orv::SMatrix4x4::RotationY(m_spin));
    // The copy turned by +spin is drawn at half alpha and the copy turned by -spin fully opaque,
    // so the two can be told apart as they separate.
    graphics->drawTexture(mark->getTexture(), markAt, markSize, Orv::SColorF(1.0f, 1.0f, 1.0f, 0.5f), wholeTexture,
                          Orv::STextureRenderParams());
    graphics->setModelMatrix(placed * Orv::SMatrix4x4::RotationY(-m_spin));
    graphics->drawTexture(mark->getTexture(), markAt, markSize, Orv::SColorF::White, wholeTexture,
                          Orv::STextureRenderParams());
    // The word strip gets the lean but no spin.
    graphics->setModelMatrix(placed);
    graphics->drawTexture(word->getTexture(), Orv::SVec3(-4.0f, -wordSize.y / 1.8f, 0.0f), wordSize,
                          Orv::SColorF::White, wholeTexture, Orv::STextureRenderParams());

    // Restored in the reverse order of the saves, leaving the graphics as the caller set them.
    graphics->setDpi(savedDpi);
    graphics->setPositionOffset(savedOffset);
    graphics->setModelMatrix(savedModel);
}

} // namespace Qvk
