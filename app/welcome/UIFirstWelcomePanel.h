#pragma once

#include "orvcore/string/U8String.h"
#include "orvgui/widget/SBox.h"

#include <cstdint>

namespace Orv {
class SBorder;
class SButtonBox;
class SEffectView;
class SLabel;
} // namespace Orv

namespace Qvk {

class SFWBk;

// The welcome shown over the whole main window at the first start: over the moving field of grass and lights
// it opens the example song "welcome-demo", plays it softly and shows six welcome lines one after another;
// then its "开启" button comes up. A click blurs the scene into white and fades the panel out while the music
// rises to full volume, and the panel destroys itself, leaving the song open and playing. The close button at
// the top right closes the main window in every stage. Made by the class factory as "UIFirstWelcomePanel".
// GUI thread only.
class UIFirstWelcomePanel : public Orv::SBox {
    ORV_REFLECT_BODY(UIFirstWelcomePanel);

public:
    class ConstructArgs;

    // The script's stages: 0 waiting, 1 to 11 the lines (odd: a line shows, even: faded out between lines),
    // 12 the start button is up, 100 to 103 leaving after the click.
    enum Stage : uint8_t { Waiting = 0, ButtonShown = 12, Clicked = 100, Blurring = 101, FadingOut = 102, Gone = 103 };
    // The example the panel plays, by its name in the examples package.
    static constexpr const char* SongName = "welcome-demo";
    // The six lines, in order.
    static const char* const Lines[6];

    UIFirstWelcomePanel();
    ~UIFirstWelcomePanel() override;
    static ConstructArgs MakeConstructArgs();

    uint8_t getStage() const { return m_stage; }
    // Seconds since the first tick.
    float getTotalTime() const { return m_total_time; }
    bool isMusicStarted() const { return m_music_started; }
    // 0 none, 1 lowering the volume, 2 raising it to full.
    int8_t getVolumeMode() const { return m_volume_mode; }

    // The parts of the panel (owned by its widget tree).
    SFWBk* getBackground() const { return m_background; }
    Orv::SButtonBox* getStartButton() const { return m_start_button; }
    Orv::SButtonBox* getCloseButton() const { return m_close_button; }
    Orv::SEffectView* getBlurOverlay() const { return m_blur_overlay; }
    Orv::SBorder* getWhiteCover() const { return m_white_cover; }
    Orv::SBox* getContentBox() const { return m_content_box; }
    Orv::SLabel* getMessageLabel() const { return m_message_label; }

    // The start button's click: the music goes down and comes back at full volume, the viewer speeds up to
    // 300 units a second, and the leaving sequence begins.
    void onStartButtonClick();
    // The close button's click: the main window's usual closing path, through its native window (nothing
    // while the panel's window has none).
    void onCloseButtonClick() override;

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    // The box's construction, then the panel's tree; the start button starts in its "hidden" state.
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    // Drives the welcome script, the music's volume and the leaving sequence (nothing in the first 2 s).
    void onTick(float seconds) override;

private:
    // The step of the script that is due, if any.
    void runScript();
    void nextStage(bool resetTime = true);
    // Opens the example song and starts it at volume 0 (stage 0); nothing when it cannot be had.
    void openSong();
    void showLine(const char* text);
    void stepVolume(float seconds);
    Orv::U8String packagePath() const;

    SFWBk* m_background = nullptr; // the widgets are owned by the tree
    Orv::SButtonBox* m_start_button = nullptr;
    Orv::SButtonBox* m_close_button = nullptr;
    Orv::SEffectView* m_blur_overlay = nullptr;
    Orv::SBorder* m_white_cover = nullptr;
    Orv::SBox* m_content_box = nullptr;
    Orv::SLabel* m_message_label = nullptr;
    Orv::U8String m_examples_package;
    uint8_t m_stage = Waiting;
    float m_total_time = 0.0f;
    float m_stage_time = 0.0f;
    bool m_music_started = false; // the song plays; its volume is being raised to 0.4
    int8_t m_volume_mode = 0;
    // Seconds spent raising the volume (mode 2): the rise starts after 2 s.
    float m_raise_delay = 0.0f;
};

class UIFirstWelcomePanel::ConstructArgs : public Orv::SBox::ConstructArgs {
public:
    // The panel's fade: opacity over 4 s, and the "hidden" state at opacity 0.
    void construct() override;

    // "": the examples package shipped with the program. Tests point it at another file.
    Orv::U8String examplesPackage;
};

} // namespace Qvk
