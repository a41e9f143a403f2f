// The program against the in-process test adapter on a link that loses 1 % of the datagrams in
// each direction (a fixed seed), with the clock moved by hand: Saves, firmware writes and
// readings in a row. Whatever is lost, every report is true: "Write complete" only over memory
// that holds what was written, a failure report only where it does not, and a reading that
// shows fewer entries than the adapter holds says so. The counts and times are printed and
// recorded as test properties, to be quoted.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "config/settings_image.h"
#include "dialog/firmware_update.h"
#include "dialog/param_table_refresh.h"
#include "dialog/reply_handler.h"
#include "dialog/save_settings.h"
#include "dialog/write_pump.h"
#include "platform/control_ids.h"
#include "platform/string_ids.h"
#include "protocol/protocol.h"
#include "support/adapter_link.h"
#include "support/fake_table_ctrl.h"
#include "support/temp_folder.h"
#include "support/test_adapter.h"
#include "support/write_start_checks.h"
#include "text/wide_text.h"

namespace {

constexpr double LossPercent = 1;
constexpr uint32_t Seed = 7;
constexpr uint32_t Entries = 36;
constexpr uint32_t WriteGiveUpMs = 120000; ///< a write still unreported then counts as hung
constexpr uint32_t ReadGiveUpMs = 10000;   ///< past every time-out of a reading

/// What ended a write: the first of its reports.
enum class Outcome { Complete, WritingError, NotResponding, None };

const std::u16string Complete = StringIdText(ids::WriteComplete),
                     WritingError = StringIdText(ids::WritingError),
                     NotResponding = StringIdText(ids::DeviceNotResponding);

/// The program and one adapter at 127.0.0.1, chosen in the device list.
class LossyRun {
public:
    LossyRun() {
        f.State.ParamList = &table;
        AddDeviceAddress(f.State, "127.0.0.1");
        f.SetClock(100000);
        adapter.SetPasswordText("pw");
        link.Attach("127.0.0.1", adapter);
    }

    /// Moves the clock until `done` holds or `limitMs` have passed; returns the time taken.
    uint32_t RunUntil(const std::function<bool()>& done, uint32_t limitMs) {
        const uint32_t start = f.Clock.Now;
        for (;;) {
            link.Exchange();
            if (done() || f.Clock.Now - start >= limitMs)
                return f.Clock.Now - start;
            link.Step();
        }
    }

    /// The texts of the boxes shown since `from` boxes had been.
    std::vector<std::u16string> BoxesSince(size_t from) const {
        std::vector<std::u16string> texts;
        for (size_t i = from; i < f.Prompts.Boxes.size(); ++i)
            texts.push_back(f.Prompts.Boxes[i].Text);
        return texts;
    }

    /// The first write report among the boxes shown since `from`.
    Outcome OutcomeSince(size_t from) const {
        for (const std::u16string& text : BoxesSince(from)) {
            if (text == Complete)
                return Outcome::Complete;
            if (text == WritingError)
                return Outcome::WritingError;
            if (text == NotResponding)
                return Outcome::NotResponding;
        }
        return Outcome::None;
    }

