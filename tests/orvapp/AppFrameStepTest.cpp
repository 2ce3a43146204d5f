#include "orvapp/window/SGlobalTickObject.h"
#include "tests/orvapp/AppWindowTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using OrvAppTesting::BareWindow;
using OrvAppTesting::ClockedImpl;
using OrvAppTesting::RecordingHandler;

namespace {

// Counts the frames and keeps their deltas.
struct FrameLog {
    std::vector<float> deltas;
    void attach(ClockedImpl& impl) {
        impl.setTickCallback([this](float delta) { deltas.push_back(delta); });
    }
};

class Ticker : public Orv::SGlobalTickObject {
public:
    Ticker(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void onBeginTick() override { m_log.push_back(m_name + " begin"); }
    void onTick(float delta) override { m_log.push_back(m_name + " tick " + RecordingHandler::num(delta)); }
    void onEndTick() override { m_log.push_back(m_name + " end"); }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

} // namespace

TEST(AppFrameStepTest, FramesAreDueEveryIntervalAndTheFirstDeltaIsZero) {
    EXPECT_EQ(Orv::SApplication_Impl::FrameInterval(60), 16666);
    EXPECT_EQ(Orv::SApplication_Impl::FrameInterval(30), 33333);
    EXPECT_EQ(Orv::SApplication_Impl::FrameInterval(144), 6944);

    ClockedImpl impl;
    FrameLog frames;
    frames.attach(impl);
    impl.frameStep(); // due at once
    ASSERT_EQ(frames.deltas.size(), 1u);
    EXPECT_EQ(frames.deltas[0], 0.0f);
    // Not yet due: sleeps until the due time and returns without a frame (never two frames in one call).
    impl.advance(1000);
    impl.frameStep();
    EXPECT_EQ(frames.deltas.size(), 1u);
    ASSERT_EQ(impl.sleeps.size(), 1u);
    EXPECT_EQ(impl.sleeps[0], 1000000 + 16666);
    impl.frameStep(); // the clock now stands at the due time
    ASSERT_EQ(frames.deltas.size(), 2u);
    EXPECT_FLOAT_EQ(frames.deltas[1], 0.016666f);
    EXPECT_EQ(impl.getNextFrameTime(), 1000000 + 2 * 16666);

    // Without sleeping while idle, a call before the due time returns at once.
    impl.setSleepWhileIdling(false);
    impl.frameStep();
    EXPECT_EQ(impl.sleeps.size(), 1u);
    EXPECT_EQ(frames.deltas.size(), 2u);
}

TEST(AppFrameStepTest, ALateFrameIsFollowedByBackToBackFramesUntilTheScheduleCatchesUp) {
    ClockedImpl impl;
    impl.setSleepWhileIdling(false);
    FrameLog frames;
    frames.attach(impl);
    impl.frameStep();
    impl.advance(300000); // 0.3 s late
    int backToBack = 0;
    while (true) {
        const size_t before = frames.deltas.size();
        impl.frameStep();
        if (frames.deltas.size() == before) {
            break;
        }
        ++backToBack;
    }
    // 300000 / 16666 = 18 intervals were missed, each made up by one call.
    EXPECT_EQ(backToBack, 18);
    EXPECT_FLOAT_EQ(frames.deltas[1], 0.3f);
    EXPECT_EQ(frames.deltas[2], 0.0f); // same clock reading
    EXPECT_GT(impl.getNextFrameTime(), impl.now());
}

TEST(AppFrameStepTest, MoreThanHalfASecondBehindRestartsTheScheduleAndMovesTimeOnByHalfASecondAtMost) {
    ClockedImpl impl;
    FrameLog frames;
    frames.attach(impl);
    impl.frameStep();
    impl.advance(16666 + 500001);
    impl.frameStep();
    ASSERT_EQ(frames.deltas.size(), 2u);
    EXPECT_FLOAT_EQ(frames.deltas[1], 0.5f);
    EXPECT_EQ(impl.getNextFrameTime(), impl.now() + 16666);
    // Exactly half a second behind is not yet a restart.
    impl.advance(16666 + 500000);
    impl.frameStep();
    EXPECT_GT(frames.deltas[2], 0.5f);
    // A machine that needs longer than that for every frame still sees time pass, half a second a frame.
    for (int frame = 0; frame < 3; ++frame) {
        impl.advance(2000000);
        impl.frameStep();
        EXPECT_FLOAT_EQ(frames.deltas.back(), 0.5f);
    }
    EXPECT_EQ(frames.deltas.size(), 6u);
}

TEST(AppFrameStepTest, NoLimitTicksOnEveryCallWithTheMeasuredDelta) {
    ClockedImpl impl;
    impl.setMaxFrameRate(0);
    FrameLog frames;
    frames.attach(impl);
    impl.frameStep();
    impl.advance(1000);
    impl.frameStep();
    impl.frameStep();
    ASSERT_EQ(frames.deltas.size(), 3u);
    EXPECT_EQ(frames.deltas[0], 0.0f);
    EXPECT_FLOAT_EQ(frames.deltas[1], 0.001f);
    EXPECT_EQ(frames.deltas[2], 0.0f);
    EXPECT_TRUE(impl.sleeps.empty());
}

TEST(AppFrameStepTest, ChangingTheRateKeepsThePendingDueTime) {
    ClockedImpl impl;
    impl.setSleepWhileIdling(false);
    FrameLog frames;
    frames.attach(impl);
    impl.frameStep();
    const int64_t due = impl.getNextFrameTime();
    impl.setMaxFrameRate(30);
    EXPECT_EQ(impl.getNextFrameTime(), due);
    impl.advance(16666);
    impl.frameStep(); // due under the old schedule
    EXPECT_EQ(frames.deltas.size(), 2u);
    EXPECT_EQ(impl.getNextFrameTime(), due + 33333);
}

// Frames that only follow something moving by itself come at the follow rate, on a schedule of their own that
// does not catch up on the full rate's; input brings the full rate back at once, and the follow rate never raises
// the configured one.
TEST(AppFrameStepTest, FollowingFramesComeAtTheFollowRateAndInputBringsTheFullRateBack) {
    ClockedImpl impl;
    impl.setMaxFrameRate(80);
    impl.setFollowFrameRate(30);
    std::vector<int64_t> at;
    impl.setTickCallback([&](float) {
        at.push_back(impl.now());
        impl.requestFollowFrame(); // a playing song asks in every frame
    });
    impl.advance(2000000); // past any input
    impl.frameStep();
    impl.frameStep(); // asked for following only: paced at 30 from the last frame
    ASSERT_EQ(at.size(), 1u);
    for (int i = 0; i < 6; ++i) {
        impl.frameStep();
    }
    ASSERT_GE(at.size(), 4u);
    EXPECT_TRUE(impl.isFollowPaced());
    for (size_t i = 1; i < at.size(); ++i) {
        EXPECT_EQ(at[i] - at[i - 1], Orv::SApplication_Impl::FrameInterval(30)) << "frame " << i;
    }

    // A message while the step waits for the next follow frame: a frame at once (its full-rate time has passed),
    // then the full rate without frames to catch up, for a second.
    impl.advance(20000);
    impl.noteInput();
    const int64_t input = impl.now();
    at.clear();
    for (int i = 0; i < 8; ++i) {
        impl.frameStep();
    }
    ASSERT_GE(at.size(), 3u);
    EXPECT_FALSE(impl.isFollowPaced());
    EXPECT_EQ(at[0], input);
    for (size_t i = 1; i < at.size(); ++i) {
        EXPECT_EQ(at[i] - at[i - 1], Orv::SApplication_Impl::FrameInterval(80)) << "frame " << i;
    }

    // A follow rate above the configured one paces at the configured one.
    impl.setFollowFrameRate(120);
    impl.advance(2000000);
    impl.frameStep();
    at.clear();
    for (int i = 0; i < 6; ++i) {
        impl.frameStep();
    }
    EXPECT_FALSE(impl.isFollowPaced());
    ASSERT_GE(at.size(), 2u);
    EXPECT_EQ(at[1] - at[0], Orv::SApplication_Impl::FrameInterval(80));
}

TEST(AppFrameStepTest, OneTickCallsTickObjectsHooksAndWindowsInOrder) {
    ClockedImpl impl;
    std::vector<std::string> log;
    impl.setBeginTickCallback([&](float) { log.push_back("app begin"); });
    impl.setTickCallback([&](float) { log.push_back("app tick"); });
    Ticker first(log, "A");
    RecordingHandler handlerOne(log, "w1");
    RecordingHandler handlerTwo(log, "w2");
    auto* one = new BareWindow(nullptr, &handlerOne);
    auto* two = new BareWindow(nullptr, &handlerTwo);
    Orv::SWindowStyle unmanaged;
    unmanaged.unmanaged = true;
    RecordingHandler quiet(log, "unmanaged");
    auto* hidden = new BareWindow(&unmanaged, &quiet);
    {
        Ticker second(log, "B");
        impl.frameStep();
    }
    const std::vector<std::string> expected = {"A begin",    "A tick 0",   "B begin",  "B tick 0", "app begin",
                                               "w1: tick 0", "w2: tick 0", "app tick", "A end",    "B end"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(impl.getWindows().size(), 2); // the unmanaged window is not listed

    // A destroyed window leaves a null entry that the next tick removes; B is gone from the tick list.
    one->destroy();
    EXPECT_EQ(impl.getWindows().size(), 2);
    EXPECT_EQ(*impl.getWindows().begin(), nullptr);
    log.clear();
    impl.tick(0.5f);
    EXPECT_EQ(log,
              (std::vector<std::string>{"A begin", "A tick 0.5", "app begin", "w2: tick 0.5", "app tick", "A end"}));
    EXPECT_EQ(impl.getWindows().size(), 1);
    two->destroy();
    hidden->destroy();
}

TEST(AppFrameStepTest, AWindowDestroyedDuringItsOwnTickIsSkippedSafely) {
    ClockedImpl impl;
    std::vector<std::string> log;
    struct SelfDestroying : RecordingHandler {
        using RecordingHandler::RecordingHandler;
        void onTick(float delta) override {
            RecordingHandler::onTick(delta);
            getAppWindow()->destroy();
        }
    } handler(log, "gone");
    RecordingHandler survivor(log, "kept");
    new BareWindow(nullptr, &handler);
    auto* kept = new BareWindow(nullptr, &survivor);
    impl.tick(0.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"gone: tick 0", "kept: tick 0"}));
    EXPECT_EQ(impl.getWindows().size(), 1);
    kept->destroy();
}

TEST(AppFrameStepTest, TickObjectsOutlivingTheApplicationLeaveQuietly) {
    std::vector<std::string> log;
    Ticker* late = nullptr;
    {
        ClockedImpl impl;
        late = new Ticker(log, "late");
        EXPECT_EQ(impl.getTickObjects().size(), 1);
    }
    EXPECT_EQ(Orv::SApplication_Impl::s_instance, nullptr);
    delete late; // nothing to unlink from
}

namespace {

// A widget-like animation: asks for the next frame in each of its first `frames` ticks.
class Animation : public Orv::SGlobalTickObject {
public:
    Animation(Orv::SApplication_Impl& impl, int frames) : m_impl(impl), m_left(frames) {}
    void onTick(float) override {
        ++ticks;
        if (m_left > 0) {
            --m_left;
            m_impl.requestFrame();
        }
    }
    int ticks = 0;

private:
    Orv::SApplication_Impl& m_impl;
    int m_left;
};

} // namespace

TEST(AppIdlePumpTest, WithNothingAskedThePumpWaitsAndTheFrameAfterAWaitMovesOneInterval) {
    ClockedImpl impl;
    FrameLog frames;
    frames.attach(impl);
    impl.idleStep(); // the first frame is always wanted
    ASSERT_EQ(frames.deltas.size(), 1u);
    // Nobody asked in that frame: the pump waits, up to the limit, and ticks nothing.
    impl.idleStep();
    EXPECT_EQ(frames.deltas.size(), 1u);
    ASSERT_EQ(impl.waits.size(), 1u);
    EXPECT_EQ(impl.waits[0], impl.getIdleWaitLimit());
    EXPECT_EQ(impl.getIdleTimeouts(), 1);
    // The limit ran out (a timer due): its frame runs at once and moves time on as a late frame does, by half
    // a second at most.
    impl.idleStep();
    ASSERT_EQ(frames.deltas.size(), 2u);
    EXPECT_FLOAT_EQ(frames.deltas[1], 0.5f);
    EXPECT_TRUE(impl.sleeps.empty());
    // Woken after 5 s instead, the frame moves time on by one interval: nothing moved meanwhile, and what
    // starts with it (a hover fade) starts from its beginning.
    impl.wokenAfter = 5000000;
    impl.idleStep();
    EXPECT_EQ(frames.deltas.size(), 2u);
    impl.idleStep();
    ASSERT_EQ(frames.deltas.size(), 3u);
    EXPECT_FLOAT_EQ(frames.deltas[2], 0.016666f);
    EXPECT_EQ(impl.waits.size(), 2u);
    EXPECT_EQ(impl.getIdleWaits(), 2);
    EXPECT_EQ(impl.getIdleTimeouts(), 1);
}

TEST(AppIdlePumpTest, AnAnimationAskingEveryTickGetsThePacedFramesAndTheWaitFollowsItsEnd) {
    ClockedImpl impl;
    FrameLog frames;
    frames.attach(impl);
    Animation animation(impl, 30);
    // 200 pump turns without messages: the animation's 30 frames plus the first one and the one after it,
    // every frame one interval after the one before (the turns in between sleep until it is due).
    for (int turn = 0; turn < 200; ++turn) {
        impl.idleStep();
        if (!impl.waits.empty()) {
            break;
        }
    }
    EXPECT_EQ(animation.ticks, 31);
    ASSERT_EQ(frames.deltas.size(), 31u);
    for (size_t i = 1; i < frames.deltas.size(); ++i) {
        EXPECT_FLOAT_EQ(frames.deltas[i], 0.016666f) << "frame " << i;
    }
    EXPECT_EQ(impl.sleeps.size(), 30u);
    EXPECT_EQ(impl.waits.size(), 1u) << "the pump waits once the animation stopped asking";
}

TEST(AppIdlePumpTest, AWakeEndsTheWaitAndInputKeepsFramesGoingForASecond) {
    ClockedImpl impl;
    FrameLog frames;
    frames.attach(impl);
    impl.setIdleWaitLimit(-1);
    impl.idleStep();
    impl.wokenAfter = 5000000; // a message or another thread ends the wait after 5 s
    impl.idleStep();
    ASSERT_EQ(impl.waits.size(), 1u);
    EXPECT_EQ(impl.waits[0], -1) << "no limit: only a wake-up ends it";
    EXPECT_EQ(impl.getIdleTimeouts(), 0);
    // Frames go on for a second after the wake-up, paced, whether or not anyone asks.
    const int64_t woken = impl.now();
    while (impl.waits.size() == 1u && impl.now() - woken < 2000000) {
        impl.idleStep();
    }
    const auto paced = static_cast<int64_t>(frames.deltas.size()) - 1;
    EXPECT_GE(paced, 1000000 / 16666) << "the second after the wake-up is paced";
    EXPECT_LE(paced, 1000000 / 16666 + 2);
    EXPECT_EQ(impl.waits.size(), 2u) << "then the pump waits again";

    // A dispatched message does the same: the next frame comes (at its due time), not another wait.
    const size_t before = frames.deltas.size();
    impl.noteInput();
    for (int turn = 0; turn < 3 && frames.deltas.size() == before; ++turn) {
        impl.idleStep();
    }
    EXPECT_EQ(frames.deltas.size(), before + 1);
    EXPECT_EQ(impl.waits.size(), 2u);
}

TEST(AppIdlePumpTest, AWakeFromAnotherThreadEndsARealWait) {
    ClockedImpl impl;
    impl.realWaits = true;
    impl.setIdleWaitLimit(-1); // only the wake-up can end it: a lost wake-up hangs the test
    impl.idleStep();
    std::thread other([] { Orv::SApplication_Impl::Wake(); });
    impl.idleStep();
    other.join();
    EXPECT_EQ(impl.getIdleWaits(), 1);
    EXPECT_EQ(impl.getIdleTimeouts(), 0);
    FrameLog frames;
    frames.attach(impl);
    impl.idleStep();
    EXPECT_EQ(frames.deltas.size(), 1u) << "the wake-up's frame";
}

TEST(AppIdlePumpTest, ATickObjectThatWantsFramesKeepsThemComing) {
    ClockedImpl impl;
    struct Watcher : Orv::SGlobalTickObject {
        bool wantsFrames() const override { return true; }
    } watcher;
    for (int turn = 0; turn < 20; ++turn) {
        impl.idleStep();
    }
    EXPECT_TRUE(impl.waits.empty());
}
