#pragma once

#include "orvapp/window/SWindowMessageHandler.h"
#include "orvcore/container/SArray.h"
#include "orvcore/geometry/SRect.h"
#include "orvcore/geometry/SRectF.h"
#include "orvcore/math/SColorF.h"
#include "orvcore/math/SVec2.h"
#include "orvcore/reflect/SDynamicObject.h"
#include "orvcore/reflect/SReflectBody.h"
#include "orvcore/string/U8String.h"
#include "orvgui/style/EInvalidFlag.h"
#include "orvgui/style/StyleEnums.h"
#include "orvgui/widget/SAbstractConstructArgs.h"
#include "orvgui/widget/SEventReply.h"
#include "orvgui/widget/SGeometry.h"

#include <cstdint>
#include <memory>

namespace tinyxml2 {
class XMLElement;
}

namespace Orv {

class SAbstractWindow;
class SGraphics;
class SGuiContext;
class SStyle;
class SStyleSheet;
class SWidget_Style;
class SWidgetBuilder;
class SWidgetRefBase;
struct SKeyboardEvent;
struct SPointerEvent;
struct STransitionEvent;

// Base of every visual element. Widgets form trees: a widget's parent owns it in the sense that
// destroyAll takes the whole subtree, but the destructor deletes no children. A shown tree's root is a
// window with a GUI context that keeps the dirty bits; widgets ask for work with invalidate.
//
// Life: created (by class name or constructor), constructed once (construct), shown, detached, destroyed
// (destroy / destroyAll hand the widget to the GUI application, which deletes it at the end of the frame).
// Widgets own their styles, style holder and style sheet, so they are never copied.
// GUI thread only.
class SWidget : public SDynamicObject {
    ORV_REFLECT_BODY(SWidget);

public:
    class StyleHolder;
    class ConstructArgs;
    // What isEnableXMLVirtualElement answers: the array field that takes the records, and the switch.
    struct XMLVirtualElement {
        const char* field = nullptr;
        bool enabled = false;
    };

    SWidget();
    // Default arguments of the class, by value.
    static ConstructArgs MakeConstructArgs();

    SWidget(const SWidget&) = delete;
    SWidget& operator=(const SWidget&) = delete;
    // Deletes the styles, the holder with its state styles and the own style sheet; not the children.
    ~SWidget() override;

    // Takes the widget out of its parent, marks it destroyed, orphans its children (they stay alive and
    // are not destroyed) and hands it to the GUI application for deletion at the end of the frame.
    bool destroy() override;

