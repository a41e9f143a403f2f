// The user-interface thread stays free while the program writes to an adapter: a 10 ms timer
// keeps ticking through a whole 0x70000-byte firmware write against a loopback adapter. This
// measures the real event loop, so it takes real time (a few seconds: the adapter's flash
// settles 500 ms after each of the seven erases).
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "loopback_dialog.h"
#include "platform/control_ids.h"
#include "platform/string_ids.h"
#include "protocol/request_codes.h"
#include "support/temp_folder.h"
#include "support/test_adapter.h"

namespace {

TEST(UiResponsiveness, FullFirmwareWriteLeavesTheTimerTicking) {
    TestAdapter adapter;
    adapter.SetPasswordText("pw");
    LoopbackDialog run;
    ASSERT_TRUE(run.Start(adapter.Start()));

    TempFolder folder;
    std::vector<uint8_t> firmware(0x70000);
    for (size_t i = 0; i < firmware.size(); ++i)
        firmware[i] = static_cast<uint8_t>(i * 7 + (i >> 12));
    FakePrompts& prompts = run.Prompts;
    prompts.OpenFileAnswers.push_back(folder.Write("fw.bin", firmware).u16string());
    prompts.EditTextAnswers.push_back(u"pw");
    prompts.Boxes.clear();

    QElapsedTimer elapsed;
    qint64 last = -1;
    qint64 longestGap = 0;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = elapsed.elapsed();
        if (last >= 0)
            longestGap = std::max(longestGap, now - last);
        last = now;
    });
    elapsed.start();
    tick.start();
    run.Click(ctl::UpdateFirmwareButton);

    const std::u16string complete = prompts.LoadString(ids::WriteComplete);
    const bool done = ServeUntilShown(prompts, complete, 60000);
    tick.stop();
    ASSERT_TRUE(done) << prompts.Texts().size() << " boxes; the adapter received "
                      << adapter.ReceivedCount() << " datagrams";
    EXPECT_EQ(prompts.Texts().front(), complete);
    EXPECT_EQ(adapter.Memory(0, firmware.size()), firmware);

    RecordProperty("longest_timer_gap_ms", static_cast<int>(longestGap));
    RecordProperty("write_ms", static_cast<int>(elapsed.elapsed()));
    std::cout << "longest gap between 10 ms ticks: " << longestGap << " ms over a "
              << elapsed.elapsed() << " ms write\n";
    // A blocking settle would leave gaps of 500 ms and more; the bound leaves room for a loaded
    // machine (a quiet one shows well under 50 ms).
    EXPECT_LT(longestGap, 250);
}

TEST(UiResponsiveness, BoxOpenedByTheTimerLeavesItTicking) {
    // The probe of a write goes unanswered, so the 500 ms timer shows "device not responding".
    // While that box stays open, the timer keeps sending the chosen adapter its keep-alive
    // (every 5000 ms).
    TestAdapter adapter;
    adapter.SetPasswordText("pw");
    LoopbackDialog run;
    ASSERT_TRUE(run.Start(adapter.Start()));
    // The start's reading ends first: left waiting, it would be reported too.
    ASSERT_TRUE(ServeUntil([&] { return run.Dialog.State().ReadRequest.Word == 0; }, 5000));
    adapter.SetSilent(true);

    TempFolder folder;
    FakePrompts& prompts = run.Prompts;
    prompts.OpenFileAnswers.push_back(
        folder.Write("fw.bin", std::vector<uint8_t>(0x10000, 0x5A)).u16string());
    prompts.EditTextAnswers.push_back(u"pw");
    prompts.Boxes.clear();
    const auto keepAlives = [&] {
        int count = 0;
        for (const TestAdapter::Datagram& d : adapter.Received())
            count += d.bytes.size() >= 12 && d.bytes[8] == REQ_FREEZE_DHCP ? 1 : 0;
        return count;
    };
    const std::u16string notResponding = prompts.LoadString(ids::DeviceNotResponding);
    int whileOpen = -1;
    prompts.DuringMessageBox = [&] {
        if (prompts.Boxes.back().Text != notResponding)
            return;
        const int before = keepAlives();
        ServeUntil([] { return false; }, 6000); // the box stays open, its event loop running
        whileOpen = keepAlives() - before;
    };
    run.Click(ctl::UpdateFirmwareButton);
    ASSERT_TRUE(ServeUntil([&] { return whileOpen >= 0; }, 10000)) << "no box";
    EXPECT_EQ(prompts.Texts(), std::vector<std::u16string>{notResponding});
    EXPECT_GE(whileOpen, 1) << "no keep-alive while the box was open";
}

} // namespace
