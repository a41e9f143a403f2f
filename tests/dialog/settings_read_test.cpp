/*
 * Tests how the dialog reads an adapter's settings. Page 0 fills the form's controls, chooses the
 * instrument type and announces how many entries follow; entry pages are then asked for one at a
 * time until the announced entries are in the selected parameter map and the config image. The
 * fixture describes one sound meter type in the global descriptor map and binds a fake table and
 * fake controls to the dialog state. Each test builds pages byte by byte, passes them through
 * Read, and checks controls, state, sent request words and prompt boxes. The global catalogue and
 * descriptor map are restored after every test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dialog/param_columns.h"
#include "dialog/param_map_commands.h"
#include "dialog/param_table_refresh.h"
#include "dialog/password_vin.h"
#include "dialog/reply_handler.h"
#include "dialog/settings_read.h"
#include "model/instrument_type_catalog.h"
#include "model/param_code.h"
#include "model/telemetry_descriptor.h"
#include "platform/control_ids.h"
#include "platform/string_ids.h"
#include "protocol/request_codes.h"
#include "protocol/write_job.h"
#include "support/dialog_fixture.h"
#include "support/fake_table_ctrl.h"
#include "support/param_maps.h"
#include "support/reply_datagram.h"

namespace {

// Type id that Page0 writes at 0x2A by default; SetUp describes it and puts it in the type combo.
constexpr int32_t SoundMeter = 42;
constexpr int32_t LegacyOnly = 77;            ///< described, but in no list entry
constexpr uint32_t TwoByteCode = 0x21100000;  ///< kind 2, family 1, channel 0
constexpr uint32_t FourByteCode = 0x51100000; ///< kind 5
// Request word expected for image page 1: the page number in the upper 16 bits and 1 in the lower,
// the same form ReadSingles checks as (k << 16) | 1.
constexpr uint32_t Page1Word = 0x00010001;

// Widens byte by byte, so only ASCII text converts as written; used here for numbers and snprintf
// output.
std::u16string Wide(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

/// A settings page written byte by byte at the adapter's offsets: signature, type 42.
struct Page0 {
    // Starts zero-filled, so any field not put reads as zero; for example, the entry count at 0xB6
    // stays 0 and no entries are announced.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(256);
    Page0() {
        Put(0x00, 0x12129876, 4);
        Put(0x2A, SoundMeter, 2);
    }
    // Writes `value` little-endian, low byte first: 0x8001 with size 2 gives 0x01 at offset and
    // 0x80 at offset + 1. Offset plus size must stay within the 256 bytes, and returning *this
    // lets calls chain.
    Page0& Put(size_t offset, uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
        }
        return *this;
    }
    // Copies raw bytes as given, with the same rule that offset plus length stays within the page.
    Page0& PutBytes(size_t offset, const std::vector<uint8_t>& b) {
        std::copy(b.begin(), b.end(), bytes.begin() + static_cast<ptrdiff_t>(offset));
        return *this;
    }
};

// One entry record as EntryPage packs it: a 4-byte code and two 2-byte words, all little-endian, 8
// bytes in all, so 32 records fill a page.
struct Entry {
    uint32_t code;
    uint16_t offset;
    uint16_t rateWord;
};

/// An entry with the frame offset the description gives its code.
Entry Described(uint32_t code, uint16_t rateWord) {
    // The offset comes from the description of SoundMeter, so entries built this way pass the
    // offset check that OffsetDifferingFromTheDescription deliberately fails with 99.
    return {code, static_cast<uint16_t>(ParamCodeFrameOffset(SoundMeter, code)), rateWord};
}

// Packs the records and pads to 256 bytes with 0xEE, so a page of fewer than 32 entries still has
// a full page's size with a tail that is not zero. Callers pass at most 32 records.
std::vector<uint8_t> EntryPage(const std::vector<Entry>& entries) {
    std::vector<uint8_t> page;
    for (const Entry& e : entries) {
        AppendLe(page, e.code);
        AppendLe(page, e.offset, 2);
        AppendLe(page, e.rateWord, 2);
    }
    page.resize(256, 0xEE);
    return page;
}

class SettingsReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved so TearDown can restore the global catalogue, which the legacy-type test extends.
        catalogue = InstrumentTypeCatalog;
        TelemetryDescriptorMap.clear();
        // SoundMeter is described by one code, five two-byte codes and 80 four-byte codes;
        // NoPageBeyondTheSettingsArea extends the list to 8160 four-byte codes.
        TelemetryDescriptorMap[SoundMeter].Codes = {0x201C0000};
        for (uint32_t band = 0; band < 5; ++band) {
            TelemetryDescriptorMap[SoundMeter].Codes.push_back(TwoByteCode + band);
        }
        for (uint32_t band = 0; band < 80; ++band) {
            TelemetryDescriptorMap[SoundMeter].Codes.push_back(FourByteCode + band);
        }
        TelemetryDescriptorMap[LegacyOnly].Codes = {FourByteCode};
        // The refresh writes its rows into this fake table, which tests inspect through
        // table.Store.
        f.State.ParamList = &table;
        // The combo is sorted, so entries are placed by text and not in insertion order.
        f.Controls.SetSorted(ctl::TeleTypeCombo, true);
        AddType(u"Sound meter", SoundMeter);
        // Gives requests an address, so each page asked for appears in f.Socket.SentDatagrams.
        SelectAdapter(f, u"127.0.0.5");
        // With "%u", a type 77 with no catalogue row shows as "Legacy [77]".
        f.Prompts.Strings[ids::LegacyTypeFormat] = u"Legacy [%u]";
        f.Prompts.Strings[ids::ParamOffsetMismatch] =
            u"Error: parameter offset from tele not equal offset from description (%d != "
            u"%d)\n0x%08X";
        // At 0x0200 the server field is shown as stored;
        // ServerFieldIsReadInTheFormOfTheAdaptersFirmware shows that 0x01FF joins length-prefixed
        // labels instead.
        f.State.FirmwareVersion = 0x0200;
    }
    // Clears and restores the shared globals so no test sees another test's types or descriptions.
    void TearDown() override {
        TelemetryDescriptorMap.clear();
        InstrumentTypeCatalog = catalogue;
    }

    // Adds both the combo text and the text-to-type map entry; the read finds a type's label
    // through this map.
    void AddType(const std::u16string& text, int type) {
        f.Controls.ComboAddString(ctl::TeleTypeCombo, text);
        f.State.TeleTypeComboMap[text] = type;
    }
    // k is the image page index: 0 is the settings page, and 1 and up are entry pages.
    void Read(uint32_t k, const std::vector<uint8_t>& page) { ReadSettingsPage(f.State, k, page); }
    std::u16string Text(int id) const { return f.Controls.GetWindowText(id); }
    int Check(int id) const { return f.Controls.GetCheck(id); }
    std::array<int, 4> Fields(int id) { return f.Controls.At(id).Fields; }
    // Returns the checked ids in the order given, so each expected vector must list ids in that
    // same order.
    std::vector<int> CheckedAmong(const std::vector<int>& ids) const {
        std::vector<int> out;
        for (int id : ids) {
            if (Check(id) == 1) {
                out.push_back(id);
            }
        }
        return out;
    }
    /// Reads a whole image of `count` single entries of the four-byte codes, page by page as
    /// they are asked for; returns the pages asked for.
    std::vector<uint32_t> ReadSingles(uint32_t count) {
        // Page 0 announces `count` entries at 0xB6; a nonzero count makes the read ask for page 1.
        Read(0, Page0().Put(0xB6, count, 2).bytes);
        std::vector<uint32_t> asked;
        // Loops while the last page sent a request. Each request must name the next page, k, so
        // pages are asked for strictly in order, and each answer carries 32 fresh entries even
        // past the announced count.
        for (uint32_t k = 1; !f.Socket.SentDatagrams.empty(); ++k) {
            asked.push_back(f.SentRequestWords().back() >> 16);
            EXPECT_EQ(f.SentRequestWords().back(), (k << 16) | 1);
            f.Socket.SentDatagrams.clear();
            std::vector<Entry> entries;
            for (uint32_t i = 0; i < 32; ++i) {
                // Codes run on across pages, so every entry in the whole reading has a distinct
                // key.
                entries.push_back(Described(FourByteCode + (k - 1) * 32 + i, 5));
            }
            Read(k, EntryPage(entries));
        }
        return asked;
    }

    DialogFixture f;
    FakeTableCtrl table;
    std::map<int32_t, InstrumentTypeEntry> catalogue;
};

TEST_F(SettingsReadTest, SettingsPageFillsTheForm) {
    // Per the cases of the next test, device flag 0x0040 is what keeps the GNSS controls shown.
    f.State.DeviceFlags = 0x0040;
    // Checked beforehand, so the expected list shows which boxes the read clears and which it
    // sets.
    f.Controls.SetCheck(ctl::PolarizationOutOfControl, 1);
    f.Controls.SetCheck(ctl::DateTimeCheck, 1);
    f.Controls.SetCheck(ctl::GnssNotUsed, 1);
    Page0 page;
    // MAC at 0x0E; two 2-byte fields at 0x16 and 0x18; four 4-byte addresses from 0x1A (IP, mask,
    // gateway, DNS); the server field at 0x36; NTP at 0xB8; and the flag word at 0xC4.
    page.PutBytes(0x0E, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E})
        .Put(0x16, 0x8001, 2)
        .Put(0x18, 0x8002, 2)
        .PutBytes(0x1A, {192, 168, 1, 20, 255, 255, 255, 0, 192, 168, 1, 1, 8, 8, 4, 4})
        .PutBytes(0x36, {0xAA, 0xAA, 0xAA, 0xAA, 10, 0, 0, 5})
        .PutBytes(0xB8, {10, 0, 0, 1})
        .Put(0xC4, 0x0004 | 0x0010 | 0x0040 | 0x0C00, 2);
    Read(0, page.bytes);

    EXPECT_EQ(Text(ctl::MacText), u"00:1A:2B:3C:4D:5E");
    EXPECT_EQ(CheckedAmong({1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012, 1031,
                            1032, 1033, 1034, 1035, 1036, 1037, 1038, 1042, 1043, 1044}),
              (std::vector<int>{1005, 1010, 1012, 1031, 1034, 1037, 1044}));
    EXPECT_EQ(Fields(ctl::IpAddress), (std::array<int, 4>{192, 168, 1, 20}));
    EXPECT_EQ(Fields(ctl::SubnetMask), (std::array<int, 4>{255, 255, 255, 0}));
    EXPECT_EQ(Fields(ctl::DefaultGateway), (std::array<int, 4>{192, 168, 1, 1}));
    EXPECT_EQ(Fields(ctl::DnsServer), (std::array<int, 4>{8, 8, 4, 4}));
    EXPECT_EQ(Fields(ctl::NtpAddress), (std::array<int, 4>{10, 0, 0, 1}));
    // With these flag bits, automatic NTP is unchecked and the address fields are enabled; with
    // each flag word in the next test, they stay disabled.
    EXPECT_EQ(Check(ctl::NtpAutoCheck), 0);
    for (int id : {ctl::IpAddress, ctl::SubnetMask, ctl::DefaultGateway, ctl::DnsServer,
                   ctl::NtpAddress, ctl::NtpAutoCheck}) {
        EXPECT_TRUE(f.Controls.IsWindowEnabled(id)) << id;
    }
    EXPECT_EQ(Text(ctl::ServerEdit), u"10.0.0.5");
    EXPECT_EQ(Text(ctl::TeleTypeCombo), u"Sound meter");
    EXPECT_EQ(f.State.DeviceParamLayout.TeleType, SoundMeter);
    for (int id : {ctl::GnssNotUsed, ctl::GnssGpsGlonass, ctl::GnssGlonassOnly, ctl::GnssGroup}) {
        EXPECT_TRUE(f.Controls.IsWindowVisible(id)) << id;
    }
    // The image holds page 0 exactly as received.
    EXPECT_EQ(f.State.ConfigImage, page.bytes);
    // No entries announced: the reading is complete at once.
    EXPECT_EQ(f.State.ConfigRead, 1u);
    EXPECT_TRUE(f.Socket.SentDatagrams.empty());
    EXPECT_EQ(table.Store.RowCount(), 0);
}

TEST_F(SettingsReadTest, EveryFieldValueChoosesItsControls) {
    struct Case {
        uint16_t polarization, range, flags, deviceFlags;
        std::vector<int> checked;
        bool gnssShown;
    };
    // Each case sets the field at 0x16, the field at 0x18, the flag word and the device flags, and
    // lists the boxes expected checked afterwards.
    for (const Case& c : std::vector<Case>{
             {0x0000, 0x0000, 0x0000, 0x0000, {1004, 1007, 1011, 1027, 1033, 1036, 1042}, false},
             {0x8000,
              0x8003,
              0x00F0 | 0x0008 | 0x0400,
              0x0040,
              {1006, 1007, 1011, 1027, 1032, 1043},
              true},
             {0x0001,
              0x8000,
              0x0020 | 0x0080 | 0x0800,
              0x0000,
              {1004, 1008, 1011, 1027, 1035, 1038, 1042},
              false},
             {0x8003, 0x8001, 0x0000, 0x0000, {1005, 1009, 1011, 1027, 1033, 1036, 1042}, false},
         }) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.polarization << " " << c.range << " " << c.flags);
        // Every box starts checked, so a box the read does not clear stays in the checked list;
        // 1011 and 1027 appear in every case.
        for (int id = 1004; id <= 1044; ++id) {
            f.Controls.SetCheck(id, 1);
        }
        f.State.DeviceFlags = c.deviceFlags;
        // The preset text shows that the read leaves the IP field's contents alone when it
        // disables the field.
        f.Controls.SetFields(ctl::IpAddress, {1, 2, 3, 4});
        Read(
            0,
            Page0().Put(0x16, c.polarization, 2).Put(0x18, c.range, 2).Put(0xC4, c.flags, 2).bytes);
        EXPECT_EQ(CheckedAmong({1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012, 1027, 1031,
                                1032, 1033, 1034, 1035, 1036, 1037, 1038, 1042, 1043, 1044}),
                  c.checked);
        EXPECT_EQ(f.Controls.IsWindowVisible(ctl::GnssGroup), c.gnssShown);
        EXPECT_EQ(f.Controls.IsWindowVisible(ctl::GnssGlonassOnly), c.gnssShown);
        // Automatic address and NTP: the fields are disabled and the IP field keeps its text.
        EXPECT_EQ(Fields(ctl::IpAddress), (std::array<int, 4>{1, 2, 3, 4}));
        EXPECT_FALSE(f.Controls.IsWindowEnabled(ctl::IpAddress));
        EXPECT_FALSE(f.Controls.IsWindowEnabled(ctl::NtpAddress));
    }
}

TEST_F(SettingsReadTest, ServerFieldIsReadInTheFormOfTheAdaptersFirmware) {
    // Labels, each prefixed by its length and ended by 0: 3 "abc", 2 "de". Below firmware 0x0200
    // they are joined with dots; at 0x0200 the bytes are shown raw, length bytes included.
    const std::vector<uint8_t> labels = {3, 'a', 'b', 'c', 2, 'd', 'e', 0};
    f.State.FirmwareVersion = 0x01FF;
    Read(0, Page0().PutBytes(0x36, labels).bytes);
    EXPECT_EQ(Text(ctl::ServerEdit), u"abc.de");
    f.State.FirmwareVersion = 0x0200;
    Read(0, Page0().PutBytes(0x36, labels).bytes);
    EXPECT_EQ(Text(ctl::ServerEdit), u"\x03"
                                     u"abc\x02"
                                     u"de");
}

TEST_F(SettingsReadTest, PageWithoutSignatureResetsTheFormAndLeavesNoImageCountedAsRead) {
    // An image read earlier may no longer count as read once the adapter's page 0 has been
    // refused: a password change would otherwise write an empty image back.
    Read(0, Page0().PutBytes(0x0E, {1, 2, 3, 4, 5, 6}).bytes);
    ASSERT_EQ(f.State.ConfigRead, 1u);
    // A signature word differing in one bit is refused like any other.
    Read(0, Page0().Put(0, 0x12129877, 4).bytes);
    EXPECT_EQ(Text(ctl::MacText), u"");
    // The server field goes back to the form's default text instead of keeping the earlier
    // adapter's.
    EXPECT_EQ(Text(ctl::ServerEdit), u"monitor.tarnel.net");
    EXPECT_TRUE(f.State.ConfigImage.empty());
    EXPECT_EQ(f.State.ConfigRead, 0u);
    EXPECT_TRUE(f.Socket.SentDatagrams.empty());
}

TEST_F(SettingsReadTest, PagesAreAskedForUntilTheAnnouncedEntriesAreIn) {
    struct Case {
        uint32_t count;
        std::vector<uint32_t> pages;
    };
    // With 32 entries per page, counts of 1 and 32 need page 1 only, 33 needs two pages, and 65 =
    // 2 × 32 + 1 needs three.
    for (const Case& c : std::vector<Case>{{1, {1}}, {32, {1}}, {33, {1, 2}}, {65, {1, 2, 3}}}) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(ReadSingles(c.count), c.pages);
        EXPECT_EQ(f.State.SelectedParamMap.size(), c.count);
        // A single entry's key has zero count and step; the last key is the code of the count-th
        // entry.
        EXPECT_EQ(f.State.SelectedParamMap.nth(c.count - 1)->first,
                  (ParamKey{FourByteCode + c.count - 1, 0, 0}));
        // Page 0 plus one 256-byte page for each page asked for: for 65 entries, 4 × 256 = 1024
        // bytes.
        EXPECT_EQ(f.State.ConfigImage.size(), 256 * (1 + c.pages.size()));
        EXPECT_EQ(f.State.ConfigRead, 1u);
        EXPECT_EQ(table.Store.RowCount(), static_cast<int>(c.count));
        EXPECT_TRUE(f.Prompts.Boxes.empty());
    }
}

TEST_F(SettingsReadTest, NoPageBeyondTheSettingsAreaIsAskedFor) {
    // The area ends at image page 255 (adapter page 0x7FF): 8160 entries fill it exactly. Any
    // more cannot be the adapter's list: nothing of it is read, the form still shows page 0, and
    // the image does not count as read, so a password change writes nothing past the area.
    for (uint32_t code = FourByteCode + 80; code < FourByteCode + 8160; ++code) {
        TelemetryDescriptorMap[SoundMeter].Codes.push_back(code);
    }
    f.Prompts.Strings[ids::ConfigNotRead] = u"not read";
    f.Prompts.Strings[ids::TooManyParams] = u"too many";
    struct Case {
        uint32_t count;
        uint32_t lastPage; ///< 0: no entry page asked for
    };
    // 8160 = 255 × 32 ends exactly at page 255, while 8161 would need page 256. 65535 is the
    // largest count the 2-byte field holds.
    for (const Case& c : std::vector<Case>{{8160, 255}, {8161, 0}, {65535, 0}}) {
        SCOPED_TRACE(c.count);
        f.Prompts.Boxes.clear();
        f.Controls.SetWindowText(ctl::MacText, u"");
        // The MAC is cleared first, so seeing it shown again proves page 0 filled the form in
        // every case.
        const std::vector<uint32_t> asked = ReadSingles(c.count);
        EXPECT_EQ(asked.empty() ? 0 : asked.back(), c.lastPage);
        EXPECT_EQ(Text(ctl::MacText), u"00:00:00:00:00:00");
        EXPECT_EQ(f.State.DeviceParamLayout.TeleType, SoundMeter);
        const bool whole = c.lastPage != 0;
        EXPECT_EQ(f.State.ConfigRead, whole ? 1u : 0u);
        EXPECT_EQ(f.State.SelectedParamMap.size(), whole ? c.count : 0u);
        EXPECT_EQ(f.Prompts.Texts(),
                  whole ? std::vector<std::u16string>{} : std::vector<std::u16string>{u"too many"});

        f.Prompts.Boxes.clear();
        // Old password, then the new one twice; the change writes the stored image back.
        f.Prompts.PasswordAnswers.push_back(FakePrompts::PasswordAnswer{u"a", u"b", u"b"});
        OnChangeDevicePassword(f.State);
        // Each job covers ceil(size / 256) pages from BasePage; a 512-byte job at page p ends at p
        // + 1.
        uint32_t lastWritten = SettingsBasePage;
        for (const WriteJob& job : f.State.WriteQueue) {
            lastWritten = std::max<uint32_t>(
                lastWritten,
                job.BasePage + static_cast<uint32_t>((job.Data.size() + 255) / 256) - 1);
        }
        EXPECT_LE(lastWritten, 0x7FFu);
        // An image not counted as read makes the password change report "not read".
        EXPECT_EQ(f.Prompts.Texts(),
                  whole ? std::vector<std::u16string>{} : std::vector<std::u16string>{u"not read"});
        f.State.WriteQueue.clear();
        f.Socket.SentDatagrams.clear();
    }
}

TEST_F(SettingsReadTest, ContinuationEntriesMakeRunsOfTheirBaseAcrossPages) {
    // Page 1 holds 3 + 1 + 27 + 1 = 32 records, and the announced 33rd arrives alone on page 2.
    std::vector<Entry> page1 = {
        Described(FourByteCode, 3),
        Described(FourByteCode + 40, 4),
        Described(FourByteCode, 0x8009), // the same base again, now with a run
        {0xF0378008, 0x1234, 0x7777},    // four-byte kind: count field 2n, step 1
    };
    for (uint32_t i = 0; i < 27; ++i) {
        page1.push_back(Described(FourByteCode + 50 + i, 1));
    }
    page1.push_back(Described(TwoByteCode, 0x0007));
    // 33 announced, so the reading needs page 2 before it counts as read.
    Read(0, Page0().Put(0xB6, 33, 2).bytes);
    Read(1, EntryPage(page1));
    Read(2, EntryPage({{0xF037D004, 0, 0}})); // two-byte kind: count 4, step 0x100, plot

    const SelectedParamMap& map = f.State.SelectedParamMap;
    // Two singles, the run of FourByteCode, 27 singles, and the run of TwoByteCode: 31 keys from
    // 33 records, since each continuation merges into a run.
    EXPECT_EQ(map.size(), 2u + 1u + 27u + 1u);
    // The base that stood alone before keeps its single entry beside the run.
    EXPECT_EQ(SettingAt(map, {FourByteCode, 0, 0}), (ParamSetting{3, 0}));
    // The expected keys give each run's count and step as decoded from its continuation record.
    EXPECT_EQ(SettingAt(map, {FourByteCode, 4, 1}), (ParamSetting{9, 0}));
    // A base read first with its run becomes the run alone, with the base's rate.
    EXPECT_FALSE(map.contains({TwoByteCode, 0, 0}));
    EXPECT_EQ(SettingAt(map, {TwoByteCode, 4, 0x100}), (ParamSetting{7, 1}));
    EXPECT_TRUE(f.Prompts.Boxes.empty()) << "continuation entries have no offset to check";
    EXPECT_EQ(f.State.ConfigRead, 1u);
}

TEST_F(SettingsReadTest, OffsetDifferingFromTheDescriptionIsReportedAndTheEntryKept) {
    Read(0, Page0().Put(0xB6, 2, 2).bytes);
    // The first entry's offset is 99, where the description gives 16; the second entry is
    // described correctly.
    Read(1, EntryPage({{FourByteCode + 1, 99, 0x8010}, Described(FourByteCode + 2, 5)}));
    ASSERT_EQ(ParamCodeFrameOffset(SoundMeter, FourByteCode + 1), 16);
    // The format is filled with the page's offset, the described offset and the code in eight hex
    // digits.
    EXPECT_EQ(f.Prompts.Texts(),
              std::vector<std::u16string>{u"Error: parameter offset from tele not equal offset "
                                          u"from description (99 != 16)\n0x51100001"});
    EXPECT_EQ(SettingAt(f.State.SelectedParamMap, {FourByteCode + 1, 0, 0}), (ParamSetting{16, 1}));
    // Both entries are in the map; the one that was reported is kept.
    EXPECT_EQ(f.State.SelectedParamMap.size(), 2u);
}

TEST_F(SettingsReadTest, ReadingBegunAgainWhileAnOffsetIsReportedDropsTheRestOfThePage) {
    // Whatever begins the new reading in the box's event loop, the old page may neither fill
    // the new reading's map nor ask for its pages nor end it.
    struct Case {
        const char* name;
        std::function<void()> inBox;
        std::vector<uint32_t> sent;
    };
    for (const Case& c : std::vector<Case>{
             {"get settings", [&] { OnGetSettings(f.State); }, {0x00000005}},
             {"page 0 of a known type", [&] { Read(0, Page0().Put(0xB6, 40, 2).bytes); },
              {Page1Word}},
             {"page 0 of an unknown type",
              [&] { Read(0, Page0().Put(0x2A, 99, 2).Put(0xB6, 3, 2).bytes); },
              {}},
         }) {
        SCOPED_TRACE(c.name);
        // Cleared so the priming read below runs no hook if it opens a box.
        f.Prompts.DuringMessageBox = nullptr;
        Read(0, Page0().Put(0xB6, 40, 2).bytes);
        f.Socket.SentDatagrams.clear();
        f.Prompts.Boxes.clear();
        bool once = true;
        // std::exchange makes the hook run its action only in the first box opened.
        f.Prompts.DuringMessageBox = [&] {
            if (std::exchange(once, false)) {
                c.inBox();
            }
        };
        // The middle entry's offset 99 opens the box; the third entry comes after the box, when
        // the new reading has already begun.
        Read(1, EntryPage({Described(FourByteCode, 5),
                           {FourByteCode + 1, 99, 5},
                           Described(FourByteCode + 2, 5)}));
        // One box only: the dropped third entry is never checked.
        EXPECT_EQ(f.Prompts.Boxes.size(), 1u);
        EXPECT_EQ(f.State.SelectedParamMap.size(), 0u);
        // A request goes out only from the new reading: the get-settings request word, page 1 for
        // a known type announcing 40, or nothing for an unknown type.
        EXPECT_EQ(f.SentRequestWords(), c.sent);
        EXPECT_EQ(f.State.ConfigRead, 0u);
    }
}

TEST_F(SettingsReadTest, TypeOnlyTheDescriptionKnowsJoinsTheListAsLegacy) {
    // The first catalogued type is described too, so it can be read as a legacy type of its own.
    const int32_t catalogued = InstrumentTypeCatalog.begin()->first;
    TelemetryDescriptorMap[catalogued].Codes = {FourByteCode};
    const InstrumentTypeEntry cataloguedRow = InstrumentTypeCatalog.begin()->second;
    struct Case {
        int32_t type;
        uint32_t dinMode;
        std::u16string label;
        std::optional<InstrumentTypeEntry> row;
    };
    const std::string number = std::to_string(catalogued);
    const std::u16string cataloguedLabel = u"Legacy [" + Wide(number) + u"]";
    // Per case, DIN mode decides whether a legacy type gets a catalogue row built from its label
    // and the model text at 0xCC; a catalogued type keeps its own row.
    for (const Case& c : std::vector<Case>{
             {LegacyOnly, 0, u"Legacy [77]", std::nullopt},
             {LegacyOnly, 1, u"Legacy [77]", InstrumentTypeEntry{u"Legacy [77]", u"XM-7"}},
             {catalogued, 1, cataloguedLabel, cataloguedRow},
         }) {
        SCOPED_TRACE(c.type);
        InstrumentTypeCatalog = catalogue;
        f.Controls.ComboResetContent(ctl::TeleTypeCombo);
        f.State.TeleTypeComboMap.clear();
        AddType(u"Sound meter", SoundMeter);
        // The case's DIN mode flag, set before each read.
        f.State.DinModeFlag = c.dinMode;
        f.Socket.SentDatagrams.clear();
        // Announces one entry, so page 1 is asked for once the type is known.
        Read(0, Page0()
                    .Put(0x2A, c.type, 2)
                    .Put(0xB6, 1, 2)
                    .PutBytes(0xCC, {'X', 'M', '-', '7'})
                    .bytes);
        EXPECT_EQ(Text(ctl::TeleTypeCombo), c.label);
        EXPECT_EQ(f.State.TeleTypeComboMap.at(c.label), c.type);
        EXPECT_EQ(f.State.DeviceParamLayout.TeleType, c.type);
        EXPECT_EQ(f.SentRequestWords(), std::vector<uint32_t>{Page1Word});
        // Checks whether the catalogue has a row for this type after the read, comparing it to the
        // expected row or to none.
        const auto row = InstrumentTypeCatalog.find(c.type);
        EXPECT_EQ(row == InstrumentTypeCatalog.end() ? std::nullopt : std::optional(row->second),
                  c.row);
        // Read again, the type is found under its label and added no second time.
        Read(0, Page0().Put(0x2A, c.type, 2).bytes);
        // Two entries: the sound meter and the one legacy label.
        EXPECT_EQ(f.Controls.ComboGetCount(ctl::TeleTypeCombo), 2);
        EXPECT_EQ(Text(ctl::TeleTypeCombo), c.label);
    }
}

TEST_F(SettingsReadTest, UnknownTypeLeavesNoTypeChosenAndNoEntriesRead) {
    // Nothing of the type of an adapter read before may stay current: a save would write it.
    // Entries announced that no type can read leave the image unread: a password change would
    // otherwise write back page 0 alone, and the adapter would lose its entries.
    Read(0, Page0().bytes);
    ASSERT_EQ(f.State.DeviceParamLayout.TeleType, SoundMeter);
    f.Prompts.Strings[ids::ConfigNotRead] = u"not read";
    // Types 0 and 99 have no description, and each is tried announcing entries and announcing
    // none.
    for (int32_t type : {0, 99}) {
        for (uint32_t announced : {3u, 0u}) {
            SCOPED_TRACE(testing::Message() << type << " announcing " << announced);
            Read(0, Page0().Put(0x2A, type, 2).Put(0xB6, announced, 2).bytes);
            EXPECT_EQ(f.Controls.ComboGetCurSel(ctl::TeleTypeCombo), -1);
            EXPECT_EQ(f.State.DeviceParamLayout.TeleType, 0);
            EXPECT_EQ(f.Controls.ComboGetCount(ctl::TeleTypeCombo), 1);
            EXPECT_TRUE(f.Socket.SentDatagrams.empty());
            // With none announced, nothing is missing, so page 0 alone counts as read.
            EXPECT_EQ(f.State.ConfigRead, announced == 0 ? 1u : 0u);
        }
    }
    // An unknown type with entries announced, and then a password change.
    Read(0, Page0().Put(0x2A, 99, 2).Put(0xB6, 3, 2).bytes);
    f.Prompts.PasswordAnswers.push_back(FakePrompts::PasswordAnswer{u"a", u"b", u"b"});
    OnChangeDevicePassword(f.State);
    // The change is refused with "not read", and nothing is queued or sent.
    EXPECT_EQ(f.Prompts.Texts(), std::vector<std::u16string>{u"not read"});
    EXPECT_TRUE(f.State.WriteQueue.empty());
    EXPECT_TRUE(f.Socket.SentDatagrams.empty());
}

TEST_F(SettingsReadTest, PagesNoReadingAskedForLeaveImageAndMapAlone) {
    const std::vector<uint8_t> page1 = EntryPage({Described(FourByteCode + 7, 5)});
    // No settings page read yet.
    Read(1, page1);
    EXPECT_TRUE(f.State.ConfigImage.empty());
    EXPECT_EQ(f.State.SelectedParamMap.size(), 0u);
    EXPECT_EQ(f.State.ConfigRead, 0u);

    // A reading of one page: a page past it, then the page itself twice.
    Read(0, Page0().Put(0xB6, 1, 2).bytes);
    f.Socket.SentDatagrams.clear();
    // Page 2 is ahead of page 1, the page asked for: it is dropped and the image stays at 256
    // bytes.
    Read(2, page1);
    EXPECT_EQ(f.State.ConfigImage.size(), 256u);
    EXPECT_EQ(f.State.ConfigRead, 0u);
    // The page asked for completes this one-page reading.
    Read(1, page1);
    ASSERT_EQ(f.State.ConfigRead, 1u);
    const std::vector<uint8_t> image = f.State.ConfigImage;
    ASSERT_EQ(image.size(), 512u);
    f.State.SelectedParamMap.clear(); // as the operator might delete the entry
    // A repeat after the reading is done is dropped, so the cleared map stays empty and the image
    // is unchanged.
    Read(1, page1);
    EXPECT_EQ(f.State.ConfigImage, image);
    EXPECT_EQ(f.State.SelectedParamMap.size(), 0u);
    EXPECT_TRUE(f.Socket.SentDatagrams.empty());
    EXPECT_TRUE(f.Prompts.Boxes.empty());
}

TEST_F(SettingsReadTest, OnlyTheEntryPageAskedForIsTakenSoTheImageHasNoGap) {
    // 70 entries: pages 1 to 3. A page ahead of or behind the one asked for is a late answer of
    // an earlier request; taken, it would end the reading over zero-filled pages, which a
    // password change writes back as the adapter's entries.
    Page0 page0;
    page0.Put(0xB6, 70, 2);
    std::vector<std::vector<uint8_t>> pages(4);
    for (uint32_t k = 1; k <= 3; ++k) {
        std::vector<Entry> entries;
        // 70 entries fill pages with 32, 32 and 6 records.
        for (uint32_t i = 0; i < 32 && (k - 1) * 32 + i < 70; ++i) {
            entries.push_back(Described(FourByteCode + (k - 1) * 32 + i, 5));
        }
        pages[k] = EntryPage(entries);
    }
    struct Step {
        uint32_t k;
        std::vector<uint32_t> asked; ///< pages asked for after it
    };
    Read(0, page0.bytes);
    f.Socket.SentDatagrams.clear();
    // Only the page asked for advances; a page 0 in mid-reading starts over and asks for page 1
    // again.
    for (const Step& step : std::vector<Step>{
             {3, {}}, {2, {}},     // ahead of page 1
             {1, {2}}, {1, {}},    // page 1, then a copy behind
             {0, {1}}, {2, {}},    // page 0 again: page 2 of the reading before is late
             {1, {2}}, {3, {}}, {2, {3}}, {3, {}}}) {
        SCOPED_TRACE(step.k);
        EXPECT_EQ(f.State.ConfigRead, 0u);
        // Step 0 sends page 0 again; every other step sends entry page k.
        Read(step.k, step.k == 0 ? page0.bytes : pages[step.k]);
        std::vector<uint32_t> asked;
        for (uint32_t word : f.SentRequestWords()) {
            asked.push_back(word >> 16);
        }
        EXPECT_EQ(asked, step.asked);
        f.Socket.SentDatagrams.clear();
    }
    // The image must be page 0 followed by entry pages 1 to 3 in order, 1024 bytes with no gap.
    std::vector<uint8_t> image = page0.bytes;
    for (uint32_t k = 1; k <= 3; ++k) {
        image.insert(image.end(), pages[k].begin(), pages[k].end());
    }
    EXPECT_EQ(f.State.ConfigRead, 1u);
    EXPECT_EQ(f.State.ConfigImage, image);
    EXPECT_EQ(f.State.SelectedParamMap.size(), 70u);
}

TEST_F(SettingsReadTest, RepeatedPageOfAReadingKeepsItsPlaceInTheImage) {
    Read(0, Page0().Put(0xB6, 40, 2).bytes);
    std::vector<Entry> first, second;
    for (uint32_t i = 0; i < 32; ++i) {
        first.push_back(Described(FourByteCode + i, 5));
    }
    for (uint32_t i = 0; i < 8; ++i) {
        second.push_back(Described(FourByteCode + 32 + i, 5));
    }
    Read(1, EntryPage(first));
    Read(1, EntryPage(first)); // an answer to an earlier request of the same page
    Read(2, EntryPage(second));
    // 3 × 256 bytes: the repeated page 1 is put in its own place and not appended.
    ASSERT_EQ(f.State.ConfigImage.size(), 768u);
    EXPECT_EQ(
        std::vector<uint8_t>(f.State.ConfigImage.begin() + 256, f.State.ConfigImage.begin() + 512),
        EntryPage(first));
    EXPECT_EQ(std::vector<uint8_t>(f.State.ConfigImage.begin() + 512, f.State.ConfigImage.end()),
              EntryPage(second));
    EXPECT_EQ(f.State.SelectedParamMap.size(), 40u);
    EXPECT_EQ(f.State.ConfigRead, 1u);
}

TEST_F(SettingsReadTest, RowsShownWhileAReadingFillsTheMapNameTheEntriesTheyShow) {
    // A row's item data is the position of its entry in the map; a row kept while the reading
    // clears or fills the map names another entry, and a double click edits that one.
    constexpr int PlotColumn = ParamCellIndex(ParamCell::PlotMark);
    constexpr int32_t Undescribed = 99;
    // Type 99 is in the combo but has no descriptor, so its entries cannot be decoded.
    AddType(u"Undescribed", Undescribed);
    const auto entries = [](std::vector<uint32_t> bands) {
        std::vector<Entry> page;
        for (uint32_t band : bands) {
            page.push_back(Described(FourByteCode + band, 5));
        }
        return EntryPage(page);
    };
    std::vector<uint32_t> page1Bands, page2Bands;
    // Page 1 holds bands 10 to 41.
    for (uint32_t band = 10; band < 42; ++band) {
        page1Bands.push_back(band);
    }
    for (uint32_t band = 0; band < 32; ++band) {
        // Page 2 holds bands 0 to 9 and 42 to 63, keys that sort before and after page 1's, so
        // they shift map positions that already-shown rows name.
        page2Bands.push_back(band < 10 ? band : band + 32);
    }
    struct Case {
        const char* name;
        int32_t type;
        std::function<void()> afterPage1;
    };
    // Two ways a row could go stale mid-reading: a type whose entries cannot be decoded, and a
    // parameter added through the menu while the reading runs.
    for (const Case& c : std::vector<Case>{
             {"type that cannot be decoded", Undescribed, [] {}},
             {"parameter added while the reading runs", SoundMeter,
              [&] {
                  f.Prompts.MenuAnswers = {param_menu::Add};
                  f.Prompts.AddParameterAnswers = {
                      FakePrompts::AddParameterAnswer{{FourByteCode + 70}, 5}};
                  OnParamListMenu(f.State, 0, 0);
              }},
         }) {
        SCOPED_TRACE(c.name);
        f.State.SelectedParamMap.clear();
        // Three earlier entries with rows on show, so rows exist before the reading clears the
        // map.
        for (uint32_t code : {TwoByteCode, TwoByteCode + 1, TwoByteCode + 2}) {
            InsertParamEntry(1, code, {5, 0}, f.State.SelectedParamMap);
        }
        RefreshParamTable(f.State, 0);
        // 96 announced, three pages; only two are sent, so the reading is still running when rows
        // are checked.
        Read(0, Page0().Put(0x2A, c.type, 2).Put(0xB6, 96, 2).bytes);
        Read(1, entries(page1Bands));
        c.afterPage1();
        Read(2, entries(page2Bands));
        ASSERT_EQ(f.State.ConfigRead, 0u);

        // Each row's code cell against the code of the entry its item data names.
        const SelectedParamMap& map = f.State.SelectedParamMap;
        // Formats a code the way the test expects the row's last cell: signed decimal, at least
        // eight digits, then a newline.
        const auto codeCell = [](uint32_t code) {
            char text[16];
            std::snprintf(text, sizeof text, "%08d\n", static_cast<int32_t>(code));
            return Wide(text);
        };
        std::vector<std::u16string> shown, named;
        for (size_t n = 0; n < table.Store.RowCount(); ++n) {
            const std::u16string text(table.Store.RowText(n));
            // Row text ends in '\n', so the search starts before that one and the substring is the
            // last cell.
            shown.push_back(text.substr(text.rfind(u'\n', text.size() - 2) + 1));
            // nth returns end for an index past the map, shown as "none", and that never equals a
            // code cell.
            const auto entry = map.nth(table.ItemDataOfRow(static_cast<int>(n)));
            named.push_back(entry == map.end() ? u"none" : codeCell(entry->first.code));
        }
        EXPECT_EQ(named, shown);

        // A double click on the first row's plot cell toggles the entry that row shows, if any.
        const SelectedParamMap before = map;
        // Any setting changed by the double click must belong to the code that row 0 shows.
        OnParamCellDblClick(f.State, PlotColumn, 0);
        for (const auto& [key, setting] : map) {
            if (setting != before.find(key)->second) {
                EXPECT_FALSE(shown.empty());
                EXPECT_EQ(codeCell(key.code), shown.empty() ? u"" : shown[0]);
            }
        }
        f.Prompts.Boxes.clear();
        f.Socket.SentDatagrams.clear();
    }
}

} // namespace
