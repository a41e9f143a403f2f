// A lost datagram costs a re-send, never what the adapter stores. One in-process adapter at
// 127.0.0.2 holds a configuration of 36 entries (three entry pages), stored by the program's own
// Save; the network loses, delays, repeats or reorders one datagram at a time, or the adapter
// stops answering.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bytes/little_endian.h"
#include "dialog/reply_handler.h"
#include "dialog/request_resend.h"
#include "dialog/save_settings.h"
#include "dialog/write_pump.h"
#include "platform/string_ids.h"
#include "protocol/protocol.h"
#include "support/adapter_link.h"
#include "support/fake_table_ctrl.h"
#include "support/reply_datagram.h"
#include "support/test_adapter.h"
#include "support/write_start_checks.h"

namespace {

using Fault = TestAdapter::Fault;

constexpr uint32_t Entries = 36;
constexpr uint32_t ReadVin = 0x00000005;

uint32_t PageWord(uint16_t page) {
    return MakeRequestWord(REQ_READ_EEPROM_DATA, page);
}

class Rig {
public:
    Rig() {
        f.State.ParamList = &table;
        SelectAdapter(f, u"127.0.0.2");
        f.SetClock(100000);
        link.Attach("127.0.0.2", a);
    }

    /// Stores a configuration of `Entries` entries in the adapter with Save settings, and lets
    /// the re-read that follows it end; then forgets what was shown, sent and received.
    void StoreConfiguration() {
        f.FillSavableForm();
        f.State.FirmwareVersion = 0x200;
        f.SelectTeleType(SavableType);
        for (uint32_t i = 0; i < Entries; ++i)
            f.State.SelectedParamMap[ParamKey{SavableBand + i, 0, 0}] = ParamSetting{1, 0};
        f.Prompts.EditTextAnswers.push_back(u"");
        OnSaveSettings(f.State);
        link.Run(3000);
        ASSERT_EQ(f.Prompts.Texts(), std::vector<std::u16string>{u"#111"});
        ASSERT_EQ(f.State.SelectedParamMap.size(), Entries);
        stored = a.Memory(TestAdapter::SettingsFirstPage, 4 * TestAdapter::PageBytes);
        f.Prompts.Boxes.clear();
        a.ClearReceived();
        a.ClearFaults();
    }

    uint32_t LastSentWord() const { return GetU32(f.Socket.SentDatagrams.back().Data, 8); }
    /// Request words the adapter received, in order.
    std::vector<uint32_t> Received() const {
        std::vector<uint32_t> words;
        for (const auto& d : a.Received())
            words.push_back(GetU32(d.bytes, 8));
        return words;
    }
    size_t Received(uint32_t word) const {
        const auto words = Received();
        return static_cast<size_t>(std::count(words.begin(), words.end(), word));
    }
    size_t Erases() const {
        const auto words = Received();
        return static_cast<size_t>(std::count_if(words.begin(), words.end(), [](uint32_t w) {
            return static_cast<uint16_t>(w) == REQ_ERASE_EEPROM;
        }));
    }
    /// The reading ended with the adapter's whole configuration in the list.
    void ExpectWholeReading() const {
        EXPECT_EQ(f.State.ConfigRead, 1u);
        EXPECT_EQ(f.State.SelectedParamMap.size(), Entries);
        EXPECT_EQ(table.ItemCount(), static_cast<int>(Entries));
        EXPECT_EQ(f.State.ConfigImage,
                  a.Memory(TestAdapter::SettingsFirstPage, f.State.ConfigImage.size()));
    }

