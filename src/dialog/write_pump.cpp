#include "dialog/write_pump.h"

#include <mutex>

#include "dialog/request_resend.h"
#include "dialog/send_request.h"
#include "dialog/write_preconditions.h"
#include "platform/control_ids.h"
#include "protocol/protocol.h"
#include "text/wide_text.h"
#include "platform/string_ids.h"

namespace {

/// Tick count as stored in `LastWriteSendTick`, where 0 means "nothing sent".
uint32_t SendTickOf(uint32_t now) {
    return now == 0 ? 0xFFFFFFFF : now;
}

} // namespace

void PumpWriteQueue(DialogState& state) {
    std::list<WriteJob>& queue = state.WriteQueue;
    while (!queue.empty() && queue.front().Finished()) {
        queue.pop_front();
    }
    if (queue.empty()) {
        state.LastWriteSendTick = 0;
        state.WriteRequest = {};
        CloseAbortQuestion(state);
        return;
    }
    state.LastWriteSendTick = SendTickOf(state.Clock->TickCount());

    WriteJob& job = queue.front();
    const std::vector<uint8_t> password(state.WritePassword.begin(), state.WritePassword.end());
    if (!job.PreRequests.empty()) {
        const uint32_t erase = job.PreRequests.front();
        ++state.WriteErases[erase].Sends;
        SendAwaitedRequest(state, state.WriteTarget, state.WriteRequest, erase, password);
        return;
    }
    for (auto& [word, erase] : state.WriteErases) {
        erase.PagesAfter = true;
    }
    const uint32_t p = job.PagesSent;
    const auto page = job.Page(p);
    job.PagesSent = p + 1;
    const auto payload = WritePagePayload(state.WritePassword, page);
    SendAwaitedRequest(state, state.WriteTarget, state.WriteRequest, job.PageRequestWord(p),
                       {payload.begin(), payload.end()});
}

bool FromWriteTarget(const DialogState& state, const std::string& source) {
    // As the reply filter does: with no adapter named, every sender's reply goes on.
    return !state.WriteQueue.empty() &&
           (state.WriteTarget.empty() || state.WriteTarget == AsciiToWide(source));
}

bool WriteRequestOverdue(const DialogState& state, uint32_t now) {
    if (state.VinProbePending.load() != 0) {
        return now - state.VinProbeTick >= VinProbeTimeoutMs;
    }
    // LastWriteSendTick 0: the pump has sent nothing since the queue was last emptied.
    return state.WriteRequest.Word != 0 && state.LastWriteSendTick != 0 &&
           now - state.LastWriteSendTick >= WriteReplyTimeoutMs;
}

bool TakeAwaitedWriteReply(DialogState& state, uint32_t requestWord, const std::string& source) {
    // Request words are never 0 (the code is in the low half), so 0 matches nothing.
    if (state.VinProbePending.load() != 0 || state.WriteRequest.Word == 0 ||
        requestWord != state.WriteRequest.Word || !FromWriteTarget(state, source)) {
        return false;
    }
    state.WriteRequest = {};
    return true;
}

bool TakeRepeatedEraseAck(DialogState& state, uint32_t requestWord, const std::string& source) {
    const auto erase = state.WriteErases.find(requestWord);
    if (erase == state.WriteErases.end() || !FromWriteTarget(state, source)) {
        return false;
    }
    if (!erase->second.PagesAfter) {
        // The adapter may have erased again just now: no page goes sooner than a settle after.
        if (state.EraseSettlePending) {
            state.Window->SetSingleShotTimer(EraseSettleTimerId, EraseSettleMs);
        }
        return false;
    }
    if (erase->second.Sends < 2) {
        return false; // the network repeated the acknowledgement of the one erase sent
    }
    DropWriteQueue(state);
    return true;
}

void StartEraseSettle(DialogState& state) {
    auto& pre = state.WriteQueue.front().PreRequests;
    if (!pre.empty()) {
        pre.pop_front();
    }
    state.EraseSettlePending = true;
    state.Window->SetSingleShotTimer(EraseSettleTimerId, EraseSettleMs);
}

namespace {

void OnEraseSettled(DialogState& state) {
    std::lock_guard lock(state.WriteQueueLock);
    if (!state.EraseSettlePending) {
        return; // the write was dropped while the flash settled
    }
    state.EraseSettlePending = false;
    PumpWriteQueue(state);
}

/// Ends a write whose awaited reply has not come within its time-out; returns the string that
/// reports it (156 for the probe, 110 for an erase or page), or 0 when nothing ended.
int TimeOutWrite(DialogState& state, uint32_t now) {
    std::lock_guard lock(state.WriteQueueLock);
    if (!WriteRequestOverdue(state, now)) {
        return 0;
    }
    const bool probe = state.VinProbePending.load() != 0;
    DropWriteQueue(state);
    return probe ? ids::DeviceNotResponding : ids::WritingError;
}

/// Shows string `stringId` once the tick has returned: Qt fires no timer again while its
/// handler runs, so a box opened inside the tick would stop the keep-alives and every check of
/// the tick for as long as it stays open.
void PostMessageBox(DialogState& state, int stringId) {
    state.Window->PostTask([&state, stringId] { state.Prompts->MessageBoxId(stringId); });
}

} // namespace

void OnDialogTimer(DialogState& state, uint32_t timerId) {
    if (timerId == EraseSettleTimerId) {
        OnEraseSettled(state);
        return;
    }
    if (timerId == ResendTimerId) {
        ResendOverdueRequests(state);
        return;
    }
    const uint32_t now = state.Clock->TickCount();

    if (now - state.LastFreezeTick >= FreezeDhcpIntervalMs) {
        state.LastFreezeTick = now;
        const std::u16string device = ChosenDevice(state);
        // A text ending in ".255" names a broadcast address, which gets no keep-alive.
        if (!device.empty() && !device.ends_with(u".255")) {
            SendRequest(state, MakeRequestWord(REQ_FREEZE_DHCP), nullptr, 0);
        }
    }

    if (TimeOutReading(state, now)) {
        PostMessageBox(state, ids::DeviceNotResponding);
    }

    // While the user is asked whether to abort the write, the answer decides its fate.
    if (state.WriteTimeOutHolds > 0) {
        return;
    }
    if (const int report = TimeOutWrite(state, now); report != 0) {
        PostMessageBox(state, report);
    }
}

void DropWriteQueue(DialogState& state) {
    std::lock_guard lock(state.WriteQueueLock);
    state.WriteQueue.clear();
    state.LastWriteSendTick = 0;
    state.WriteRequest = {};
    state.WriteErases.clear();
    state.VinProbePending.exchange(0);
    if (state.EraseSettlePending) {
        state.EraseSettlePending = false;
        state.Window->KillTimer(EraseSettleTimerId);
    }
    CloseAbortQuestion(state);
}

void QueueWriteJobs(DialogState& state, std::vector<WriteJob> jobs) {
    std::lock_guard lock(state.WriteQueueLock);
    DropWriteQueue(state);
    state.WriteTarget = ChosenDevice(state);
    for (WriteJob& job : jobs) {
        state.WriteQueue.push_back(std::move(job));
    }
    state.VinProbeTick = state.Clock->TickCount();
    state.VinProbePending.exchange(1);
    SendAwaitedRequest(state, state.WriteTarget, state.WriteRequest, MakeRequestWord(REQ_READ_VIN),
                       {});
}
