// The test X server's keys and buttons as the fixtures leave them: keys pressed through pressKeys are up
// again, keys held through HeldKeys come up when it goes (also when a test stops in between), and whatever a
// test left down is found and released.

#include "tests/support/XServerTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TestSupport::HeldInput;
using TestSupport::ReleaseHeldInput;
using TestSupport::XServer;

class XServerInputTest : public TestSupport::XServerTest {
protected:
    void TearDown() override { ReleaseHeldInput(*s_server); }
};

TEST_F(XServerInputTest, WhatATestLeftDownIsFoundAndReleased) {
    ASSERT_TRUE(s_server->xdotool({"keydown", "Control_L", "Shift_L"}));
    ASSERT_TRUE(s_server->xdotool({"mousedown", "1"}));
    const std::vector<std::string> held = {"Control_L", "Shift_L", "button 1"};
    EXPECT_EQ(HeldInput(*s_server), held);
    EXPECT_EQ(ReleaseHeldInput(*s_server), held);
    EXPECT_TRUE(HeldInput(*s_server).empty());
    EXPECT_TRUE(ReleaseHeldInput(*s_server).empty()) << "nothing is left to release";
}

TEST_F(XServerInputTest, PressedKeysAreUpAgain) {
    const std::vector<std::vector<std::string>> presses = {
        {"a"},
        {"ctrl+a"},
        {"--delay", "5", "shift+Tab", "Return"},
        {"--clearmodifiers", "ctrl+plus"},
    };
    for (const std::vector<std::string>& keys : presses) {
        SCOPED_TRACE(keys.back());
        EXPECT_TRUE(pressKeys(keys));
        EXPECT_TRUE(HeldInput(*s_server).empty());
    }
    // A key still down (as after an xdotool that ended between a press and its release) comes up as well.
    ASSERT_TRUE(s_server->xdotool({"keydown", "Return"}));
    EXPECT_TRUE(pressKeys({"Return"}));
    EXPECT_TRUE(HeldInput(*s_server).empty());
}

TEST_F(XServerInputTest, HeldKeysComeUpWhenTheHolderGoes) {
    {
        XServer::HeldKeys held(*s_server, {"Shift_L+Control_L"});
        ASSERT_TRUE(held.pressed());
        EXPECT_EQ(HeldInput(*s_server), (std::vector<std::string>{"Control_L", "Shift_L"}));
    }
    EXPECT_TRUE(HeldInput(*s_server).empty());

    XServer::HeldKeys early(*s_server, {"Alt_L"});
    EXPECT_EQ(HeldInput(*s_server), std::vector<std::string>{"Alt_L"});
    EXPECT_TRUE(early.release());
    EXPECT_TRUE(HeldInput(*s_server).empty());
    ASSERT_TRUE(s_server->xdotool({"keydown", "Alt_L"}));
    EXPECT_TRUE(early.release()) << "a second release does nothing";
    EXPECT_EQ(HeldInput(*s_server), std::vector<std::string>{"Alt_L"});
}

} // namespace
