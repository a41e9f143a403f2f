/*
 * Decides whether something new may displace the queued write (a new write, closing the dialog,
 * choosing another adapter) and gets the password a write is sent with. Each check takes
 * `WriteQueueLock` and, where it must ask, goes through `AskAbortWrite`, which brackets its box
 * with `WriteTimeOutHolds` so the timer does not end the write during the box's nested event loop.
 * `AbortQuestionLevel` links the box to `CloseAbortQuestion`, which the pump calls when the write
 * ends. That call closes the box and lets the question count as answered. `WriteClaim` keeps the
 * hold raised from a granted question until the writer returns.
 */
#include "dialog/write_preconditions.h"

#include <mutex>

#include "config/settings_image.h"
#include "dialog/send_request.h"
#include "platform/control_ids.h"
#include "platform/string_ids.h"
#include "protocol/protocol.h"

bool ConfirmAbortWrite(DialogState& state) {
    std::lock_guard lock(state.WriteQueueLock);
    if (state.WriteQueue.empty())
        return true;
    if (state.VinProbePending.load() != 0)
        return false;
    // The tick difference is taken unsigned, so it stays right across a counter wrap: last send
    // 0xFFFFFF00 and now 0x100 give 512 ms, under the 4000 ms limit, so the write is refused.
    if (state.LastWriteSendTick != 0 &&
        static_cast<uint32_t>(state.Clock->TickCount() - state.LastWriteSendTick) <
            WriteBusyIntervalMs)
        return false;
    return AskAbortWrite(state);
}

bool AskAbortWrite(DialogState& state) {
    std::lock_guard lock(state.WriteQueueLock);
    // The lock is taken again here while callers such as `ConfirmAbortWrite` already hold it, so
    // this relies on `WriteQueueLock` being re-entrant.
    ++state.WriteTimeOutHolds;
    // The number of boxes already open is kept as this box's level, so `CloseAbortQuestion` can
    // close exactly this box from inside its nested loop.
    state.AbortQuestionLevel = state.Prompts->OpenMessageBoxes();
    const MbResult answer =
        state.Prompts->MessageBoxId(ids::AbortWriteQuestion, MbButtons::YesNo, MbDefault::No);
    // Emptied: the write ended under the question and closed it, so nothing is left to abort.
    const bool writeEnded = !state.AbortQuestionLevel.has_value();
    state.AbortQuestionLevel.reset();
    --state.WriteTimeOutHolds;
    return writeEnded || answer == MbResult::Yes;
}

void CloseAbortQuestion(DialogState& state) {
    if (!state.AbortQuestionLevel) {
        return;
    }
    const size_t level = *state.AbortQuestionLevel;
    // Cleared before the box is closed, so when `MessageBoxId` returns in `AskAbortWrite` it
    // already finds the level empty and counts the write as ended.
    state.AbortQuestionLevel.reset();
    state.Prompts->CloseMessageBox(level);
}

bool ConfirmEndDialog(DialogState& state) {
    std::lock_guard lock(state.WriteQueueLock);
    return state.WriteQueue.empty() || AskAbortWrite(state);
}

// `granted_` is set from the question, with the question's own hold already released. The claim's
// hold then lasts until the destructor.
WriteClaim::WriteClaim(DialogState& state) : state_(state), granted_(ConfirmAbortWrite(state)) {
    if (granted_)
        ++state_.WriteTimeOutHolds;
}

WriteClaim::~WriteClaim() {
    if (granted_)
        --state_.WriteTimeOutHolds;
}

namespace {

void ChooseDevice(IDialogControls& controls, const std::u16string& text) {
    const int index = controls.ComboFindStringExact(ctl::DeviceAddressCombo, -1, text);
    if (index >= 0) {
        controls.ComboSetCurSel(ctl::DeviceAddressCombo, index);
    }
}

} // namespace

bool HoldWriteTarget(DialogState& state) {
    std::lock_guard lock(state.WriteQueueLock);
    IDialogControls& controls = *state.Controls;
    const std::u16string chosen = ChosenDevice(state);
    if (state.WriteQueue.empty() || chosen == state.WriteTarget) {
        return true;
    }
    // Back first: the write goes on while the question is open, and the list is to name (and
    // the keep-alives to reach) the adapter it is written to.
    ChooseDevice(controls, state.WriteTarget);
    if (!AskAbortWrite(state)) {
        return false;
    }
    // Yes: the old write goes before the user's adapter is chosen again, so nothing left of it is
    // aimed at the new choice.
    DropWriteQueue(state);
    ChooseDevice(controls, chosen);
    return true;
}

bool AskWritePassword(DialogState& state) {
    if (state.DeviceFlags & DeviceFlagNoPassword) {
        state.WritePassword.fill(0);
        return true;
    }
    // The prompt edits a copy, so a cancel leaves `LastPassword` as it was.
    std::u16string text = state.LastPassword;
    if (!state.Prompts->EditText(state.Prompts->LoadString(ids::EnterPassword), text))
        return false;
    state.LastPassword = text;
    state.WritePassword = EncodeWritePassword(text);
    return true;
}
