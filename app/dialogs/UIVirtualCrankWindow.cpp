/*
 * A small floating, frameless crank the user turns with the pointer to drive playback. Open
 * destroys any crank window it opened before, creates a new one through the class factory and
 * places it offset from the main window. While dragging, onTick turns the pointer position into
 * the arm direction and each clockwise step into a target speed, which Smooth eases the crank
 * speed toward. A non-zero speed starts the player in crank mode, and CrankDelta feeds it every
 * frame. stopCrankPlayback ends this when the speed settles to zero or the window is destroyed.
 * The mouse handlers set the native hit area: client input over the crank or close button, caption
 * elsewhere.
 */
#include "app/dialogs/UIVirtualCrankWindow.h"

#include "app/services/AppHost.h"
#include "app/ui/WindowLook.h"
#include "orvapp/application/SApplication.h"
#include "orvapp/graphics/SBrush.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvapp/graphics/SPen.h"
#include "orvapp/window/SAppWindow.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/resource/SEmbeddedResources.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/widget/SEventReply.h"
#include "orvgui/widget/SPointerEvent.h"
#include "orvgui/xml/SWidgetRef.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Project.h"

#include <algorithm>
#include <cmath>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIVirtualCrankWindow, Orv::SAbstractWindow);
ORV_REFLECT_FIELDS(UIVirtualCrankWindow) {}

namespace {

// The crank window the help menu opened last; one for the whole program.
Orv::SWidgetRef<UIVirtualCrankWindow>& OpenedWindow() {
    // Static, so it lasts between calls to Open; GetOpened reads the same reference.
    static Orv::SWidgetRef<UIVirtualCrankWindow> opened;
    return opened;
}

Orv::SVec2 Normalized(Orv::SVec2 v) {
    // The 1e-8 tolerance is for near-zero vectors; onTick checks the squared length of the result
    // before using it as a direction.
    return v.normalize(1e-8f);
}

} // namespace

void UIVirtualCrankWindow::ConstructArgs::construct() {
    Orv::SAbstractWindow::ConstructArgs::construct();
    WindowLook::Apply("UIVirtualCrankWindow", *this);
}

UIVirtualCrankWindow::UIVirtualCrankWindow() = default;

UIVirtualCrankWindow::~UIVirtualCrankWindow() = default;

UIVirtualCrankWindow::ConstructArgs UIVirtualCrankWindow::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIVirtualCrankWindow::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

UIVirtualCrankWindow* UIVirtualCrankWindow::Open(Orv::SAbstractWindow* mainWindow) {
    Orv::SWidgetRef<UIVirtualCrankWindow>& opened = OpenedWindow();
    // An earlier window that is still alive is destroyed, so the reference below only ever names
    // the newest one.
    if (UIVirtualCrankWindow* old = opened.get(); old != nullptr && !old->isDestroyed()) {
        old->destroyAll(false);
    }
    Orv::SClass* windowClass = Orv::SClassFactory::GetClass("UIVirtualCrankWindow");
    // A class that is not registered, or an instance of another type, makes Open return null.
    auto* window = windowClass != nullptr ? dynamic_cast<UIVirtualCrankWindow*>(windowClass->newInstance()) : nullptr;
    if (window == nullptr) {
        return nullptr;
    }
    Orv::SAbstractConstructArgs* args = window->newConstructArgs();
    if (auto* own = dynamic_cast<ConstructArgs*>(args)) {
        const Orv::SVec2 corner = mainWindow != nullptr ? mainWindow->getPosition() : Orv::SVec2(0.0f, 0.0f);
        // Without a main window the offset is taken from the origin, (OpenOffset, OpenOffset).
        own->position = corner + Orv::SVec2(OpenOffset, OpenOffset);
    }
    window->construct(args);
    // construct has used the arguments, so the heap copy from newConstructArgs is freed here.
    delete args;
    opened = window;
    window->show(Orv::EWindowShowMode::Normal);
    return window;
}

UIVirtualCrankWindow* UIVirtualCrankWindow::GetOpened() {
    return OpenedWindow().get();
}

float UIVirtualCrankWindow::CrankDelta(float crankSpeed, int32_t projectScale, float dt) {
    // A first frame of 0 s or a broken scale would divide by zero; NaN fails every comparison, so the
    // tests below ask for "above 0" rather than "not below 0".
    if (!(dt > 0.0f) || projectScale <= 0) {
        return 0.0f;
    }
    // The project scale is taken relative to ScaleUnit. When projectScale equals ScaleUnit, scale
    // is 1 and the delta is simply speed / dt / RadiansPerBeat.
    const float scale = static_cast<float>(projectScale) / static_cast<float>(ScaleUnit);
    const float delta = crankSpeed / scale / dt / RadiansPerBeat;
    if (!(delta > 0.0f)) {
        return 0.0f;
    }
    // A zero or negative speed has already returned 0 above; a positive delta is capped at
    // MaxCrankDelta.
    return std::min(delta, MaxCrankDelta);
}

