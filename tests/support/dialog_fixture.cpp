/*
 * Builds the shared test fixture: a DialogState whose platform pointers point at the fixture's own
 * fakes. It also provides helpers that fill the form, the telemetry type and the device list the
 * way a settings save expects.
 */
#include "support/dialog_fixture.h"

#include "bytes/little_endian.h"
#include "dialog/write_pump.h"
#include "model/device_param_layout.h"
#include "model/param_code_layout.h"
#include "platform/control_ids.h"
#include "protocol/protocol.h"

TelemetryDescriptor SavableDescriptor() {
    TelemetryDescriptor d;
    // Eleven codes, with the four band codes consecutive from SavableBand.
    d.Codes = {param_code::DeviceTypeCode,   param_code::Code202E, param_code::StartStopCode,
               param_code::PolarizationCode, param_code::RangeCode, SavableBand,
               SavableBand + 1,              SavableBand + 2,      SavableBand + 3,
               param_code::Code5004,         param_code::Code502C};
    d.TypeNames[0] = u"Sound level";
    return d;
}

DialogFixture::DialogFixture() {
    State.Controls = &Controls;
    State.LinkSocket = &Socket;
    State.Clock = &Clock;
    State.Prompts = &Prompts;
    State.Profile = &Profile;
    State.Window = &Window;
    // The socket starts open so that SendTo records datagrams instead of refusing them. The
    // window's single-shot timers go to the same handler as the dialog timer.
    Socket.Open = true;
    Window.Clock = &Clock;
    Window.OnTimer = [this](uint32_t id) { OnDialogTimer(State, id); };
}

std::vector<uint32_t> DialogFixture::SentRequestWords() const {
    std::vector<uint32_t> words;
    for (const FakeSocket::Sent& sent : Socket.SentDatagrams) {
        // A datagram shorter than a request header is listed as word 0, so the list keeps one
        // entry per datagram.
        words.push_back(sent.Data.size() >= RequestHeaderSize ? GetU32(sent.Data, 8) : 0);
    }
    return words;
}

void DialogFixture::SetClock(uint32_t now) {
    Clock.Now = now;
    // Setting the last keep-alive check to now keeps the first timer tick from finding a check
    // overdue.
    State.LastFreezeTick = now;
}

void DialogFixture::FillSavableForm() {
    Controls.SetWindowText(ctl::MacText, u"00:11:22:aa:BB:ff");
    Controls.SetCheck(ctl::PolarizationOn, 1);
    Controls.SetCheck(ctl::RangeR2, 1);
    Controls.SetCheck(ctl::AddressModeAuto, 1);
    Controls.SetCheck(ctl::NtpAutoCheck, 1);
    Controls.SetWindowText(ctl::ServerEdit, u"monitor.tarnel.net");
}

void DialogFixture::SelectTeleType(uint16_t type) {
    State.DeviceParamLayout.TeleType = type;
    ApplyTeleDescToDevice(State.ChannelLayout, State.DeviceParamLayout, State.CurrentDescriptor);
}

void SelectAdapter(DialogFixture& f, const std::u16string& device) {
    f.Controls.ComboResetContent(ctl::DeviceAddressCombo);
    if (device.empty())
        return;
    f.Controls.ComboAddString(ctl::DeviceAddressCombo, device);
    f.Controls.ComboSetCurSel(ctl::DeviceAddressCombo, 0);
}
