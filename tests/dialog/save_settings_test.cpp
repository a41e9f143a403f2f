/*
 * Tests OnSaveSettings, which checks the settings form, builds page 0 and the parameter entries,
 * adds a descriptor job on firmware 0x200, queues the write jobs and sends one identification
 * probe to the chosen adapter. The fixture swaps the global TelemetryDescriptorMap and
 * DeviceModelList for a small known set and puts them back in TearDown. Reset gives each case a
 * fresh DialogFixture whose form passes every check; a case changes a control or two, calls
 * OnSaveSettings, then reads the prompts shown, the write queue and the datagrams sent. A refused
 * save must leave no job, no probe and no datagram.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/din_descriptor.h"
#include "config/settings_image.h"
#include "dialog/save_settings.h"
#include "dialog/write_preconditions.h"
#include "model/device_param_layout.h"
#include "model/param_code.h"
#include "model/param_code_layout.h"
#include "model/telemetry_descriptor.h"
#include "platform/control_ids.h"
#include "platform/string_ids.h"
#include "protocol/protocol.h"
#include "protocol/request_codes.h"
#include "support/dialog_fixture.h"
#include "support/param_maps.h"

namespace {

constexpr int32_t Type = 223;      // in the instrument catalogue as "SLM_THIRD_OCT"
constexpr int32_t BareType = 0x4D; // frame without polarization, range and 0x502C
constexpr int32_t NoStartStopType = 0x4E;
constexpr int32_t UndescribedType = 0x4F;
constexpr uint32_t Band = SavableBand;
constexpr uint32_t ModelWord1 = 0x00123456;
constexpr uint32_t ModelWord2 = 0x00ABCDEF;
// The identification probe that a successful save sends as its only datagram; SentRequestWords is
// compared against it.
constexpr uint32_t ReadVinWord = MakeRequestWord(REQ_READ_VIN);

class SaveSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SetUp replaces both globals wholesale, so their old contents are kept here and restored
        // in TearDown for other suites that read them.
        savedMap_ = TelemetryDescriptorMap;
        savedModels_ = DeviceModelList;
        TelemetryDescriptorMap.clear();
        // Type gets the full savable frame. BareType lacks polarization, range and 0x502C, so the
        // checks for those fail on it. NoStartStopType lacks start/stop. UndescribedType is never
        // added, so selecting it fails the device-type check.
        TelemetryDescriptorMap[Type] = SavableDescriptor();
        TelemetryDescriptor bare;
        bare.Codes = {param_code::DeviceTypeCode, param_code::StartStopCode, Band,
                      param_code::Code5004};
        TelemetryDescriptorMap[BareType] = bare;
        TelemetryDescriptor noStartStop;
        noStartStop.Codes = {param_code::DeviceTypeCode, Band};
        TelemetryDescriptorMap[NoStartStopType] = noStartStop;
        // Type has two models, and the words the tests expect come from the first, "Meter".
        // BareType's words 1 and 2 give the 0xAA000001 expected in the uncontrolled case.
        DeviceModelList = {
            {u"X", u"Other", BareType, 1, 2, u""},
            {u"SLM", u"Meter", static_cast<uint32_t>(Type), ModelWord1, ModelWord2, u""},
            {u"SLM", u"Second", static_cast<uint32_t>(Type), 7, 8, u""}};
        // Reset runs after the map is filled because it selects Type, and the selection reads the
        // map.
        Reset();
    }
    void TearDown() override {
        TelemetryDescriptorMap = savedMap_;
        DeviceModelList = savedModels_;
    }

    /// A fresh working state with a form that passes every check: firmware 0x114, DHCP, NTP
    /// auto, a host name as server, polarization on, range R2, one adapter chosen, and the user
    /// answering the password dialog with "secret".
    void Reset() {
        // A new fixture each time drops every answer, control value, clock setting and job left by
        // the previous case, so the case loops can call Reset per case.
        f = std::make_unique<DialogFixture>();
        f->FillSavableForm();
        SelectAdapter(*f);
        f->State.FirmwareVersion = 0x114;
        // A nonzero clock makes the probe's tick checkable: VinProbeTick must equal 50000 after a
        // save.
        f->Clock.Now = 50000;
        // One answer for the password dialog; the saved page's WritePassword then holds the six
        // bytes of "secret".
        f->Prompts.EditTextAnswers.push_back(u"secret");
        SelectType(Type);
    }

    void SelectType(int32_t type) { f->SelectTeleType(static_cast<uint16_t>(type)); }

    /// The type whose frame lacks polarization, range and 0x502C, with the polarization radio
    /// `polarization` and the range radio `range` set in place of the form's.
    void SelectBareType(int polarization, int range) {
        SelectType(BareType);
        // The form's own radios are cleared first. Otherwise two radios of one group would be set
        // and the given pair would not be the only choice.
        f->Controls.SetCheck(ctl::PolarizationOn, 0);
        f->Controls.SetCheck(ctl::RangeR2, 0);
        f->Controls.SetCheck(polarization, 1);
        f->Controls.SetCheck(range, 1);
    }

    /// An unfinished earlier write that the user agrees to abort.
    void QueueEarlierJob() {
        // The odd base page makes this job recognisable when a test checks it is still first in
        // the queue.
        WriteJob job;
        job.BasePage = 0x123;
        job.Data.assign(10, 1);
        f->State.WriteQueue.push_back(job);
        // The Yes answers the abort question that OnSaveSettings shows while a write is still
        // queued.
        f->Prompts.Answers.push_back(MbResult::Yes);
    }

    /// Page 0 of the settings job, which must be the first queued.
    SettingsPage SavedPage() const {
        // The settings job is queued first, so page 0 is decoded from the front job's data.
        const auto& queue = f->State.WriteQueue;
        EXPECT_FALSE(queue.empty());
        if (queue.empty())
            return {};
        const auto page = DecodeSettingsPage(queue.front().Data);
        // A failed decode still returns an empty page, so the comparison fails instead of
        // std::optional::value throwing bad_optional_access.
        EXPECT_TRUE(page.has_value());
        return page.value_or(SettingsPage{});
    }

    /// A complete manual address setting with the fields of control `id` replaced.
    static std::function<void(DialogFixture&)> ManualWith(int id, std::array<int, 4> fields) {
        // The lambda captures id and fields by value, so it stays valid after ManualWith returns.
        // A field of -1 stands for a blank part of an address control, as the cases use it.
        return [=](DialogFixture& d) {
            FakeControls& c = d.Controls;
            c.SetCheck(ctl::AddressModeAuto, 0);
            c.SetCheck(ctl::AddressModeManual, 1);
            c.SetFields(ctl::IpAddress, {10, 0, 0, 2});
            c.SetFields(ctl::SubnetMask, {255, 255, 255, 0});
            c.SetFields(ctl::DefaultGateway, {10, 0, 0, 1});
            c.SetFields(ctl::DnsServer, {10, 0, 0, 1});
            // Every other address is valid, so only the replaced control can fail a check.
            c.SetFields(id, fields);
        };
    }

    // Each of the four marks of a save that changed nothing: no job, no write send tick, no
    // pending probe, no datagram.
    void ExpectNothingQueued() const {
        EXPECT_TRUE(f->State.WriteQueue.empty());
        EXPECT_EQ(f->State.LastWriteSendTick, 0u);
        EXPECT_EQ(f->State.VinProbePending.load(), 0u);
        EXPECT_TRUE(f->Socket.SentDatagrams.empty());
    }

    std::unique_ptr<DialogFixture> f;

private:
    std::map<int32_t, TelemetryDescriptor> savedMap_;
    std::vector<DeviceModel> savedModels_;
};

TEST_F(SaveSettingsTest, OldFirmwareQueuesTheImageAloneAndProbesTheChosenAdapter) {
    // The earlier job is aborted and replaced, so the one job left afterwards is the new settings
    // job.
    QueueEarlierJob();
    f->State.LastWriteSendTick = 0;
    // The two keys expand to three eight-byte entries, as ParamCount 3 and the 256 + 24 byte size
    // show.
    f->State.SelectedParamMap = ParamMapOf({{{Band, 0, 0}, {10, 1}}, {{Band + 1, 2, 1}, {60, 0}}});
    OnSaveSettings(f->State);

    ASSERT_EQ(f->State.WriteQueue.size(), 1u);
    const WriteJob& job = f->State.WriteQueue.front();
    EXPECT_EQ(job.BasePage, SettingsBasePage);
    EXPECT_EQ(job.PreRequests, std::deque<uint32_t>{0x07000003});
    // Data is page 0 (256 bytes) with the encoded entries directly behind it.
    ASSERT_EQ(job.Data.size(), 256u + 3 * 8); // not padded to a page
    EXPECT_EQ(std::vector<uint8_t>(job.Data.begin() + 256, job.Data.end()),
              EncodeParamEntries(f->State.SelectedParamMap, Type));

    SettingsPage expected;
    expected.WritePassword = {'s', 'e', 'c', 'r', 'e', 't'};
    expected.MacAddress = {0x00, 0x11, 0x22, 0xAA, 0xBB, 0xFF};
    expected.PolarizationControl = 0x8001;
    expected.RangeControl = 0x8001;
    expected.TelemetryType = Type;
    expected.DeviceTypeOffset = FrameOffset16(Type, param_code::DeviceTypeCode);
    expected.Code202EOffset = FrameOffset16(Type, param_code::Code202E);
    expected.StartStopOffset = FrameOffset16(Type, param_code::StartStopCode);
    expected.PolarizationOffset = FrameOffset16(Type, param_code::PolarizationCode);
    expected.RangeOffset = FrameOffset16(Type, param_code::RangeCode);
    expected.Code502COffset = FrameOffset16(Type, param_code::Code502C);
    // Old firmware stores the host name as length-prefixed labels: 7 "monitor", 6 "tarnel", 3
    // "net". sizeof includes the final zero, which is copied as well.
    const char labels[] = "\x07monitor\x06tarnel\x03net";
    std::copy(labels, labels + sizeof labels, expected.ServerAddress.begin());
    expected.ParamCount = 3;
    // The first model listed for Type supplies both words, with 0xAA000000 or'ed into the first.
    expected.ModelWord1 = ModelWord1 | 0xAA000000;
    expected.ModelWord2 = ModelWord2;
    EXPECT_EQ(SavedPage(), expected);

    // The password dialog is an edit prompt, not a box, so the abort question is the only text.
    EXPECT_EQ(f->Prompts.Texts(),
              std::vector<std::u16string>{StringIdText(ids::AbortWriteQuestion)});
    // Only the probe has gone; no page has been sent yet, so the write send tick stays 0.
    EXPECT_EQ(f->State.LastWriteSendTick, 0u);
    EXPECT_EQ(f->State.VinProbePending.load(), 1u);
    EXPECT_EQ(f->State.VinProbeTick, 50000u);
    EXPECT_EQ(f->SentRequestWords(), std::vector<uint32_t>{ReadVinWord});
    EXPECT_EQ(f->Socket.SentDatagrams[0].Address, "127.0.0.1");
}

// An earlier job is queued in each case, so the abort question comes first. ExpectNothingQueued
// then shows that the refused save dropped the earlier job too.
TEST_F(SaveSettingsTest, EachFailedCheckShowsItsStringAndLeavesNoJob) {
    struct Case {
        const char* Name;
        std::function<void(DialogFixture&)> Change;
        int Expected;
    };
    const Case cases[] = {
        {"empty MAC, as a reset form has it",
         [](DialogFixture& d) { d.Controls.SetWindowText(ctl::MacText, u""); }, ids::WrongMac},
        {"five MAC numbers",
         [](DialogFixture& d) { d.Controls.SetWindowText(ctl::MacText, u"00:11:22:33:44"); },
         ids::WrongMac},
        {"MAC number above 0xFF",
         [](DialogFixture& d) { d.Controls.SetWindowText(ctl::MacText, u"00:11:122:33:44:55"); },
         ids::WrongMac},
        {"MAC with a bad separator",
         [](DialogFixture& d) { d.Controls.SetWindowText(ctl::MacText, u"00.11.22.33.44.55"); },
         ids::WrongMac},
        {"no polarization", [](DialogFixture& d) { d.Controls.SetCheck(ctl::PolarizationOn, 0); },
         ids::WrongPolarization},
        {"no range", [](DialogFixture& d) { d.Controls.SetCheck(ctl::RangeR2, 0); },
         ids::WrongRange},
        {"manual address with a blank field", ManualWith(ctl::IpAddress, {10, 0, -1, 2}),
         ids::WrongIpAddress},
        {"neither address radio and a blank address",
         [](DialogFixture& d) { d.Controls.SetCheck(ctl::AddressModeAuto, 0); },
         ids::WrongIpAddress},
        {"mask 0", ManualWith(ctl::SubnetMask, {0, 0, 0, 0}), ids::WrongNetworkMask},
        {"gateway incomplete", ManualWith(ctl::DefaultGateway, {10, 0, 0, -1}), ids::WrongGateway},
        {"DNS 0", ManualWith(ctl::DnsServer, {0, 0, 0, 0}), ids::WrongDns},
        {"NTP blank", [](DialogFixture& d) { d.Controls.SetCheck(ctl::NtpAutoCheck, 0); },
         ids::WrongNtp},
        {"server without a dot",
         [](DialogFixture& d) { d.Controls.SetWindowText(ctl::ServerEdit, u"localhost"); },
         ids::WrongServerAddress},
        {"server without a dot, new firmware",
         [](DialogFixture& d) {
             // New firmware also needs a dot in the server name.
             d.State.FirmwareVersion = 0x200;
             d.Controls.SetWindowText(ctl::ServerEdit, u"localhost");
         },
         ids::WrongServerAddress},
        {"dotted address with a number above 255",
         [](DialogFixture& d) {
             d.State.FirmwareVersion = 0x200;
             d.Controls.SetWindowText(ctl::ServerEdit, u"300.1.1.1");
         },
         ids::WrongServerAddress},
        {"non-ASCII host name, old firmware, also too long",
         [](DialogFixture& d) {
             // The name is both non-ASCII and too long; the character message shows that the
             // character check runs first.
             d.Controls.SetWindowText(ctl::ServerEdit, u"h\u00F6st." + std::u16string(200, u'a'));
         },
         ids::WrongServerCharacter},
        {"label sequence over 128 bytes",
         [](DialogFixture& d) {
             // In label form this is 1 + 60 + 1 + 66 bytes, and the closing zero makes it 129, one
             // more than the field takes.
             d.Controls.SetWindowText(ctl::ServerEdit,
                                      std::u16string(60, u'a') + u"." + std::u16string(66, u'b'));
         },
         ids::ServerAddressTooLong},
        {"no type", [this](DialogFixture&) { SelectType(0); }, ids::NoSensorType},
        {"type not described", [this](DialogFixture&) { SelectType(UndescribedType); },
         ids::NoDeviceTypeInTele},
        {"frame without start/stop", [this](DialogFixture&) { SelectType(NoStartStopType); },
         ids::NoStartStopInTele},
        {"polarization off, frame without it",
         [this](DialogFixture&) { SelectBareType(ctl::PolarizationOff, ctl::RangeOutOfControl); },
         ids::NoPolarizationInTele},
        {"range R1, frame without it",
         [this](DialogFixture&) { SelectBareType(ctl::PolarizationOutOfControl, ctl::RangeR1); },
         ids::NoRangeInTele},
    };
    // Each case starts from a passing form, so the one change it makes is the only failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Reset();
        QueueEarlierJob();
        c.Change(*f);
        OnSaveSettings(f->State);
        EXPECT_EQ(f->Prompts.Texts(),
                  (std::vector<std::u16string>{StringIdText(ids::AbortWriteQuestion),
                                               StringIdText(c.Expected)}));
        ExpectNothingQueued();
    }
}

// Each case fails two checks and expects the earlier one's message. Together they fix the order:
// MAC, polarization, range, address, mask, gateway, DNS, NTP, server, type, start/stop,
// polarization and range in the frame, then the entry count.
TEST_F(SaveSettingsTest, OfTwoFailedChecksTheEarlierOneIsShown) {
    struct Case {
        const char* Name;
        std::function<void(DialogFixture&)> Change;
        int Expected;
    };
    // One key of count 8160 with step 2 expands to 8161 entries, one more than the settings area
    // holds (see EntriesMustFitTheSettingsArea).
    auto tooManyParams = [](DialogFixture& d) {
        d.State.SelectedParamMap = ParamMapOf({{{Band, 8160, 2}, {1, 0}}});
    };
    const Case cases[] = {
        {"bad MAC, no polarization",
         [](DialogFixture& d) {
             d.Controls.SetWindowText(ctl::MacText, u"00:11");
             d.Controls.SetCheck(ctl::PolarizationOn, 0);
         },
         ids::WrongMac},
        {"no polarization, no range",
         [](DialogFixture& d) {
             d.Controls.SetCheck(ctl::PolarizationOn, 0);
             d.Controls.SetCheck(ctl::RangeR2, 0);
         },
         ids::WrongPolarization},
        {"no range, blank manual address",
         [](DialogFixture& d) {
             d.Controls.SetCheck(ctl::RangeR2, 0);
             ManualWith(ctl::IpAddress, {-1, -1, -1, -1})(d);
         },
         ids::WrongRange},
        {"blank address field, mask 0",
         [](DialogFixture& d) {
             ManualWith(ctl::IpAddress, {10, -1, 0, 2})(d);
             d.Controls.SetFields(ctl::SubnetMask, {0, 0, 0, 0});
         },
         ids::WrongIpAddress},
        {"mask 0, gateway 0",
         [](DialogFixture& d) {
             ManualWith(ctl::SubnetMask, {0, 0, 0, 0})(d);
             d.Controls.SetFields(ctl::DefaultGateway, {0, 0, 0, 0});
         },
         ids::WrongNetworkMask},
        {"gateway 0, DNS 0",
         [](DialogFixture& d) {
             ManualWith(ctl::DefaultGateway, {0, 0, 0, 0})(d);
             d.Controls.SetFields(ctl::DnsServer, {0, 0, 0, 0});
         },
         ids::WrongGateway},
        {"DNS 0, NTP blank",
         [](DialogFixture& d) {
             ManualWith(ctl::DnsServer, {0, 0, 0, 0})(d);
             d.Controls.SetCheck(ctl::NtpAutoCheck, 0);
         },
         ids::WrongDns},
        {"NTP blank, server without a dot",
         [](DialogFixture& d) {
             d.Controls.SetCheck(ctl::NtpAutoCheck, 0);
             d.Controls.SetWindowText(ctl::ServerEdit, u"localhost");
         },
         ids::WrongNtp},
        {"server without a dot, type 0",
         [this](DialogFixture& d) {
             d.Controls.SetWindowText(ctl::ServerEdit, u"localhost");
             SelectType(0);
         },
         ids::WrongServerAddress},
        {"non-ASCII and too long host name, type 0",
         [this](DialogFixture& d) {
             d.Controls.SetWindowText(ctl::ServerEdit, u"höst." + std::u16string(200, u'a'));
             SelectType(0);
         },
         ids::WrongServerCharacter},
        {"label sequence too long, type 0",
         [this](DialogFixture& d) {
             d.Controls.SetWindowText(ctl::ServerEdit, u"a." + std::u16string(200, u'b'));
             SelectType(0);
         },
         ids::ServerAddressTooLong},
        {"type 0, too many parameters",
         [&](DialogFixture& d) {
             SelectType(0);
             tooManyParams(d);
         },
         ids::NoSensorType},
        {"frame without start/stop or polarization, polarization on",
         [this](DialogFixture&) { SelectType(NoStartStopType); }, ids::NoStartStopInTele},
        {"polarization off and range R1 on a frame without them",
         [this](DialogFixture&) { SelectBareType(ctl::PolarizationOff, ctl::RangeR1); },
         ids::NoPolarizationInTele},
        {"range R1 on a frame without it, too many parameters",
         [&](DialogFixture& d) {
             SelectBareType(ctl::PolarizationOutOfControl, ctl::RangeR1);
             tooManyParams(d);
         },
         ids::NoRangeInTele},
        {"too many parameters, no adapter chosen",
         [&](DialogFixture& d) {
             tooManyParams(d);
             // With no adapter chosen nothing is shown, so the TooManyParams message proves the
             // entry count is checked first.
             d.Controls.ComboSetCurSel(ctl::DeviceAddressCombo, -1);
         },
         ids::TooManyParams},
    };
    // No earlier job is queued here, so the expected message is the only text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Reset();
        c.Change(*f);
        OnSaveSettings(f->State);
        EXPECT_EQ(f->Prompts.Texts(), std::vector<std::u16string>{StringIdText(c.Expected)});
        ExpectNothingQueued();
    }
}

TEST_F(SaveSettingsTest, PassingFormsEncodeWhatTheyHold) {
    struct Case {
        const char* Name;
        std::function<void(DialogFixture&)> Change;
        std::function<void(const SettingsPage&)> Check;
    };
    // A server left blank leaves this field all zero.
    ServerAddressBytes noServer{};
    const Case cases[] = {
        {"MAC with dashes, text after the sixth number ignored",
         [](DialogFixture& d) {
             // Dashes separate the numbers, "0x33" is read as hexadecimal, and whatever follows
             // the sixth number is dropped.
             d.Controls.SetWindowText(ctl::MacText, u"0-11-22-0x33-44-55 junk");
         },
         [](const SettingsPage& p) {
             EXPECT_EQ(p.MacAddress, (MacBytes{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}));
         }},
        {"DHCP takes blank mask, gateway and DNS as they are",
         [](DialogFixture& d) {
             // Under DHCP these fields go unchecked; a blank part is written as 0, so 255, -1, 0,
             // 0 gives 255.0.0.0.
             d.Controls.SetFields(ctl::SubnetMask, {255, -1, 0, 0});
             d.Controls.SetFields(ctl::DefaultGateway, {10, 0, 0, 1});
         },
         [](const SettingsPage& p) {
             EXPECT_EQ(p.IpAddress, Ipv4Bytes{});
             EXPECT_EQ(p.NetMask, (Ipv4Bytes{255, 0, 0, 0}));
             EXPECT_EQ(p.Gateway, (Ipv4Bytes{10, 0, 0, 1}));
             EXPECT_EQ(p.DnsServer, Ipv4Bytes{});
         }},
        {"manual 0.0.0.0 skips the mask, gateway and DNS checks",
         [](DialogFixture& d) {
             d.Controls.SetCheck(ctl::AddressModeAuto, 0);
             d.Controls.SetCheck(ctl::AddressModeManual, 1);
             d.Controls.SetFields(ctl::IpAddress, {0, 0, 0, 0});
         },
         [](const SettingsPage& p) { EXPECT_EQ(p.IpAddress, Ipv4Bytes{}); }},
        {"manual address without a server needs no gateway, DNS or NTP",
         [](DialogFixture& d) {
             d.Controls.SetCheck(ctl::AddressModeAuto, 0);
             d.Controls.SetCheck(ctl::AddressModeManual, 1);
             d.Controls.SetFields(ctl::IpAddress, {192, 168, 0, 9});
             d.Controls.SetFields(ctl::SubnetMask, {255, 255, 255, 0});
             d.Controls.SetFields(ctl::NtpAddress, {1, 2, 3, 4});
             d.Controls.SetCheck(ctl::NtpAutoCheck, 0);
             // Whitespace alone counts as no server, so the gateway, DNS and NTP checks are not
             // needed. With NTP auto off, the NTP address is taken from its fields.
             d.Controls.SetWindowText(ctl::ServerEdit, u" \t ");
         },
         [&](const SettingsPage& p) {
             EXPECT_EQ(p.IpAddress, (Ipv4Bytes{192, 168, 0, 9}));
             EXPECT_EQ(p.NetMask, (Ipv4Bytes{255, 255, 255, 0}));
             EXPECT_EQ(p.NtpServer, (Ipv4Bytes{1, 2, 3, 4}));
             EXPECT_EQ(p.ServerAddress, noServer);
         }},
        {"four numbers take the IPv4 form",
         [](DialogFixture& d) { d.Controls.SetWindowText(ctl::ServerEdit, u" 192.168.1.10 "); },
         [](const SettingsPage& p) {
             EXPECT_EQ(p.ServerAddress, EncodeServerIpv4(192, 168, 1, 10));
         }},
        {"four numbers and more are a host name on new firmware",
         [](DialogFixture& d) {
             d.State.FirmwareVersion = 0x200;
             // The trailing "x" makes the text a host name, which new firmware stores as typed.
             d.Controls.SetWindowText(ctl::ServerEdit, u"192.168.1.10x");
         },
         [](const SettingsPage& p) {
             EXPECT_EQ(p.ServerAddress, EncodeServerHostName(u"192.168.1.10x"));
         }},
        {"flags from the check boxes and the first radio of each pair",
         [](DialogFixture& d) {
             // The six controls give 0x0004 + 0x0008 + 0x0020 + 0x0040 + 0x0C00 = 0x0C6C.
             for (int id : {ctl::PpsCheck, ctl::DateTimeCheck, ctl::SyncSlave, ctl::SendDataTele,
                            ctl::SendSignalTele, ctl::GnssGlonassOnly})
                 d.Controls.SetCheck(id, 1);
         },
         [](const SettingsPage& p) {
             EXPECT_EQ(p.Flags, 0x0004 | 0x0008 | 0x0020 | 0x0040 | 0x0C00);
         }},
        {"the radio of a group that stands for none of the others is not read",
         [](DialogFixture& d) {
             // Setting these six radios yields only 0x0010 + 0x0080 + 0x0400 = 0x0490.
             for (int id : {ctl::SyncOff, ctl::SyncMaster, ctl::SendSelectedParams,
                            ctl::SendSignalTele, ctl::GnssNotUsed, ctl::GnssGpsGlonass})
                 d.Controls.SetCheck(id, 1);
         },
         [](const SettingsPage& p) { EXPECT_EQ(p.Flags, 0x0010 | 0x0080 | 0x0400); }},
        {"uncontrolled polarization and range pass on a frame without them",
         [this](DialogFixture& d) {
             // Both radios are out of control, so the frame's lack of both passes. Their control
             // words are 0 and their offsets 0xFFFF. The 0x502C offset is taken from Code5004,
             // which the frame has.
             SelectBareType(ctl::PolarizationOutOfControl, ctl::RangeOutOfControl);
             // Band + 9 is not among BareType's codes, so its entry gets offset 0xFFFF; this is
             // checked after the loop.
             d.State.SelectedParamMap = ParamMapOf({{{Band + 9, 0, 0}, {5, 0}}});
         },
         [](const SettingsPage& p) {
             EXPECT_EQ(p.PolarizationControl, 0);
             EXPECT_EQ(p.RangeControl, 0);
             EXPECT_EQ(p.PolarizationOffset, 0xFFFF);
             EXPECT_EQ(p.RangeOffset, 0xFFFF);
             EXPECT_EQ(p.Code502COffset, FrameOffset16(BareType, param_code::Code5004));
             EXPECT_EQ(p.ModelWord1, 0xAA000001u);
             EXPECT_EQ(p.ParamCount, 1);
         }},
    };
    // Every case must pass silently. After the loop, the queue left by the last case (the bare
    // type) is read for its first entry.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Reset();
        c.Change(*f);
        OnSaveSettings(f->State);
        EXPECT_TRUE(f->Prompts.Texts().empty());
        ASSERT_FALSE(f->State.WriteQueue.empty());
        c.Check(SavedPage());
    }
    // A code that the frame lacks is written with offset 0xFFFF, without a message.
    EXPECT_EQ(
        DecodeParamEntry(std::span(f->State.WriteQueue.front().Data).subspan(256)).FrameOffset,
        0xFFFF);
}

TEST_F(SaveSettingsTest, HostNameIsWrittenAsTypedOrRefusedWithWrongCharacter) {
    const std::u16string umlaut = u"m\u00F6nitor.example.net";
    // New firmware writes these Cyrillic names one byte per character: three bytes, the dot, then
    // two.
    const std::u16string cyrillic = u"\u043C\u0438\u0440.\u0440\u0444"; // мир.рф
    const std::u16string astral = u"m\U0001F600nitor.example.net";
    struct Case {
        const char* Name;
        uint16_t Firmware;
        std::u16string Server;
        std::string Written; ///< the field's first bytes, zero behind; empty: refused with 122
    };
    const Case cases[] = {
        {"ASCII, old firmware", 0x114, u"monitor.tarnel.net", "\x07monitor\x06tarnel\x03net"},
        {"Cyrillic, old firmware", 0x114, cyrillic, ""},
        {"o umlaut, old firmware", 0x114, umlaut, ""},
        {"outside the BMP, old firmware", 0x114, astral, ""},
        {"ASCII, new firmware", 0x200, u"monitor.tarnel.net", "monitor.tarnel.net"},
        {"Cyrillic, new firmware", 0x200, cyrillic, "\xEC\xE8\xF0.\xF0\xF4"},
        {"o umlaut, new firmware", 0x200, umlaut, ""},
        {"outside the BMP, new firmware", 0x200, astral, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Reset();
        f->State.FirmwareVersion = c.Firmware;
        f->Controls.SetWindowText(ctl::ServerEdit, c.Server);
        OnSaveSettings(f->State);
        // An empty expected field means the save is refused with the wrong-character message.
        if (c.Written.empty()) {
            EXPECT_EQ(f->Prompts.Texts(),
                      std::vector<std::u16string>{StringIdText(ids::WrongServerCharacter)});
            ExpectNothingQueued();
            continue;
        }
        EXPECT_TRUE(f->Prompts.Texts().empty());
        // The field is compared in full: the written bytes, then zeros to the end.
        ServerAddressBytes expected{};
        std::copy(c.Written.begin(), c.Written.end(), expected.begin());
        EXPECT_EQ(SavedPage().ServerAddress, expected);
    }
}

// The abort question and the password dialog both appear. The save then stops with no message and
// no job, and the earlier job is gone with it.
TEST_F(SaveSettingsTest, NoAdapterChosenStopsSilentlyAfterDroppingTheEarlierWrite) {
    QueueEarlierJob();
    f->Controls.ComboSetCurSel(ctl::DeviceAddressCombo, -1);
    OnSaveSettings(f->State);
    EXPECT_EQ(f->Prompts.Texts(),
              std::vector<std::u16string>{StringIdText(ids::AbortWriteQuestion)});
    EXPECT_EQ(f->Prompts.EditTextCaptions.size(), 1u);
    ExpectNothingQueued();
}

TEST_F(SaveSettingsTest, RefusedAbortOrCancelledPasswordChangesNothing) {
    QueueEarlierJob();
    // Refusing the abort ends the save before the password dialog and keeps the earlier job.
    f->Prompts.Answers = {MbResult::No};
    OnSaveSettings(f->State);
    EXPECT_TRUE(f->Prompts.EditTextCaptions.empty());
    EXPECT_EQ(f->State.WriteQueue.size(), 1u);

    Reset();
    QueueEarlierJob();
    // A cancelled password dialog keeps the earlier job even after the abort was agreed, and sends
    // nothing.
    f->Prompts.EditTextAnswers = {std::nullopt};
    OnSaveSettings(f->State);
    EXPECT_EQ(f->State.WriteQueue.size(), 1u);
    EXPECT_EQ(f->State.WriteQueue.front().BasePage, 0x123u);
    EXPECT_TRUE(f->Socket.SentDatagrams.empty());
    EXPECT_EQ(f->Prompts.Texts(),
              std::vector<std::u16string>{StringIdText(ids::AbortWriteQuestion)});
}

TEST_F(SaveSettingsTest, NewFirmwareQueuesTheDescriptorBehindTheImage) {
    // Both DIN mode settings are tried. The mode changes the model words, the device name and the
    // source of the 0x502C offset in page 0.
    for (uint32_t dinMode : {0u, 1u}) {
        SCOPED_TRACE(dinMode);
        Reset();
        f->State.FirmwareVersion = 0x200;
        f->State.DinModeFlag = dinMode;
        OnSaveSettings(f->State);

        // The expected block is built the way the save builds it, from the state's current
        // descriptor and its two layouts.
        std::vector<DescriptorRecord> records;
        const DinDescriptorBlock block = JoinDinDescriptor(
            SerialiseDinDevices(BuildDinDescriptor(
                {f->State.CurrentDescriptor, f->State.DeviceParamLayout, f->State.ChannelLayout},
                records)),
            records);
        ASSERT_EQ(f->State.WriteQueue.size(), 2u);
        const WriteJob& descriptor = f->State.WriteQueue.back();
        EXPECT_EQ(descriptor.BasePage, DescriptorBasePage);
        EXPECT_EQ(descriptor.PreRequests, std::deque<uint32_t>{0x06110003}); // one block
        EXPECT_EQ(descriptor.Data, block.Data);

        // Page 0 records the descriptor's text length and record count, so they must match the
        // queued block.
        const SettingsPage page = SavedPage();
        EXPECT_EQ(page.DescriptorLength, block.TextLength);
        EXPECT_EQ(page.DescriptorRecordCount, block.RecordCount);
        EXPECT_GT(page.DescriptorRecordCount, 0);
        EXPECT_EQ(page.ServerAddress, EncodeServerHostName(u"monitor.tarnel.net"));
        // In DIN mode the model words are fixed values, the device name is the type's catalogue
        // name, and the 0x502C offset comes from Code5004.
        if (dinMode) {
            EXPECT_EQ(page.ModelWord1, 0xAA01C200u);
            EXPECT_EQ(page.ModelWord2, 0x00271000u);
            EXPECT_EQ(page.DeviceName, EncodeDeviceName(u"SLM_THIRD_OCT"));
            EXPECT_EQ(page.Code502COffset, FrameOffset16(Type, param_code::Code5004));
        } else {
            EXPECT_EQ(page.ModelWord1, ModelWord1 | 0xAA000000);
            EXPECT_EQ(page.DeviceName, DeviceNameBytes{});
            EXPECT_EQ(page.Code502COffset, FrameOffset16(Type, param_code::Code502C));
        }
        EXPECT_EQ(f->SentRequestWords(), std::vector<uint32_t>{ReadVinWord});
    }
}

TEST_F(SaveSettingsTest, DescriptorOfFifteenBlocksIsWrittenAndOneByteMoreIsRefused) {
    // The family name is the one text of the descriptor that grows byte by byte with the name.
    auto save = [this](size_t nameLength) {
        Reset();
        f->State.FirmwareVersion = 0x200;
        TelemetryDescriptorMap[Type].TypeNames[0] = std::u16string(nameLength, u'n');
        SelectType(Type);
        OnSaveSettings(f->State);
    };
    save(1);
    ASSERT_EQ(f->State.WriteQueue.size(), 2u);
    const SettingsPage small = SavedPage();
    // The block data is the descriptor text plus 20 bytes per record. Removing the one-character
    // name leaves the part that does not grow with the name.
    const size_t fixed = small.DescriptorLength - 1 + 20u * small.DescriptorRecordCount;
    // Fifteen blocks of 4096 bytes, 61440 in all, is the most the descriptor may take.
    const size_t limit = 15 * 4096;

    // A name of limit - fixed characters makes the data exactly 61440 bytes; the pre-request word
    // then differs from the one-block word.
    save(limit - fixed);
    ASSERT_EQ(f->State.WriteQueue.size(), 2u);
    EXPECT_EQ(f->State.WriteQueue.back().PreRequests, std::deque<uint32_t>{0x061F0003});
    EXPECT_EQ(f->State.WriteQueue.back().Data.size(), limit);

    // One more byte is refused with DescriptorTooLong, and nothing is queued.
    save(limit - fixed + 1);
    EXPECT_EQ(f->Prompts.Texts(), std::vector<std::u16string>{StringIdText(ids::DescriptorTooLong)});
    ExpectNothingQueued();
}

TEST_F(SaveSettingsTest, NoDescriptorIsBuiltForATypeThatDoesNotDecode) {
    // Described with every code the image needs, but with more family-"L" items than a code
    // can address: its selection showed string 133 and kept the earlier type's descriptor.
    TelemetryDescriptor undecodable = TelemetryDescriptorMap[Type];
    undecodable.LItemCount = MaxLItemCount + 1;
    TelemetryDescriptorMap[UndescribedType] = undecodable;
    for (uint16_t firmware : {0x114, 0x200}) {
        SCOPED_TRACE(firmware);
        Reset();
        f->State.FirmwareVersion = firmware;
        SelectType(UndescribedType);
        OnSaveSettings(f->State);
        // Old firmware builds no descriptor, so the type that cannot be decoded is saved as one
        // job. New firmware refuses it with CantDecodeTeleType.
        if (firmware < 0x200) {
            EXPECT_TRUE(f->Prompts.Texts().empty());
            EXPECT_EQ(f->State.WriteQueue.size(), 1u);
        } else {
            EXPECT_EQ(f->Prompts.Texts(),
                      std::vector<std::u16string>{StringIdText(ids::CantDecodeTeleType)});
            ExpectNothingQueued();
        }
    }
}

TEST_F(SaveSettingsTest, EntriesMustFitTheSettingsArea) {
    // A step without a selector is written code by code: count + 1 entries.
    f->State.SelectedParamMap = ParamMapOf({{{Band, 8159, 2}, {1, 0}}});
    OnSaveSettings(f->State);
    ASSERT_EQ(f->State.WriteQueue.size(), 1u);
    // 8160 entries of 8 bytes plus the 256-byte page is 65280 + 256 = 0x10000, exactly the
    // settings area.
    EXPECT_EQ(f->State.WriteQueue.front().Data.size(), 0x10000u);
    EXPECT_EQ(SavedPage().ParamCount, 8160);

    Reset();
    // Count 8160 gives 8161 entries, 65544 bytes, one entry over the area, so the save is refused.
    f->State.SelectedParamMap = ParamMapOf({{{Band, 8160, 2}, {1, 0}}});
    OnSaveSettings(f->State);
    EXPECT_EQ(f->Prompts.Texts(), std::vector<std::u16string>{StringIdText(ids::TooManyParams)});
    ExpectNothingQueued();
}

} // namespace