// Builds the rectangle of the given width centred on the segment and requires the point to be on
// the inner side of each of its four edges. For example, take from (0,0), to (10,0) and width 4:
// the corners are (0,2), (10,2), (10,-2) and (0,-2). The point (5,1) passes all four dot products.
// The point (5,3) gives (0,-4)·(-5,1) = -4 on the second edge and fails. Points on the border
// count as inside.
bool UIVirtualCrankWindow::InStrip(Orv::SVec2 point, Orv::SVec2 from, Orv::SVec2 to, float width) {
    const Orv::SVec2 along = Normalized(to - from);
    const Orv::SVec2 side(-along.y * width / 2.0f, along.x * width / 2.0f);
    const Orv::SVec2 corners[4] = {from + side, to + side, to - side, from - side};
    for (int i = 0; i < 4; ++i) {
        const Orv::SVec2 start = corners[i];
        const Orv::SVec2 edge = corners[(i + 1) % 4] - start;
        const Orv::SVec2 toPoint = point - start;
        if (edge.x * toPoint.x + edge.y * toPoint.y < 0.0f) {
            return false;
        }
    }
    return true;
}

float UIVirtualCrankWindow::TurnStep(Orv::SVec3 previous, Orv::SVec2 direction) {
    // z of previous x (direction, 0): positive when the turn is clockwise with y pointing down.
    const float turn = previous.x * direction.y - previous.y * direction.x;
    if (!(turn > 0.0f)) {
        return 0.0f;
    }
    // A forward turn yields the chord length between the two unit directions. For example, (1,0,0)
    // then (0,1) gives turn 1 and step √2 ≈ 1.414. Turning backwards yields 0, so the crank only
    // drives forward. onTick always stores z as 0.
    const float dx = previous.x - direction.x;
    const float dy = previous.y - direction.y;
    const float dz = previous.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float UIVirtualCrankWindow::Smooth(float speed, float target, float dt) {
    const float gap = target - speed;
    // Within √SettledSquare of the target the speed snaps to it exactly, which is how it reaches
    // the 0 that onTick tests.
    if (gap * gap < SettledSquare) {
        return target;
    }
    // Otherwise it closes 2·dt of the gap: dt 0.1 closes 20 %, and dt of 0.5 or more jumps
    // straight to the target.
    return speed + std::clamp(2.0f * dt, 0.0f, 1.0f) * gap;
}

Orv::SVec2 UIVirtualCrankWindow::getKnobCentre() const {
    // Window centre plus the unit arm direction times the arm length.
    return getGeometry().getSize() / 2.0f + Normalized(m_arm_direction) * Orv::SVec2(m_arm_length, m_arm_length);
}

bool UIVirtualCrankWindow::hitsCrank(Orv::SVec2 point) const {
    const Orv::SVec2 centre = getGeometry().getSize() / 2.0f;
    const Orv::SVec2 d = Normalized(m_arm_direction);
    const float r = m_knob_diameter / 2.0f;
    const Orv::SVec2 knobFrom = centre + d * Orv::SVec2(m_arm_length - r, m_arm_length - r);
    const Orv::SVec2 knobTo = centre + d * Orv::SVec2(m_arm_length + r, m_arm_length + r);
    // A hit is either on the arm strip from the hub to the knob, or on the square around the knob:
    // one knob diameter along the arm and one across it.
    return InStrip(point, centre, getKnobCentre(), m_arm_width) || InStrip(point, knobFrom, knobTo, m_knob_diameter);
}

Orv::SWindowStyle UIVirtualCrankWindow::makeNativeWindowStyle() {
    Orv::SWindowStyle native;
    native.native_frame = false;
    native.shadow = false;
    native.taskbar = false;
    native.resizable = false;
    native.topmost = true;
    native.allow_minimize = false;
    native.allow_maximize = false;
    // Not click-through: on X the flag empties the input region, and the crank is turned with the pointer.
    native.blur_behind = true;
    return native;
}

void UIVirtualCrankWindow::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SAbstractWindow::onConstruct(args);

    const Orv::SEmbeddedResources* embedded = Orv::SEmbeddedResources::GetInUse();
    Orv::SSvgIcon::ConstructArgs iconArgs = Orv::SSvgIcon::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SSvgIcon_Style>(iconArgs).Svg(
        embedded != nullptr ? embedded->m_WindowCloseIcon : nullptr, false);

    Orv::SButtonBox::ConstructArgs buttonArgs = Orv::SButtonBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SButtonBox_Style>(buttonArgs)
        .BorderRadius(Orv::SRectCornerF(20.0f), false)
        .HAlign(Orv::EHAlign::Right, false)
        .VAlign(Orv::EVAlign::Top, false)
        .Margin(Orv::SRectF(28.0f), false)
        .Padding(Orv::SRectF(4.0f), false);
    // The hover highlight is set only when the button arguments provide a "hover" state style.
    if (auto* hover = dynamic_cast<Orv::SButtonBox_Style*>(buttonArgs.getState(Orv::U8String("hover")))) {
        hover->BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.2f), true);
    }
    buttonArgs.MouseClick([this](const Orv::SPointerEvent&) { destroyAll(false); });
    buttonArgs[Orv::ControlParts::Make<Orv::SSvgIcon>(iconArgs)];
    m_close_button = Orv::ControlParts::Make<Orv::SButtonBox>(buttonArgs);
    addWidget(m_close_button);
}

