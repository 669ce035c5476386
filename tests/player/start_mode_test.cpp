/*
 * Checks how a command line becomes a start mode, by parsing each table row afresh and comparing
 * both the preview flag and the host handle.
 */
#include "player/start_mode.h"

#include <gtest/gtest.h>

namespace {

// Preview needs the p switch plus a whole, non-zero decimal number that fits a handle. Anything
// else gives preview false and host 0, so "12x" is not read as 12.
TEST(StartMode, OnlyPreviewWithAHandleLeavesFullScreen) {
    const struct {
        const wchar_t* arguments;
        bool preview;
        uintptr_t host;
    } cases[] = {
        {L"", false, 0},
        {L"/s", false, 0},
        {L"/S", false, 0},
        {L"/c", false, 0},
        {L"/c:2230", false, 0},
        {L"anything at all", false, 0},
        {L"/p 66078", true, 66078},
        {L"/P 66078", true, 66078},
        {L"  /p   66078  ", true, 66078},
        {L"/p:66078", true, 66078},
        {L"-p 42", true, 42},
        {L"/p", false, 0},  // no handle to draw into
        {L"/p 0", false, 0},
        {L"/p abc", false, 0},
        {L"/p 12x", false, 0},
        {L"/preview 12", false, 0},
        {L"/p 99999999999999999999999", false, 0},  // overflows any handle
    };
    for (const auto& c : cases) {
        const player::StartMode mode = player::ParseStartMode(c.arguments);
        EXPECT_EQ(mode.preview, c.preview) << c.arguments;
        EXPECT_EQ(mode.host, c.host) << c.arguments;
    }
}

}  // namespace