    DialogFixture f;
    FakeTableCtrl table;
    TestAdapter a;
    AdapterLink link{f};
    std::vector<uint8_t> stored;
};

/// The savable type with a band for every entry, so that each entry's frame offset is known.
class RequestResendTest : public SavableTypeTest {
protected:
    void SetUp() override {
        SavableTypeTest::SetUp();
        auto& codes = TelemetryDescriptorMap[SavableType].Codes;
        for (uint32_t i = 4; i < Entries; ++i)
            codes.push_back(SavableBand + i);
    }
};

TEST_F(RequestResendTest, ReadingGoesOnPastOneLostLateRepeatedOrOvertakenDatagram) {
    struct Target {
        const char* name;
        uint16_t code;
        uint32_t index;
        uint32_t word;
    };
    const Target targets[] = {{"identification", REQ_READ_VIN, 0, ReadVin},
                              {"page 0", REQ_READ_EEPROM_DATA, 0, PageWord(0)},
                              {"page 1", REQ_READ_EEPROM_DATA, 1, PageWord(1)},
                              {"page 2", REQ_READ_EEPROM_DATA, 2, PageWord(2)}};
    struct Hit {
        const char* name;
        Fault fault;
        uint32_t delayMs;
    };
    const Hit hits[] = {{"request lost", Fault::DropRequest, 0},
                        {"reply lost", Fault::DropReply, 0},
                        {"reply 1500 ms late", Fault::DelayReply, 1500},
                        {"reply repeated", Fault::RepeatReply, 0},
                        {"reply overtaken", Fault::ReorderReply, 0}};
    for (const Target& t : targets) {
        for (const Hit& h : hits) {
            SCOPED_TRACE(std::string(t.name) + ": " + h.name);
            Rig rig;
            rig.StoreConfiguration();
            rig.a.SetFault(t.code, t.index, h.fault, h.delayMs);
            OnGetSettings(rig.f.State);
            rig.link.Run(6000);
            rig.ExpectWholeReading();
            EXPECT_TRUE(rig.f.Prompts.Boxes.empty());
            // A second reply to one request starts nothing: no reading begins again.
            EXPECT_LE(rig.Received(ReadVin), h.fault == Fault::RepeatReply ? 1u : 2u);
            if (h.fault == Fault::RepeatReply) {
                EXPECT_EQ(rig.Received(PageWord(0)), 1u);
            }
        }
    }
}

TEST_F(RequestResendTest, UnansweredReadingStopsReportedAndSaveThenErasesNothing) {
    // The adapter stops answering at one request of the reading, sent again or not.
    struct Stage {
        const char* name;
        uint16_t code;
        uint32_t index;
        uint32_t word;
        bool pageZeroIn;
    };
    for (const Stage& stage : {Stage{"identification", REQ_READ_VIN, 0, ReadVin, false},
                               Stage{"page 0", REQ_READ_EEPROM_DATA, 0, PageWord(0), false},
                               Stage{"page 1", REQ_READ_EEPROM_DATA, 1, PageWord(1), true},
                               Stage{"page 2", REQ_READ_EEPROM_DATA, 2, PageWord(2), true}}) {
        SCOPED_TRACE(stage.name);
        Rig rig;
        rig.StoreConfiguration();
        for (uint32_t i = 0; i < 30; ++i)
            rig.a.SetFault(stage.code, stage.index + i, Fault::DropRequest);
        OnGetSettings(rig.f.State);
        rig.link.Exchange();
        ASSERT_EQ(rig.LastSentWord(), stage.word);
        const uint32_t firstSent = rig.f.Clock.Now;
        rig.link.Run(ReadReplyTimeoutMs - 10);
        EXPECT_TRUE(rig.f.Prompts.Boxes.empty()) << "reported before its time";
        EXPECT_GE(rig.f.Socket.SentDatagrams.size(), 3u) << "the overdue request went only once";
        EXPECT_EQ(rig.f.Socket.SentDatagrams.back().Address, "127.0.0.2");
        EXPECT_EQ(GetU32(rig.f.Socket.SentDatagrams.back().Data, 8), stage.word);
        rig.link.Run(DialogTimerPeriodMs + 10);
        EXPECT_EQ(rig.f.Prompts.Texts(), std::vector<std::u16string>{u"#156"});
        const size_t sent = rig.f.Socket.SentDatagrams.size();
        rig.link.Run(5000);
        EXPECT_EQ(rig.f.Prompts.Boxes.size(), 1u);
        for (size_t i = sent; i < rig.f.Socket.SentDatagrams.size(); ++i)
            EXPECT_NE(GetU32(rig.f.Socket.SentDatagrams[i].Data, 8), stage.word)
                << "sent again after the reading stopped";
        EXPECT_GE(rig.f.Clock.Now - firstSent, ReadReplyTimeoutMs);
        EXPECT_EQ(rig.f.State.ConfigRead, 0u);

        // With page 0 in and entries missing, Save would store fewer than the adapter holds.
        if (stage.pageZeroIn) {
            rig.a.ClearFaults();
            rig.a.ClearReceived();
            rig.f.Prompts.Boxes.clear();
            rig.f.Prompts.EditTextAnswers.push_back(u"");
            OnSaveSettings(rig.f.State);
            rig.link.Run(3000);
            EXPECT_EQ(rig.f.Prompts.Texts(), std::vector<std::u16string>{u"#152"});
            EXPECT_EQ(rig.Erases(), 0u);
            EXPECT_EQ(rig.Received(ReadVin), 0u) << "a write began";
            EXPECT_EQ(rig.a.Memory(TestAdapter::SettingsFirstPage, rig.stored.size()), rig.stored);
        }
    }
}

TEST_F(RequestResendTest, DiscoveryIsNeitherSentAgainNorReported) {
    DialogFixture f;
    FakeTableCtrl table;
    f.State.ParamList = &table;
    f.State.RequestTargets = {{"127.0.0.255", 22}};
    OnGetSettings(f.State);
    for (int tick = 0; tick < 20; ++tick) {
        f.Window.Advance(DialogTimerPeriodMs);
        OnDialogTimer(f.State, DialogTimerId);
        f.Window.RunPosted();
    }
    EXPECT_EQ(f.SentRequestWords(), std::vector<uint32_t>{ReadVin});
    EXPECT_TRUE(f.Prompts.Boxes.empty());
}

TEST_F(RequestResendTest, SaveDuringASlowReadingIsRefusedThenStoresEveryEntry) {
    Rig rig;
    rig.StoreConfiguration();
    rig.a.SetReplyDelay(1500);
    OnGetSettings(rig.f.State);
    while (rig.f.State.ConfigImage.empty())
        rig.link.Run(100);
    rig.f.Prompts.EditTextAnswers.push_back(u"");
    OnSaveSettings(rig.f.State);
    EXPECT_EQ(rig.f.Prompts.Texts(), std::vector<std::u16string>{u"#152"});
    EXPECT_EQ(rig.Erases(), 0u);
    rig.link.Run(10000);
    rig.ExpectWholeReading();

    rig.f.Prompts.Boxes.clear();
    rig.a.SetReplyDelay(0); // a probe answered 1500 ms late would time out
    rig.f.Prompts.EditTextAnswers.push_back(u"");
    OnSaveSettings(rig.f.State);
    rig.link.Run(5000);
    EXPECT_EQ(rig.f.Prompts.Texts(), std::vector<std::u16string>{u"#111"});
    // The same entries again (page 0 differs only in the descriptor's length: the type now
    // carries the name the list gave it).
    EXPECT_EQ(rig.a.Memory(TestAdapter::SettingsFirstPage + 1, 3 * TestAdapter::PageBytes),
              std::vector<uint8_t>(rig.stored.begin() + TestAdapter::PageBytes, rig.stored.end()));
    rig.ExpectWholeReading();
}

/// A write of two jobs, each one erase and two pages, queued for the chosen adapter.
std::vector<WriteJob> TwoJobs() {
    std::vector<WriteJob> jobs(2);
    for (uint32_t i = 0; i < 2; ++i) {
        jobs[i].PreRequests.push_back(
            MakeRequestWord(REQ_ERASE_EEPROM, uint16_t(0x600 + i * 0x100)));
        jobs[i].BasePage = 0x600 + i * 0x100;
        jobs[i].Data.assign(300, uint8_t(0x11 * (i + 1)));
    }
    return jobs;
}

TEST_F(RequestResendTest, UnansweredWriteRequestGoesAgainUnchangedUntilItsTimeOut) {
    const auto jobs = TwoJobs();
    struct Stage {
        const char* name;
        uint16_t code;
        uint32_t index;
        uint32_t word;
    };
    for (const Stage& stage :
         {Stage{"probe", REQ_READ_VIN, 0, ReadVin},
          Stage{"first erase", REQ_ERASE_EEPROM, 0, jobs[0].PreRequests.front()},
          Stage{"second job's first page", REQ_WRITE_EEPROM_DATA, 2, jobs[1].PageRequestWord(0)}}) {
        SCOPED_TRACE(stage.name);
        Rig rig;
        for (uint32_t i = 0; i < 30; ++i)
            rig.a.SetFault(stage.code, stage.index + i, Fault::DropRequest);
        QueueWriteJobs(rig.f.State, jobs);
        rig.link.Exchange();
        while (rig.LastSentWord() != stage.word)
            rig.link.Run(10);
        const bool probe = stage.code == REQ_READ_VIN;
        const uint32_t firstSent = rig.f.Clock.Now;
        const uint32_t timeOut = probe ? VinProbeTimeoutMs : WriteReplyTimeoutMs;
        while (rig.f.Prompts.Boxes.empty() && rig.f.Clock.Now - firstSent < 10000)
            rig.link.Run(10);
        const uint32_t reportedAt = rig.f.Clock.Now - firstSent;
        EXPECT_EQ(rig.f.Prompts.Texts(), std::vector<std::u16string>{probe ? u"#156" : u"#110"});
        EXPECT_GE(reportedAt, timeOut);
        EXPECT_LE(reportedAt, timeOut + DialogTimerPeriodMs) << "a re-send moved the time-out";
        // It went again and again, byte for byte, to the write's adapter, and nothing else did.
        std::vector<std::vector<uint8_t>> sends;
        for (const FakeSocket::Sent& sent : rig.f.Socket.SentDatagrams) {
            EXPECT_EQ(sent.Address, "127.0.0.2");
            if (GetU32(sent.Data, 8) == stage.word)
                sends.push_back(sent.Data);
        }
        EXPECT_GE(sends.size(), probe ? 3u : 12u);
        EXPECT_EQ(sends, std::vector<std::vector<uint8_t>>(sends.size(), sends.front()));
        EXPECT_TRUE(rig.f.State.WriteQueue.empty());
    }
}

TEST_F(RequestResendTest, EraseSentTwiceIsSettledFromItsLastAcknowledgementOrEndsTheWrite) {
    // The first erase goes again at 300 ms and is acknowledged at once; its first
    // acknowledgement comes late: in the settle, which then starts again, or after the first
    // job's pages went (the adapter may have erased under them: "Writing error", never
    // "Write complete").
    for (const bool inSettle : {true, false}) {
        SCOPED_TRACE(inSettle ? "in the settle" : "after the pages");
        Rig rig;
        const auto jobs = TwoJobs();
        rig.a.SetFault(REQ_ERASE_EEPROM, 0, Fault::DelayReply, inSettle ? 400 : 1000);
        QueueWriteJobs(rig.f.State, jobs);
        const auto pages = [&] { return rig.Received(jobs[0].PageRequestWord(0)); };
        if (inSettle) {
            rig.link.Run(850); // 500 ms after the acknowledgement of the erase sent again
            EXPECT_EQ(pages(), 0u) << "a page went less than a settle after the late one";
            rig.link.Run(100);
            EXPECT_EQ(pages(), 1u);
        }
        rig.link.Run(5000);
        EXPECT_EQ(rig.Received(jobs[0].PreRequests.front()), 2u);
        EXPECT_EQ(rig.f.Prompts.Texts(), std::vector<std::u16string>{inSettle ? u"#111" : u"#110"});
        if (inSettle) {
            for (const WriteJob& job : jobs)
                EXPECT_EQ(rig.a.Memory(job.BasePage, job.Data.size()), job.Data);
        }
    }
}

TEST_F(RequestResendTest, RepeatedAcknowledgementOfAnEraseSentOnceChangesNothing) {
    Rig rig;
    const auto jobs = TwoJobs();
    QueueWriteJobs(rig.f.State, jobs);
    rig.link.Exchange();         // probe, first erase
    rig.link.Run(EraseSettleMs); // the first job's pages, the second erase
    ASSERT_EQ(rig.Received(jobs[1].PreRequests.front()), 1u);
    OnReceive(rig.f.State, ReplyDatagram(jobs[0].PreRequests.front()), "127.0.0.2", AdapterPort);
    rig.link.Run(3000);
    EXPECT_EQ(rig.f.Prompts.Texts(), std::vector<std::u16string>{u"#111"});
}

TEST_F(RequestResendTest, RepeatedProbeReplyStartsNoReadingDuringTheWrite) {
    Rig rig;
    rig.a.SetFault(REQ_READ_VIN, 0, Fault::RepeatReply);
    QueueWriteJobs(rig.f.State, TwoJobs());
    rig.link.Exchange();
    EXPECT_EQ(rig.Received(PageWord(0)), 0u);
    rig.link.Run(3000);
    EXPECT_EQ(rig.f.Prompts.Texts(), std::vector<std::u16string>{u"#111"});
}

} // namespace