void UIVirtualCrankWindow::stopCrankPlayback() {
    // Only playback this window started is stopped, and the player is touched only while it is
    // still in crank mode.
    if (!m_playing_by_crank) {
        return;
    }
    m_playing_by_crank = false;
    Player* player = AppHost::Get().getPlayer();
    if (player != nullptr && player->getCrankMode()) {
        player->stop();
        player->setCrankMode(false);
    }
}

void UIVirtualCrankWindow::onDestruct() {
    // Destroying the window in the middle of a turn stops crank playback first.
    stopCrankPlayback();
    Orv::SAbstractWindow::onDestruct();
}

void UIVirtualCrankWindow::onPaint(Orv::SGraphics* graphics) {
    // Without a compositor the see-through window shows black where it paints nothing: it is cut to the disc
    // the crank sweeps (the knob reaches past the backdrop's square when the arm points to a side), which
    // also holds the backdrop's rounded square.
    if (Orv::SAppWindow* native = getAppWindow()) {
        const Orv::SRectF pixels = getGeometry().getPixelRect();
        // The shorter side gives the disc. A 200×200 window gets corner radii of 100, so its
        // opaque area is a circle.
        const float diameter = std::min(pixels.right - pixels.left, pixels.bottom - pixels.top);
        Orv::SOpaqueArea area;
        area.rect = Orv::SRect(0, 0, static_cast<int32_t>(std::lround(pixels.right - pixels.left)),
                               static_cast<int32_t>(std::lround(pixels.bottom - pixels.top)));
        area.top_left = area.top_right = area.bottom_left = area.bottom_right = diameter / 2.0f;
        native->setOpaqueArea(area);
    }
    Orv::SAbstractWindow::onPaint(graphics);
    const Orv::SVec2 size = getGeometry().getSize();
    const Orv::SVec2 centre = size / 2.0f;
    const Orv::SVec2 knob = getKnobCentre();
    const float r = m_knob_diameter / 2.0f;

    // The backdrop is inset 20 on each side, with corners of radius 10.
    graphics->fillRoundRect(Orv::SBrush(Orv::SColorF(0.0f, 0.0f, 0.0f, 0.2f)), Orv::SVec3(20.0f, 20.0f, 0.0f),
                            size - Orv::SVec2(40.0f, 40.0f), Orv::SRectCornerF(10.0f));
    // The hub: a 50-wide disc centred in the window, drawn before the arm so the arm lies over it.
    graphics->fillEllipse(Orv::SBrush(Orv::SColorF(0.6f, 0.6f, 0.6f, 1.0f)),
                          Orv::SVec3(centre.x - 25.0f, centre.y - 25.0f, 0.0f), Orv::SVec2(50.0f, 50.0f), 64);
    graphics->drawLine(Orv::SPen(Orv::SColorF::White, m_arm_width, Orv::EStrokeAlign::Center, Orv::ECapStyle::Round),
                       Orv::SVec3(centre.x, centre.y, 0.0f), Orv::SVec3(knob.x, knob.y, 0.0f));
    // The knob is two discs, the lighter one inset by 2 to leave a darker rim.
    graphics->fillEllipse(Orv::SBrush(Orv::SColorF(0.5f, 0.5f, 0.5f, 1.0f)), Orv::SVec3(knob.x - r, knob.y - r, 0.0f),
                          Orv::SVec2(m_knob_diameter, m_knob_diameter), 48);
    graphics->fillEllipse(Orv::SBrush(Orv::SColorF(0.8f, 0.8f, 0.8f, 1.0f)),
                          Orv::SVec3(knob.x - r + 2.0f, knob.y - r + 2.0f, 0.0f),
                          Orv::SVec2(m_knob_diameter - 4.0f, m_knob_diameter - 4.0f), 48);
}

