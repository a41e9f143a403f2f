#include "dialog/password_vin.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "config/settings_image.h"
#include "dialog/send_request.h"
#include "dialog/write_preconditions.h"
#include "dialog/write_pump.h"
#include "platform/string_ids.h"
#include "protocol/protocol.h"
#include "text/hex_text.h"
#include "text/string_format.h"
#include "text/wide_text.h"

void OnChangeDevicePassword(DialogState& state) {
    const WriteClaim claim(state);
    if (!claim)
        return;
    if (ChosenDevice(state).empty())
        return;
    // Only an image read whole, signature first, is written back: anything else would replace
    // the adapter's settings with bytes that are not settings. Nor may it pass the settings
    // area: only the area is erased, and what lies behind it is not settings.
    if (state.ConfigRead == 0 || state.ConfigImage.size() < SettingsImage::PageSize ||
        state.ConfigImage.size() > SettingsImage::AreaBytes ||
        !HasSettingsSignature(state.ConfigImage)) {
        state.Prompts->MessageBoxId(ids::ConfigNotRead);
        return;
    }
    std::u16string oldPassword, newPassword, newPasswordAgain;
    if (!state.Prompts->ChangePassword(oldPassword, newPassword, newPasswordAgain))
        return;
    if (newPassword != newPasswordAgain) {
        state.Prompts->MessageBoxId(ids::PasswordsDiffer);
        return;
    }
    state.WritePassword = EncodeWritePassword(oldPassword);

    std::vector<uint8_t> image = state.ConfigImage;
    ReplaceWritePassword(image, EncodeWritePassword(newPassword));
    std::vector<WriteJob> jobs;
    jobs.push_back(EraseThenWriteJob(SettingsEraseWord, SettingsBasePage, std::move(image)));
    QueueWriteJobs(state, std::move(jobs));
}

std::optional<uint32_t> ParseVinText(std::u16string_view text) {
    const std::optional<uint32_t> vin = ScanHex32(text);
    if (!vin || *vin == 0)
        return std::nullopt;
    return vin;
}

void OnAssignVin(DialogState& state) {
    std::u16string text;
    if (!state.Prompts->EditText(state.Prompts->LoadString(ids::EnterVin), text))
        return;
    const std::optional<uint32_t> vin = ParseVinText(text);
    if (!vin) {
        state.Prompts->MessageBoxId(ids::WrongVin);
        return;
    }
    const auto payload = WriteVinPayload(*vin);
    state.VinWriteTargets.push_back(ChosenDevice(state));
    SendRequest(state, MakeRequestWord(REQ_WRITE_VIN), payload.data(),
                static_cast<uint32_t>(payload.size()));
}

void OnWriteVinReply(DialogState& state, std::span<const uint8_t> payload,
                     const std::string& source) {
    const std::optional<WriteVinReply> reply = DecodeWriteVinReply(payload);
    if (!reply) {
        return;
    }
    const std::u16string sender = AsciiToWide(source);
    std::vector<std::u16string>& targets = state.VinWriteTargets;
    const auto sent = std::find_if(targets.begin(), targets.end(), [&](const std::u16string& t) {
        return t.empty() || t == sender;
    });
    if (sent == targets.end()) {
        return;
    }
    // Taken before the box, whose event loop may bring the reply of another write.
    targets.erase(sent);
    SendRequestTo(state, sender, MakeRequestWord(REQ_RESET_DEVICE), nullptr, 0);
    const std::array<uint32_t, 5>& r = reply->Results;
    state.Prompts->MessageBox(
        FormatWide(state.Prompts->LoadString(ids::KeyWriteResult), {r[0], r[1], r[2], r[3], r[4]}));
}
