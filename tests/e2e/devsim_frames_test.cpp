// The real program against rq-devsim over a pseudo-terminal: frames travel through the real
// port, the packet splitter and the frame reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "platform/qt/QtSerialDevice.h"
#include "support/AppHarness.h"
#include "support/DevsimProcess.h"

using namespace rq;
using rq::test::AppHarness;

TEST(DevsimEndToEnd, ARegisteredHandlerSeesTheDecodedReply)
{
    test::DevsimProcess sim({"--free-text", "0"});
    ASSERT_TRUE(sim.ok());
    AppHarness h;
    h.useRealPort(sim.path());
    h.create();
    ASSERT_TRUE(h.showAndReturnToTerminal());
    ASSERT_TRUE(h.main().ComPort1().isOpen());

    std::array<std::uint8_t, 4> version{};
    int calls = 0;
    h.main().Reader().SetHandler('V', [&](std::uint8_t, std::span<const std::uint8_t> payload) {
        std::copy_n(payload.begin(), std::min(payload.size(), version.size()), version.begin());
        ++calls;
    });
    const std::array<std::uint8_t, 3> none{};
    h.main().SendFrame('v', 0, 0, none.data());
    ASSERT_TRUE(AppHarness::waitFor([&] { return calls > 0; }));
    EXPECT_EQ(version, (std::array<std::uint8_t, 4>{1, 74, 8, 1}));
}