void UIVirtualCrankWindow::onTick(float seconds) {
    Orv::SControlWidget::onTick(seconds);

    Project* project = AppHost::Get().getProject();
    Player* player = AppHost::Get().getPlayer();
    if (project != nullptr && player != nullptr) {
        // Playback is started only on the first frame the speed is non-zero, tracked by
        // m_playing_by_crank.
        if (m_crank_speed != 0.0f) {
            if (!m_playing_by_crank) {
                m_playing_by_crank = true;
                // Starting playback leaves crank mode: the mode goes on after it.
                player->play();
                player->setCrankMode(true);
            }
            if (!player->getCrankMode()) {
                // Stopped elsewhere: this turn is over.
                m_crank_speed = 0.0f;
            }
        }
        // Also reached in the frame the speed was reset just above, so a stop made elsewhere
        // clears m_playing_by_crank here.
        if (m_crank_speed == 0.0f) {
            stopCrankPlayback();
        }
        // Sent every frame; it is 0 while the crank is still or on a frame of 0 s.
        player->setCrankDelta(CrankDelta(m_crank_speed, project->getScale(), seconds));
    } else {
        // Without a project or player only the flag is cleared; nothing is stopped.
        m_playing_by_crank = false;
    }

    // Stays 0 while not dragging, so after release Smooth eases the speed down to 0 and playback
    // stops.
    float step = 0.0f;
    Orv::SApplication* application = Orv::SApplication::Get();
    if (m_dragging && application != nullptr) {
        const Orv::SPoint2F mouse = application->getMousePosition();
        // Offset of the pointer from the hub: the pointer position minus the window position minus
        // half the window size.
        const Orv::SVec2 fromHub = Orv::SVec2(mouse.x, mouse.y) - getPosition() - getGeometry().getSize() / 2.0f;
        const Orv::SVec2 direction = Normalized(fromHub);
        // Straight over the hub there is no direction: the arm stays where it was.
        if (direction.x * direction.x + direction.y * direction.y > 0.5f) {
            m_arm_direction = direction;
            invalidate(Orv::EInvalidFlag::Paint);
            // The step is measured against the previous direction before that direction is
            // replaced.
            step = TurnStep(m_previous_direction, direction);
            m_previous_direction = Orv::SVec3(direction, 0.0f);
        }
    }
    // Runs on every tick, dragging or not, with the step of this frame as the target.
    m_crank_speed = Smooth(m_crank_speed, step, seconds);
}

Orv::SEventReply UIVirtualCrankWindow::onMouseMove(const Orv::SPointerEvent& event) {
    const Orv::SEventReply reply = Orv::SAbstractWindow::onMouseMove(event);
    // During a drag the hover state and hit area are left as they were, so the window keeps taking
    // client input.
    if (m_dragging) {
        return reply;
    }
    m_hovering = hitsCrank(event.m_position);
    Orv::SAppWindow* native = getAppWindow();
    // Caption is the default; Client is chosen only over the crank or the close button.
    Orv::SAppWindow::HitArea area = Orv::SAppWindow::HitArea::Caption;
    if (m_close_button != nullptr) {
        // Over the crank the button lets the pointer through to it.
        m_close_button->getStyle()->setVisibility(m_hovering ? Orv::EVisibility::HitTestInvisible
                                                             : Orv::EVisibility::Visible);
    }
    // The button's own mouse-enter state is checked too, so clicks on it reach the client area.
    if (m_hovering || (m_close_button != nullptr && m_close_button->isMouseEnter())) {
        area = Orv::SAppWindow::HitArea::Client;
    }
    if (native != nullptr) {
        native->setHitArea(area);
    }
    return reply;
}

Orv::SEventReply UIVirtualCrankWindow::onMouseDown(const Orv::SPointerEvent& event) {
    Orv::SEventReply reply = Orv::SAbstractWindow::onMouseDown(event);
    // A drag starts only where the last move found the crank. Capturing keeps move and up events
    // coming when the pointer leaves it.
    if (m_hovering) {
        m_dragging = true;
        reply.m_capture = this;
    }
    return reply;
}

Orv::SEventReply UIVirtualCrankWindow::onMouseUp(const Orv::SPointerEvent& event) {
    Orv::SEventReply reply = Orv::SAbstractWindow::onMouseUp(event);
    if (m_dragging) {
        m_dragging = false;
        // The capture taken in onMouseDown is released when the drag ends.
        reply.m_release_capture = true;
    }
    return reply;
}

} // namespace Qvk