    bool Shown(size_t from, const std::u16string& text) const {
        const auto texts = BoxesSince(from);
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    /// Runs until the reading under way is complete, or reported failed ("device not
    /// responding" among the boxes shown since `from` had been), or past every time-out.
    /// Returns whether it was reported failed.
    bool AwaitReading(size_t from) {
        RunUntil([&] { return f.State.ConfigRead == 1 || Shown(from, NotResponding); },
                 ReadGiveUpMs);
        return Shown(from, NotResponding);
    }

    /// Get settings, run to its end; returns whether it was reported failed.
    bool Read() {
        const size_t from = f.Prompts.Boxes.size();
        OnGetSettings(f.State);
        return AwaitReading(from);
    }

    /// Whether the adapter holds every job's bytes at its pages.
    bool Holds(const std::vector<WriteJob>& jobs) const {
        return std::all_of(jobs.begin(), jobs.end(), [&](const WriteJob& job) {
            return adapter.Memory(job.BasePage, job.Data.size()) == job.Data;
        });
    }

    std::vector<WriteJob> Queued() const {
        return {f.State.WriteQueue.begin(), f.State.WriteQueue.end()};
    }

    /// The user enters the configuration: the form, the savable type and `Entries` entries,
    /// shown in the list.
    void EnterConfiguration() {
        f.FillSavableForm();
        f.State.FirmwareVersion = 0x200; // the test adapter's
        f.SelectTeleType(SavableType);
        f.State.SelectedParamMap.clear();
        for (uint32_t i = 0; i < Entries; ++i)
            f.State.SelectedParamMap[ParamKey{SavableBand + i, 0, 0}] = ParamSetting{1, 0};
        RefreshParamTable(f.State, 0);
    }

    /// Stores the configuration entered over a loss-free link, as a Save does, and reads it
    /// back.
    void StoreConfiguration() {
        EnterConfiguration();
        f.Prompts.EditTextAnswers.push_back(u"pw");
        const size_t from = f.Prompts.Boxes.size();
        OnSaveSettings(f.State);
        RunUntil([&] { return f.State.ConfigRead == 1; }, WriteGiveUpMs);
        ASSERT_EQ(BoxesSince(from), std::vector<std::u16string>{Complete});
        ASSERT_EQ(table.ItemCount(), static_cast<int>(Entries));
    }

    DialogFixture f;
    FakeTableCtrl table;
    TestAdapter adapter;
    TempFolder folder;
    AdapterLink link{f};
};

uint32_t StoredEntries(const TestAdapter& adapter) {
    const auto page = DecodeSettingsPage(adapter.Memory(TestAdapter::SettingsFirstPage, 256));
    return page ? page->ParamCount : 0;
}

void Report(const std::string& name, const std::string& value) {
    ::testing::Test::RecordProperty(name, value);
    std::cout << "[ figure ] " << name << ": " << value << std::endl;
}

std::string Of(size_t count, size_t total) {
    return std::to_string(count) + " of " + std::to_string(total);
}

std::vector<uint8_t> FirmwareFile(uint32_t n) {
    std::vector<uint8_t> file(FirmwareMaxSize);
    for (size_t i = 0; i < file.size(); ++i)
        file[i] = static_cast<uint8_t>(i * 7 + (i >> 12) + n * 31);
    return file;
}

/// Starts the firmware write of `file` and runs it to its report; returns the outcome and, in
/// `ms`, the time from the start to the report.
Outcome WriteFirmware(LossyRun& run, const std::vector<uint8_t>& file, uint32_t& ms) {
    const std::string name = "fw" + std::to_string(run.f.Prompts.Boxes.size()) + ".bin";
    run.f.Prompts.OpenFileAnswers.push_back(run.folder.Write(name, file).u16string());
    run.f.Prompts.EditTextAnswers.push_back(u"pw");
    const size_t from = run.f.Prompts.Boxes.size();
    OnUpdateFirmware(run.f.State);
    EXPECT_FALSE(run.f.State.WriteQueue.empty());
    ms = run.RunUntil([&] { return run.OutcomeSince(from) != Outcome::None; }, WriteGiveUpMs);
    return run.OutcomeSince(from);
}

uint32_t Median(std::vector<uint32_t> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

/// The savable type, its frame describing every entry of the configuration stored.
class LossyLinkTest : public SavableTypeTest {
protected:
    void SetUp() override {
        SavableTypeTest::SetUp();
        std::vector<uint32_t>& codes = TelemetryDescriptorMap[SavableType].Codes;
        for (uint32_t i = 4; i < Entries; ++i)
            codes.push_back(SavableBand + i);
    }
};

TEST_F(LossyLinkTest, SavesInARowStoreTheImageOrSayTheyDidNot) {
    constexpr uint32_t Saves = 200;
    LossyRun run;
    run.StoreConfiguration();
    run.adapter.SetLoss(LossPercent, Seed);

    size_t complete = 0, writingError = 0, notResponding = 0, refused = 0, rereads = 0, entered = 0,
           untrue = 0, entriesLost = 0;
    bool readAgain = false;
    for (uint32_t i = 0; i < Saves; ++i) {
        SCOPED_TRACE("save " + std::to_string(i));
        // As a user would: told that the Save or the reading after it failed, the user reads
        // the adapter again until a reading does not fail.
        for (int tries = 0; readAgain && tries < 5; ++tries, ++rereads)
            readAgain = run.Read();
        if (run.f.State.ConfigImage.empty()) {
            // A failed write left no configuration to read: the user enters it again.
            run.EnterConfiguration();
            ++entered;
        }
        const int rowsShown = run.table.ItemCount();
        const uint32_t held = StoredEntries(run.adapter);
        // Each Save stores a different image, so a failure report can be told true.
        run.f.Controls.SetWindowText(ctl::ServerEdit,
                                     u"s" + AsciiToWide(std::to_string(i)) + u".tarnel.net");
        run.f.Prompts.EditTextAnswers.push_back(u"pw");
        const size_t from = run.f.Prompts.Boxes.size();
        OnSaveSettings(run.f.State);
        const std::vector<WriteJob> jobs = run.Queued();
        readAgain = true;
        if (jobs.empty()) {
            ++refused; // and nothing sent to the adapter: nothing of it is lost
            std::cout << "save " << i
                      << " refused: " << ::testing::PrintToString(run.BoxesSince(from))
                      << std::endl;
            continue;
        }
        run.RunUntil([&] { return run.OutcomeSince(from) != Outcome::None; }, WriteGiveUpMs);
        const Outcome outcome = run.OutcomeSince(from);
        switch (outcome) {
        case Outcome::Complete: {
            ++complete;
            EXPECT_TRUE(run.Holds(jobs)) << "\"Write complete\" over another image";
            EXPECT_GE(static_cast<int>(StoredEntries(run.adapter)), rowsShown);
            EXPECT_GE(StoredEntries(run.adapter), held) << "entries the adapter held are lost";
            untrue += run.Holds(jobs) ? 0 : 1;
            entriesLost += StoredEntries(run.adapter) < held ? 1 : 0;
            // The reading that follows "Write complete".
            readAgain = run.AwaitReading(run.f.Prompts.Boxes.size());
            break;
        }
        case Outcome::WritingError:
        case Outcome::NotResponding:
            ++(outcome == Outcome::WritingError ? writingError : notResponding);
            EXPECT_FALSE(run.Holds(jobs)) << "a failure reported over the image stored";
            untrue += run.Holds(jobs) ? 1 : 0;
            break;
        case Outcome::None:
            ADD_FAILURE() << "the Save ended in no report: "
                          << ::testing::PrintToString(run.BoxesSince(from));
            break;
        }
    }
    Report("loss",
           ::testing::PrintToString(LossPercent) + " % each way, seed " + std::to_string(Seed));
    Report("saves_complete", Of(complete, Saves));
    Report("saves_writing_error", std::to_string(writingError));
    Report("saves_not_responding", std::to_string(notResponding));
    Report("saves_refused", std::to_string(refused));
    Report("saves_get_settings_again", std::to_string(rereads));
    Report("saves_configuration_entered_again", std::to_string(entered));
    Report("saves_reported_untrue", std::to_string(untrue));
    Report("saves_complete_with_entries_lost", std::to_string(entriesLost));
    EXPECT_GE(complete, Saves - 2);
}

TEST_F(LossyLinkTest, FirmwareWritesCompleteWithTheWholeFile) {
    constexpr uint32_t Writes = 20;
    LossyRun run;
    run.adapter.SetLoss(LossPercent, Seed);
    size_t complete = 0;
    std::vector<uint32_t> times;
    for (uint32_t n = 0; n < Writes; ++n) {
        SCOPED_TRACE("firmware write " + std::to_string(n));
        const std::vector<uint8_t> file = FirmwareFile(n);
        uint32_t ms = 0;
        const Outcome outcome = WriteFirmware(run, file, ms);
        const bool held = run.adapter.Memory(0, file.size()) == file;
        EXPECT_NE(outcome, Outcome::None) << "the write ended in no report";
        if (outcome == Outcome::Complete) {
            ++complete;
            times.push_back(ms);
            EXPECT_TRUE(held) << "\"Write complete\" over another firmware";
        } else if (outcome != Outcome::None) { // a failure report
            EXPECT_FALSE(held) << "a failure reported over the firmware stored";
        }
        // The re-read after the write, before the next one starts.
        run.RunUntil([] { return false; }, ReadGiveUpMs);
    }
    Report("firmware_writes_complete", Of(complete, Writes));
    Report("firmware_write_median_ms", std::to_string(Median(times)));
    Report("firmware_write_max_ms",
           std::to_string(times.empty() ? 0 : *std::max_element(times.begin(), times.end())));
    EXPECT_EQ(complete, Writes);
}

TEST_F(LossyLinkTest, FirmwareWriteWithoutLossTakesTheSettlesAlone) {
    LossyRun run;
    uint32_t ms = 0;
    const std::vector<uint8_t> file = FirmwareFile(0);
    ASSERT_EQ(WriteFirmware(run, file, ms), Outcome::Complete);
    EXPECT_EQ(run.adapter.Memory(0, file.size()), file);
    Report("firmware_write_no_loss_ms", std::to_string(ms));
    // In-process a round trip takes no time: seven erases, each settling EraseSettleMs, which
    // the clock passes in steps.
    const uint32_t erases = FirmwareMaxSize / FirmwareEraseBlockSize;
    EXPECT_LE(ms, erases * (EraseSettleMs + AdapterLink::StepMs) + AdapterLink::StepMs);
}

TEST_F(LossyLinkTest, ReadingsShowTheWholeConfigurationOrSayTheyCannot) {
    constexpr uint32_t Readings = 200;
    LossyRun run;
    run.StoreConfiguration();
    run.adapter.SetLoss(LossPercent, Seed);
    size_t whole = 0, reported = 0, silent = 0;
    for (uint32_t i = 0; i < Readings; ++i) {
        SCOPED_TRACE("reading " + std::to_string(i));
        const bool failed = run.Read();
        if (run.f.State.ConfigRead == 1 && run.table.ItemCount() == static_cast<int>(Entries)) {
            ++whole;
            continue;
        }
        EXPECT_TRUE(failed) << "the list shows " << run.table.ItemCount() << " of " << Entries
                            << " entries, and nothing says so";
        ++(failed ? reported : silent);
    }
    Report("readings_whole", Of(whole, Readings));
    Report("readings_reported_failed", std::to_string(reported));
    Report("readings_incomplete_unreported", std::to_string(silent));
    EXPECT_GE(whole, Readings - 2);
}

} // namespace
