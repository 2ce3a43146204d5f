#pragma once

#include "app/services/AppHost.h"
#include "orvgui/widget/SBox.h"
#include "orvgui/widget/SDelegate.h"
#include "qvkeditor/player/Player.h"

#include <cmath>
#include <cstdint>

namespace Orv {
class SDoubleSpinBox;
class SLabel;
class SSpinBox;
} // namespace Orv

namespace Qvk {

class Effect;

// Base of the editor panels an effect box shows under its header. A panel reads its effect once, when it
// is built, and afterwards only writes it: each control's handler calls one setter of the effect and moves
// its twin control (a knob or slider beside a number box) without firing it, so one user action changes
// the effect exactly once. Every write runs under the player's lock, which the audio callback holds while
// it renders, so a change never lands inside a block. The effect belongs to its channel and outlives the
// panel (the box is taken out of the tree before the effect goes). GUI thread only.
class UIAbstractEffect : public Orv::SBox {
    ORV_REFLECT_BODY(UIAbstractEffect);

public:
    class ConstructArgs;

    UIAbstractEffect();
    UIAbstractEffect(const UIAbstractEffect&) = delete;
    UIAbstractEffect& operator=(const UIAbstractEffect&) = delete;
    ~UIAbstractEffect() override;
    static ConstructArgs MakeConstructArgs();

    Effect* getEffect() const { return m_effect; }
    // Writes made to the effect since the panel was built; each write is one setter call.
    int getEffectWriteCount() const { return m_write_count; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;

    // Runs `write` (one setter call and the twin's update) under the player's lock. A panel that is being
    // destroyed writes nothing: a number box may still confirm its text while it leaves the tree.
    template <typename Write> void writeEffect(Write&& write) {
        if (m_effect == nullptr || isDestroyed()) {
            return;
        }
        // The player's lock guards every write; it is not recursive: nothing run under it may take it again.
        const PlayerLock lock(AppHost::Get().getPlayer());
        write();
        ++m_write_count;
    }

    // Whether a number box confirmed the value its twin already shows: a box confirms on Enter and again
    // when the focus leaves it, and only the first of these is a change. `range` is the twin's span.
    static bool SameAsTwin(double confirmed, double twin, double range) {
        return std::fabs(confirmed - twin) <= range * 1e-6;
    }

    // The panels' number boxes: font size 10, centred text, no background, border or padding, and no step
    // buttons. The suffix follows the number without a space.
    static Orv::SDoubleSpinBox* MakeDoubleBox(double value, double minimum, double maximum, bool plusSign,
                                              const char* suffix, const Orv::SDelegate<void(double)>& valueChanged);
    static Orv::SSpinBox* MakeIntBox(int32_t value, int32_t minimum, int32_t maximum, const char* suffix,
                                     const Orv::SDelegate<void(int32_t)>& valueChanged);
    // A column `width` wide: the caption centred over a fader and its number box. `leftMargin` keeps it
    // apart from the column before.
    static Orv::SWidget* MakeFaderColumn(Orv::SLabel* caption, Orv::SWidget* fader, Orv::SWidget* box, float width,
                                         float leftMargin = 0.0f);

    Effect* m_effect = nullptr; // owned by its channel

private:
    int m_write_count = 0;
};

class UIAbstractEffect::ConstructArgs : public Orv::SBox::ConstructArgs {
public:
    Effect* effect = nullptr;
};

} // namespace Qvk
