#pragma once

#include "orvgui/widget/SBorder.h"

#include <cstdint>

namespace Qvk {

// A short message in the main window's tip area: it rises into place and fades in, stays for its duration,
// then moves on upwards and fades out, and is destroyed one second after its duration. Kind 1 (a warning)
// is written in orange, kind 0 in white. GUI thread only.
class UITipBox : public Orv::SBorder {
    ORV_REFLECT_BODY(UITipBox);

public:
    class ConstructArgs;

    UITipBox();
    ~UITipBox() override;
    static ConstructArgs MakeConstructArgs();

    int32_t getKind() const { return m_kind; }
    float getElapsed() const { return m_elapsed; }
    float getDuration() const { return m_duration; }
    const Orv::U8String& getText() const { return m_text; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onTick(float seconds) override;

private:
    int32_t m_kind = 0;
    float m_elapsed = 0.0f;  // seconds since the tip was made
    float m_duration = 2.0f; // seconds it stays before it leaves
    Orv::U8String m_text;
};

class UITipBox::ConstructArgs : public Orv::SBorder::ConstructArgs {
public:
    ConstructArgs();
    void construct() override;
    // The "normal", "non-init" (entering) and "remove" (leaving) looks.
    void setupDefaultStyle();

    Orv::U8String text;
    int32_t kind = 0;      // 0 ordinary, 1 warning
    float duration = 2.0f; // seconds
};

} // namespace Qvk
