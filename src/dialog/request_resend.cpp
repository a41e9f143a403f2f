/*
 * Keeps the write's and the reading's awaited requests going until each is answered or its
 * time-out comes. SendAwaitedRequest and SendReadRequest store a request's word, payload and send
 * tick in an AwaitedRequest, send it and arm the single-shot timer. ResendOverdueRequests, run by
 * that timer, sends each due request again and re-arms the timer for the next one. A Word of 0
 * means nothing is awaited. The reading's time-out counts from ReadRequestTick, which re-sends
 * never move; TimeOutReading clears the request once that time has passed.
 */
#include "dialog/request_resend.h"

#include <algorithm>
#include <optional>

#include "dialog/send_request.h"
#include "dialog/write_pump.h"
#include "protocol/protocol.h"
#include "text/wide_text.h"

namespace {

/// Whether the write's awaited request may still go again at `now`: its time-out has not come.
bool WriteResendable(const DialogState& state, uint32_t now) {
    return state.WriteRequest.Word != 0 && !state.WriteQueue.empty() &&
           !WriteRequestOverdue(state, now);
}

/// Whether the reading awaits a reply from a chosen adapter, one that is re-sent and timed out.
bool ReadTimed(const DialogState& state) {
    return state.ReadRequest.Word != 0 && !state.ReadTarget.empty();
}

bool ReadOverdue(const DialogState& state, uint32_t now) {
    // Unsigned subtraction stays right across a wrap of the tick count: with ReadRequestTick
    // 0xFFFFFF00 and now 0x100, the difference is 512 ms.
    return now - state.ReadRequestTick >= ReadReplyTimeoutMs;
}

bool ReadResendable(const DialogState& state, uint32_t now) {
    return ReadTimed(state) && !ReadOverdue(state, now);
}

bool Due(const AwaitedRequest& request, uint32_t now) {
    return now - request.LastSentTick >= ResendIntervalMs;
}

void Resend(DialogState& state, const std::u16string& device, AwaitedRequest& request,
            uint32_t now) {
    SendRequestTo(state, device, request.Word, request.Payload.data(),
                  static_cast<uint32_t>(request.Payload.size()));
    request.LastSentTick = now;
}

/// Sets the timer for the earliest re-send due; with none to come it stays unset.
void ArmResendTimer(DialogState& state) {
    const uint32_t now = state.Clock->TickCount();
    std::optional<uint32_t> wait;
    for (const AwaitedRequest* request :
         {WriteResendable(state, now) ? &state.WriteRequest : nullptr,
          ReadResendable(state, now) ? &state.ReadRequest : nullptr}) {
        if (request != nullptr) {
            // Example: sent at tick 1000 and now 1200 leaves 300 - 200 = 100 ms; a request already
            // due gets 0, so the timer fires at once.
            const uint32_t left =
                Due(*request, now) ? 0 : ResendIntervalMs - (now - request->LastSentTick);
            // value_or(left) takes the first request's wait as the starting value, and min keeps
            // the earlier of the two.
            wait = std::min(wait.value_or(left), left);
        }
    }
    if (wait) {
        state.Window->SetSingleShotTimer(ResendTimerId, *wait);
    }
}

} // namespace

void SendAwaitedRequest(DialogState& state, const std::u16string& device, AwaitedRequest& request,
                        uint32_t word, std::vector<uint8_t> payload) {
    request.Word = word;
    request.Payload = std::move(payload);
    // Resend stamps LastSentTick with this tick, so the first re-send comes ResendIntervalMs after
    // it.
    Resend(state, device, request, state.Clock->TickCount());
    ArmResendTimer(state);
}

void SendReadRequest(DialogState& state, std::u16string device, uint32_t word) {
    state.ReadTarget = std::move(device);
    state.ReadRequest = AwaitedRequest{word, {}, state.Clock->TickCount()};
    state.ReadRequestTick = state.ReadRequest.LastSentTick;
    SendRequest(state, word, nullptr, 0);
    ArmResendTimer(state);
}

bool AwaitsReadReply(const DialogState& state, uint32_t requestWord, const std::string& source) {
    return state.ReadRequest.Word != 0 && requestWord == state.ReadRequest.Word &&
           (state.ReadTarget.empty() || state.ReadTarget == AsciiToWide(source));
}

void ResendOverdueRequests(DialogState& state) {
    const uint32_t now = state.Clock->TickCount();
    if (WriteResendable(state, now) && Due(state.WriteRequest, now)) {
        Resend(state, state.WriteTarget, state.WriteRequest, now);
        // Only when the awaited word is a queued erase does its entry count this extra send.
        if (const auto erase = state.WriteErases.find(state.WriteRequest.Word);
            erase != state.WriteErases.end()) {
            ++erase->second.Sends;
        }
    }
    if (ReadResendable(state, now) && Due(state.ReadRequest, now)) {
        Resend(state, state.ReadTarget, state.ReadRequest, now);
    }
    ArmResendTimer(state);
}

bool TimeOutReading(DialogState& state, uint32_t now) {
    if (!ReadTimed(state) || !ReadOverdue(state, now)) {
        return false;
    }
    // With Word 0, AwaitsReadReply refuses later replies to this request and ResendOverdueRequests
    // no longer sends it.
    state.ReadRequest = {};
    return true;
}
