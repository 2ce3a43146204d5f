#include "orvapp/window/SGlobalTickObject.h"
#include "tests/orvapp/AppWindowTestSupport.h"

#include <gtest/gtest.h>

#include <string>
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
