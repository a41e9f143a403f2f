/*
 * Firmware update tests against a loopback TestAdapter. The fake prompts answer the file dialog
 * and the password, the button click starts the write, and the event loop is served until the
 * completion box appears. One test checks the written bytes and the single reset. The other uses
 * the adapter's timestamps to check that each erase acknowledgement is followed by at least 500 ms
 * before the next erase or page request.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bytes/little_endian.h"
#include "loopback_dialog.h"
#include "platform/control_ids.h"
#include "platform/string_ids.h"
#include "protocol/request_codes.h"
#include "support/temp_folder.h"
#include "support/test_adapter.h"

namespace {

TEST(ServiceButtons, FirmwareButtonWritesTheChosenFileIntoALoopbackAdapter) {
    TestAdapter adapter;
    adapter.SetPasswordText("pw");
    LoopbackDialog run;
    ASSERT_TRUE(run.Start(adapter.Start()));

    TempFolder folder;
    std::vector<uint8_t> firmware(1000);
    for (size_t i = 0; i < firmware.size(); ++i)
        firmware[i] = static_cast<uint8_t>(i * 3 + 7);
    FakePrompts& prompts = run.Prompts;
    prompts.OpenFileAnswers.push_back(folder.Write("fw.bin", firmware).u16string());
    prompts.EditTextAnswers.push_back(u"pw");
    // Boxes are cleared so that anything shown during Start does not count in the checks below.
    prompts.Boxes.clear();
    run.Click(ctl::UpdateFirmwareButton);

    const std::u16string complete = prompts.LoadString(ids::WriteComplete);
    ASSERT_TRUE(ServeUntilShown(prompts, complete, 10000));
    EXPECT_EQ(prompts.Texts().front(), complete);
    // The firmware image lands starting at address 0.
    EXPECT_EQ(adapter.Memory(0, firmware.size()), firmware);
    EXPECT_TRUE(ServeUntil([&] { return adapter.ResetCount() == 1; }, 5000));
}

TEST(ServiceButtons, EveryEraseSettlesItsWholeTimeBeforeTheAdapterGetsTheNextRequest) {
    TestAdapter adapter;
    adapter.SetPasswordText("pw");
    LoopbackDialog run;
    ASSERT_TRUE(run.Start(adapter.Start()));

    // The largest firmware: seven erases before its pages.
    TempFolder folder;
    // 0x70000 is 458752 bytes.
    const std::vector<uint8_t> firmware(0x70000, 0x5A);
    FakePrompts& prompts = run.Prompts;
    prompts.OpenFileAnswers.push_back(folder.Write("fw.bin", firmware).u16string());
    prompts.EditTextAnswers.push_back(u"pw");
    prompts.Boxes.clear();
    run.Click(ctl::UpdateFirmwareButton);
    // Waits for whichever box comes first, then requires it to be the completion.
    ASSERT_TRUE(ServeUntil([&] { return !prompts.Boxes.empty(); }, 30000));
    EXPECT_EQ(prompts.Texts().front(), prompts.LoadString(ids::WriteComplete));

    // Each erase acknowledgement against the next erase or page request of the write (the
    // keep-alive may come in between; it is no part of the write).
    const auto isCode = [](const TestAdapter::Datagram& d, uint16_t code) {
        // The request code is the little-endian 16-bit word at offset 8; only datagrams of at
        // least 12 bytes are examined.
        return d.bytes.size() >= 12 && GetU16(d.bytes, 8) == code;
    };
    const std::vector<TestAdapter::Datagram> received = adapter.Received();
    // next only moves forward, so each acknowledgement is matched against a request later than the
    // previous match.
    auto next = received.begin();
    int erases = 0;
    auto smallest = std::chrono::steady_clock::duration::max();
    for (const TestAdapter::Datagram& ack : adapter.Sent()) {
        if (!isCode(ack, REQ_ERASE_EEPROM))
            continue;
        ++erases;
        next = std::find_if(next, received.end(), [&](const TestAdapter::Datagram& d) {
            // Only strictly later datagrams carrying one of the two write codes count, which skips
            // keep-alives.
            return d.at > ack.at && (isCode(d, REQ_WRITE_EEPROM_DATA) || isCode(d, REQ_ERASE_EEPROM));
        });
        ASSERT_NE(next, received.end());
        const auto gap = next->at - ack.at;
        smallest = std::min(smallest, gap);
        // The failure message gives the offending gap in microseconds.
        EXPECT_GE(gap, std::chrono::milliseconds(500))
            << "erase " << erases << ": "
            << std::chrono::duration_cast<std::chrono::microseconds>(gap).count() << " us";
    }
    EXPECT_EQ(erases, 7);
    // The smallest gap is printed for inspection; the only bound enforced on it is the 500 ms
    // check above.
    std::printf("smallest settle gap %.3f ms\n",
                std::chrono::duration<double, std::milli>(smallest).count());
    EXPECT_EQ(adapter.Memory(0, firmware.size()), firmware);
}

} // namespace
