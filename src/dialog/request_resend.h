#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "dialog/dialog_state.h"

/// Single-shot timer that sends overdue requests again (beside the dialog's timers 1 and 2).
inline constexpr uint32_t ResendTimerId = 3;
/// A request of a reading or a write whose reply has not come this long after it last went is
/// sent again. Far above an adapter's round trip on a LAN with a page written to its flash
/// (milliseconds), yet short enough that the write probe goes at least three times within its
/// 1000 ms time-out, and a write's request about thirteen times within its 4000 ms.
inline constexpr uint32_t ResendIntervalMs = 300;
/// A reading of a chosen adapter whose request has had no answer this long after it first went
/// stops unfinished, reported with string 156.
inline constexpr uint32_t ReadReplyTimeoutMs = 4000;

/// Sends `word` with `payload` to `device` (`SendRequestTo`) as `request`: it is awaited from
/// now, and sent again unchanged by `ResendOverdueRequests` while its reply is overdue.
void SendAwaitedRequest(DialogState& state, const std::u16string& device, AwaitedRequest& request,
                        uint32_t word, std::vector<uint8_t> payload);

/// Sends a request of a reading (no payload) as `SendRequest` does, to the adapter the list
/// names or, with none named, to every target, and awaits its reply from `device`, which becomes
/// `ReadTarget`; its time-out counts from now. With `device` empty (discovery) any sender's
/// reply is taken, and the request is neither sent again nor timed out.
void SendReadRequest(DialogState& state, std::u16string device, uint32_t word);

/// Whether a reply echoing `requestWord` from `source` is the one the reading awaits: a reply
/// of a request sent twice, a late one or another adapter's is not.
bool AwaitsReadReply(const DialogState& state, uint32_t requestWord, const std::string& source);

/// Handler of timer ResendTimerId: the write's awaited request goes again to `WriteTarget`
/// while its time-out (the probe's from `VinProbeTick`, any other's from `LastWriteSendTick`)
/// has not come, and the reading's to `ReadTarget` while within ReadReplyTimeoutMs of
/// `ReadRequestTick`, each when ResendIntervalMs have passed since it last went. Re-sends move
/// neither time-out. Then the timer is set for the next one due, if any.
void ResendOverdueRequests(DialogState& state);

/// Ends the reading of `ReadTarget` when its awaited reply is ReadReplyTimeoutMs overdue;
/// returns whether it did. The reading stays as far as it came (`ConfigRead` 0).
bool TimeOutReading(DialogState& state, uint32_t now);
