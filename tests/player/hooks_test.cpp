/*
 * Tests which mouse messages and keys end the screensaver, then how the hook module acts on them.
 * The fixture joins the module to a fake hook API and a close counter; tests install the hooks
 * first and then call the hook procedures directly, as the system would. Ending input removes both
 * hooks and runs the close callback. The return value tells whether the input is swallowed (1) or
 * passed on (0).
 */
#include "player/hooks.h"

#include <gtest/gtest.h>

#include "fakes/player_fakes.h"

namespace {

using namespace player::input;

TEST(HookDecisions, OnlyLeftAndRightPressesEndFromTheMouse) {
    const struct {
        uint32_t message;
        bool ends;
    } cases[] = {
        {kLeftButtonDown, true}, {kRightButtonDown, true}, {kMouseMove, false},
        {kLeftButtonUp, false},  {kRightButtonUp, false},  {kMiddleButtonDown, false},
        {kMouseWheel, false},
    };
    for (const auto& c : cases) EXPECT_EQ(player::MouseMessageEnds(c.message), c.ends) << c.message;
}

TEST(HookDecisions, OnlyEnterEscapeAndSpaceEndFromTheKeyboard) {
    const struct {
        uint32_t key;
        bool ends;
    } cases[] = {
        {kKeyReturn, true},
        {kKeyEscape, true},
        {kKeySpace, true},
        {'A', false},
        {0x25, false} /* left arrow */,
        {0x10, false} /* shift */,
        {0x09, false} /* tab */,
    };
    // Keys are Windows virtual-key codes, in which a letter has the value of its capital, hence
    // 'A'.
    for (const auto& c : cases) EXPECT_EQ(player::KeyEnds(c.key), c.ends) << c.key;
}

class HookModuleTest : public ::testing::Test {
  protected:
    fakes::StepLog log;
    fakes::FakeHookApi api{log};
    int closes = 0;
    // Declared after the API and the counter because it is built from both.
    player::HookModule hooks{api, [this] { ++closes; }};
};

TEST_F(HookModuleTest, InstallingTwiceKeepsTheHooksAndAFailedOneStaysEmpty) {
    api.failKeyboard = true;
    hooks.InstallHooks();
    const uintptr_t mouse = hooks.MouseHandle();
    EXPECT_NE(mouse, 0u);
    EXPECT_EQ(hooks.KeyboardHandle(), 0u);

    api.failKeyboard = false;
    // The second call retries only the hook whose handle is 0, so the log holds one mouse install
    // and two keyboard installs.
    hooks.InstallHooks();
    EXPECT_EQ(hooks.MouseHandle(), mouse);
    EXPECT_NE(hooks.KeyboardHandle(), 0u);
    EXPECT_EQ(log,
              (fakes::StepLog{"InstallMouseHook", "InstallKeyboardHook", "InstallKeyboardHook"}));
}

TEST_F(HookModuleTest, EndingPressRemovesBothHooksClosesOnceAndSwallowsTheClick) {
    hooks.InstallHooks();
    EXPECT_EQ(hooks.MouseHookProc(kMouseMove), 0);
    EXPECT_EQ(hooks.KeyboardHookProc('Q'), 0);
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(api.installed.size(), 2u);

    EXPECT_EQ(hooks.MouseHookProc(kRightButtonDown), 1);
    EXPECT_EQ(closes, 1);
    // One ending press takes down both hooks, not just the one that saw it.
    EXPECT_TRUE(api.installed.empty());
    EXPECT_EQ(hooks.MouseHandle(), 0u);
    EXPECT_EQ(hooks.KeyboardHandle(), 0u);

    // Removing again unhooks nothing twice.
    hooks.RemoveHooks();
    EXPECT_EQ(std::count(log.begin(), log.end(), "Unhook"), 2);
}

TEST_F(HookModuleTest, EndingKeyPassesTheKeyOn) {
    hooks.InstallHooks();
    // Unlike an ending click, which returns 1, an ending key returns 0.
    EXPECT_EQ(hooks.KeyboardHookProc(kKeyEscape), 0);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(api.installed.empty());
}

}  // namespace