    // Two-step creation: call once after making the widget, with the class's construction arguments.
    // Copies the main style into the widget's own style class, runs onConstruct, copies the state styles,
    // adopts the children and starts a "non-init" state when the arguments declare one.
    void construct(SAbstractConstructArgs* args);

protected:
    // Applies the arguments' class names, id and user data.
    virtual void onConstruct(SAbstractConstructArgs* args);
    virtual void onXmlConstruct();
    // Adds each child, in order, at the end.
    virtual void onConstruct_SetupChildren(SArray<SConstructProxyWidget>& children);
    virtual void onDestruct();
    // Draws the widget's content. The graphics is set up for the widget's own frame: the position offset
    // is its absolute position, so (0, 0) is its top-left corner and lengths are layout units (the DPI is
    // its effective layout scale); the model and projection matrices are its render transform and
    // projection; clipping and the inherited colour effect are in force. The children are drawn after it.
    virtual void onPaint(SGraphics* graphics);
    // After the children, in the widget's own frame as onPaint. A clipped widget's clip is not in force the
    // usual way here: under a scissor clip nothing drawn shows (the scissor admits nothing), under a mask
    // clip no mask applies at all, not even the enclosing widgets'.
    virtual void onAfterPaint(SGraphics* graphics);
    // Draws the clip shape (white where the widget shows) into the current mask target, under the
    // enclosing mask: clears it to opaque black, then fills the widget's rectangle, rounded by the
    // style's clip radii.
    virtual void onPaintMask(SGraphics* graphics);
    virtual void onLayoutUpdated();
    virtual void onArrange(SArray<SWidget*>& children);
    virtual SVec2 onMeasure(SArray<SWidget*>& children);
    virtual void onSizeChanged(SVec2 size);
    virtual void onAdded();
    virtual void onRemoveFromParent();
    // seconds: the frame time.
    virtual void onTick(float seconds);
    virtual void onStyleUpdate();
    virtual void onTransitionend(const STransitionEvent& event);
    // Layout units the widget draws beyond its rectangle (a text shadow); negative when it cannot say (it
    // reads what lies behind it), and then a repaint that meets it repaints the whole window. 0 here.
    virtual float getPaintOverhang() const;
    // For a widget whose overhang is negative because it draws from what lies behind it: the pixels around its
    // rectangle it reads. A repaint that meets that area then redraws the area in one pass, so that all it reads
    // is of the same frame. Negative (here): it cannot say, and the whole window is repainted.
    virtual float getBackdropReach() const;

public:
    // Layout units. A child's position is relative to its parent; a root's is its absolute position (its
    // local position becomes 0). Asks for a repaint; the absolute position follows at the next layout.
    virtual void setPosition(SVec2 position);
    // Negative and NaN components are stored as 0. Asks for layout and paint.
    virtual void setSize(SVec2 size);
    // The widget's own factor; the effective scale (pixels per unit) is the product along the parent
    // chain, taken at the next arrange. Asks for layout and paint.
    virtual void setLayoutScale(float scale);
    // Inserts at `index` (at least the child count, or INT32_MAX: append; negative: the front). Does not
    // detach the child from a former parent: call removeFromParent first. zHint is for overrides.
    virtual void addWidget(SWidget* child, int index = INT32_MAX, short zHint = 0);
    // Detaches every child (alive, parentless); whoever holds them decides their fate.
    virtual void clearChildren();
    virtual bool isAfterMeasure();
    // Destroys the whole subtree: this widget, then its last child's subtree, then the earlier ones.
    // immediate: delete each widget at once instead of at the end of the frame (while an event is being
    // dispatched, still after it).
    virtual void destroyAll(bool immediate);
    virtual bool isTopNeedMeasure();
    // The style's default desired size.
    virtual SVec2 getDefaultDesiredSize();
    // The parent's absolute position plus the local position; a root's local position is 0.
    virtual SVec2 computeAbsolutePosition();
    // Whether the widget may show on the graphics' current target: its scaled absolute rectangle overlaps
    // the target, edges included; always for a root and when the style turns the test off. Render
    // transforms are not taken into account. A widget that fails is not painted, nor are its children.
    virtual bool cullingTest(SGraphics* graphics);

private:
    // A new style of the widget's style class: a copy of `source` (which is of that class) or the class
    // defaults for null; owned by the caller, its owner is this widget.
    virtual SStyle* newStyle(SStyle* source);

public:
    // Default arguments of the widget's class on the shared heap, their construct hook run; the caller
    // owns them (the XML builder takes its defaults from here).
    virtual SAbstractConstructArgs* newConstructArgs();

private:
    virtual bool onProcessXMLChildren(tinyxml2::XMLElement* element);
    // Whether the children of the widget's XML element are records for one of its array fields (the
    // field's name); off here.
    virtual XMLVirtualElement isEnableXMLVirtualElement();
    virtual void onXMLVirtualElementBuilded();

protected:
    // What every newStyle does: a style of class S copied from `source` (which is of class S) or with
    // S's defaults for null, owned by this widget.
    template <typename S> SStyle* makeOwnStyle(SStyle* source) {
        const S* typed = dynamic_cast<const S*>(source);
        return adoptStyle(typed != nullptr ? new S(*typed) : new S());
    }
    // Makes this widget the owner of `style`; returns it.
    SStyle* adoptStyle(SStyle* style);

    // The window operations the tree and its GUI context need, answered by the window classes: the widget
    // as a window (null for every other widget) and the GUI context a window owns (null until it is
    // shown). The context calls the rest on the root of its tree only.
    virtual SAbstractWindow* asAbstractWindow();
    virtual SGuiContext* getOwnContext() const;
    // The window this window belongs to (a dialog's owner), as a widget; null here.
    virtual SWidget* getParentWindowWidget();
    // The colour behind the tree, a plain colour or a colour-chart reference; transparent here.
    virtual SColorF getClearColor();
    // Whether the widget's own opacity and render transform are drawn (its style keeps animating either
    // way). A window answers false where its window system cannot blend it with what lies below: a window
    // fading or turning in would show black where it is not yet drawn opaque. Its content's animations play.
    virtual bool drawsOwnPose();
    // What the native window reports, forwarded by the context; nothing here.
    virtual void onNativeWindowMaximize(bool maximized);
    virtual void onNativeWindowMinimize(bool minimized);
    virtual void onNativeWindowFocus();
    virtual void onNativeWindowLostFocus();
    virtual void onNativeWindowDropFiles(const SArray<SWindowMessageHandler::DrapFile>& files);
    virtual void onCloseButtonClick();
    // The native window is being destroyed: a window forgets it (the context then destroys the tree).
    virtual void onNativeWindowDestroyed();

    // The input operations of the control widgets, which the GUI context calls: whether the widget is a
    // control (only controls receive pointer and key events and make up the hover chain), and the
    // notifications. The bases do nothing and give the default reply. order: place among the controls
    // entered or left in one pointer pass, the front-most 0.
    virtual bool isControlWidget() const;
    virtual bool isFocusable();
    // Asks the GUI application for the keyboard focus. force: even when not focusable.
    virtual void focus(bool force);

public:
    // Asked of a tree's root: the widget that takes the keyboard focus when the focused widget leaves the
    // tree (removed, rebuilt, destroyed; the root itself when the target goes with it), when the native
    // window is activated while the focus is outside the tree, and when a key comes while nothing has it. Null here:
    // the focus is given up (also when only a container of the focused control leaves).
    virtual SWidget* getDefaultFocusTarget();

private:
    virtual void notifyMouseEnter(int order);
    virtual void notifyMouseLeave(int order);
    virtual void notifyMouseFrontEnter();
    virtual void notifyMouseFrontLeave();
    virtual SEventReply notifyMouseMove(const SPointerEvent& event);
    virtual SEventReply notifyMouseDown(const SPointerEvent& event);
    virtual SEventReply notifyMouseUp(const SPointerEvent& event);
    virtual SEventReply notifyMouseWheel(const SPointerEvent& event);
    virtual SEventReply notifyKeyDown(const SKeyboardEvent& event);
    virtual SEventReply notifyKeyUp(const SKeyboardEvent& event);
    virtual SEventReply notifyKeyChar(const SKeyboardEvent& event);

public:
    void removeFromParent();
    SWidget* getParent() const { return m_parent; }
    const SArray<SWidget*>& getChildren() const { return m_children; }
    // No range check: keep index below the child count.
    SWidget* getChild(unsigned int index) const { return m_children[index]; }
    // Position among the parent's children; 0 without a parent or when the parent does not list it.
    int getIndexFromParent() const;
    // The window at the top of the tree (cached), or null.
    SAbstractWindow* getRootWindow();
    uint32_t getLayer() const { return m_layer; }
    SWidget* getFistPerspectiveWidget() const { return m_first_perspective_widget; }

    // The result of the last measure (layout units).
    const SVec2& getDesiredSize() const { return m_desired_size; }
    const SGeometry& getGeometry() const { return m_geometry; }
    // Whether this widget or an ancestor aligns along `direction` other than Fill.
    bool isFloating(ELayoutDir direction) const;
    // Whether the window point `pixels` lies on the widget, through its render transform and projection:
    // a rectangle test for untransformed widgets, a ray test against the widget's plane otherwise.
    bool hitTest(SGuiContext* context, const SVec2& pixels) const;

    const U8String& getIDName() const { return m_id; }
    const SArray<U8String>& getStyleClasses() const { return m_style_classes; }
    // Depth first over the subtree, this widget included.
    SWidget* getWidgetByID(const U8String& id);
    SArray<SWidget*> getWidgetsByStyleClass(const U8String& name);

    // lock true: hold the widget against pointer-driven switches (released by "normal" or lock false).
    // immediate: switch without transitions.
    void setState(const U8String& name, bool lock, bool immediate);
    // The live style for "" or "normal" (any case); otherwise the state style, created on demand as a
    // copy of the live style without marks or transitions.
    SStyle* getStateRaw(const U8String& name);
    bool isStateExist(const U8String& name) const;
    const U8String& getCurrentState() const;
    bool isTransitioning() const;
    // Typed forms for SWidget_Style; each widget class with its own style class has its own.
    SWidget_Style* getStyle() const;
    SWidget_Style* getState(const U8String& name);
    SStyle* getStyleRaw() const { return m_style; }
    StyleHolder* getStyleHolder() const { return m_style_holder.get(); }

    // Applies the application's sheet, then the ancestors' sheets from the root down, then the own sheet,
    // to this widget and its subtree (onStyleUpdate after each sheet), and asks for a relayout.
    void updateStyle();
    // Parses the text into the own sheet (an empty text, or one that does not parse, leaves none) and
    // updates the styles of the subtree.
    void setStyleSheet(const U8String& text);
    SStyleSheet* getStyleSheetObject() const { return m_style_sheet; }
    // Logs that the dynamic style reset is not enabled unless the application enables it.
    void resetStyle();

    // ORs the flags into the root window context's dirty bits (nothing without one), unless the widget is
    // not constructed or it or its parent is inside measure or arrange. immediate: the context's update
    // pass runs at once, inside the call.
    // A Paint flag damages where the widget was last drawn: the next frame redraws that part of the window.
    void invalidate(EInvalidFlag flags, bool immediate = false);
    // Asks for a repaint of a part of the widget only: `rect` in the widget's own layout units (the frame
    // onPaint draws in). For a widget that changed a small part of itself (a cursor column); the frame
    // redraws every widget that meets the part. A transformed widget repaints its whole box.
    void invalidateRect(const SRectF& rect);
    bool isConstructed() const { return m_constructed; }
    bool isDestroyed() const { return m_destroyed; }
    void* getUserData() const { return m_user_data; }
    void setUserData(void* data) { m_user_data = data; }
    bool isHitTestInvisible() const { return m_hit_test_invisible; }

    // What the last paint computed (painting writes them; the defaults until the first paint): the clip
    // rectangle in pixels (left, top, right, bottom), the widget whose clip applies (null for a pop-up),
    // the colour effect inherited from the ancestors' overlay colours and opacities with the widget's own
    // opacity, and whether the widget and all its ancestors are enabled.
    const SRectF& getClipRect() const { return m_clip_rect; }
    SWidget* getClipOwner() const { return m_clip_owner; }
    const SColorF& getEffectiveColor() const { return m_effective_color; }
    bool isEnabledInTree() const { return m_enabled_in_tree; }

private:
    friend class SGeometry;
    friend class SGuiApplication;
    friend class SGuiContext;
    friend class SStyle;
    friend class SWidgetBuilder;
    friend class SWidgetRefBase;

    // Layout steps, run by the context's layout pass: measure children first, arrange parents first.
    SVec2 measure();
    void arrange();
    void updateGeometry();
    void updateAbsolutePosition();

    // Appends the class names of a text: names are runs of A-Z, a-z, 0-9, '-' and '_' separated by
    // spaces; other characters are dropped.
    void applyClassName(const U8String& text);
    SStyle* getDefHolderNormalState() const;
    // Style holder first, then onTick.
    void tick(float seconds);
    // Each sheet of the list on this widget, then each child with its own sheet appended.
    void recursionApplyStyle(SArray<SStyleSheet*>& sheets);
    void applyStyle(SStyleSheet* sheet);
    void updateHitTestInvisible();

    // Painting, run by the context's paint pass. popupPass: the widget is a deferred pop-up drawn after
    // the tree. popups collects the pop-ups met on the way; painted records every widget drawn, in order;
    // masks holds the mask-clipping widgets around the one being drawn, outermost first. True when the
    // widget was drawn or deferred.
    bool paint(bool popupPass, SArray<SWidget*>* popups, SArray<SWidget*>* painted, SGraphics* graphics,
               SGuiContext* context, SArray<SWidget*>* masks);
    // The children by ascending z-order (equal values in child order), the last on top.
    void paintChildren(SArray<SWidget*>* popups, SArray<SWidget*>* painted, SGraphics* graphics, SGuiContext* context,
                       SArray<SWidget*>* masks);
    // DPI, matrices and position offset of the widget's own frame.
    void applyPaintState(SGraphics* graphics) const;
    // The clip rectangle and owner, the effective colour and the enabled state a paint computes from the
    // parent's (the context's damage pass computes them the same way before the paint).
    void updatePaintState(bool popupPass);
    // For a widget clipped to its bounds with rounded corners and no transform: the pixels where its mask lets
    // everything through (inside its rectangle, away from the rounded corners and the anti-aliased edges), so that
    // a pass drawing only there clips it with the scissor and writes no mask. Empty for any other widget.
    SRect getMaskFreeInterior() const;
    // Redraws the masks of the widgets on the stack into the two shared targets, outermost first, after a
    // deeper mask overwrote them; leaves the innermost as the mask texture.
    static void RebuildMasks(SGraphics* graphics, SGuiContext* context, const SArray<SWidget*>& masks);

    bool invalidationAllowed() const;
    // After a style sheet was applied to the tree below: its window is repainted whole.
    void repaintRestyled();
    // Whether `widget` is this widget or lies below it.
    bool contains(const SWidget* widget) const;
    // Before this widget leaves its parent: a keyboard focus inside it goes to the root's default target, or
    // is given up.
    void handOverFocus();
    SWidget* rootWidget();
    SGuiContext* rootContext();

    float m_layout_scale = 1.0f;
    std::unique_ptr<StyleHolder> m_style_holder;
    SStyle* m_style = nullptr; // owned
    U8String m_id;
    SArray<U8String> m_style_classes;
    SStyleSheet* m_style_sheet = nullptr; // owned
    SWidget* m_parent = nullptr;
    SVec2 m_desired_size;
    SVec2 m_last_size;
    SGeometry m_geometry;
    SRectF m_clip_rect;
    uint32_t m_layer = 0;
    SArray<SWidget*> m_children;
    SArray<SWidgetRefBase*> m_references; // the references to this widget, nulled by the destructor
    void* m_user_data = nullptr;
    SWidget* m_clip_owner = nullptr;
    SWidget* m_first_perspective_widget = nullptr;
    SColorF m_effective_color = SColorF::White;
    SAbstractWindow* m_root_window = nullptr;
    bool m_enabled_in_tree = true;
    bool m_hit_test_invisible = true;
    bool m_constructed = false;
    bool m_first_paint_pending = true;
    bool m_arranging = false;
    bool m_measuring = false;
    bool m_hit = false;
    bool m_has_z_ordered_children = false;
    bool m_destroyed = false;

    // What the GUI context's damage pass found of the widget for the frame it last drew (pixels).
    struct PaintRecord {
        const SGuiContext* context = nullptr;
        SRectF box;                     // where the widget may draw: its bound box with margins, cut to its clip
        SColorF color = SColorF::White; // its effective colour
        uint32_t frame = 0;             // the context's frame that drew it; 0: none
        int32_t order = 0;              // its place in that frame's drawing order
        bool enabled = true;
        bool bounded = true; // false: draws beyond any box it can name
    };
    PaintRecord m_paint_record;
};

// Construction arguments of SWidget: class names, id and user data, on top of the main style, state
// styles and children of every widget's arguments.
class SWidget::ConstructArgs : public SConstructArgs_ChildrenBuilder {
public:
    // The main style is a default SWidget_Style.
    ConstructArgs();

    U8String className;
    U8String idName;
    void* userData = nullptr;
};

} // namespace Orv
