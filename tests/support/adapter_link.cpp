/*
 * Carries datagrams between the fixture's fake socket and the attached test adapters, and drives
 * time for both. Exchange hands on new sends and feeds the replies to OnReceive. Step advances the
 * window, the adapters' clocks and the dialog timer, and Run interleaves the two.
 */
#include "support/adapter_link.h"

#include <stdexcept>
#include <vector>

#include "dialog/reply_handler.h"
#include "dialog/write_pump.h"
#include "protocol/protocol.h"

void AdapterLink::Exchange() {
    // The size is re-read on every pass, so datagrams sent while a reply is handled go out in the
    // same call; next_ keeps any datagram from going out twice.
    while (next_ < f_.Socket.SentDatagrams.size()) {
        const FakeSocket::Sent sent = f_.Socket.SentDatagrams[next_++];
        const auto to = adapters_.find(sent.Address);
        if (to == adapters_.end())
            throw std::logic_error("a datagram went to " + sent.Address);
        if (OnSend)
            OnSend(sent);
        Deliver(sent.Address, to->second->Receive(sent.Data, "127.0.0.1", 60000));
    }
}

void AdapterLink::Step() {
    f_.Window.Advance(StepMs);
    for (const auto& [address, adapter] : adapters_)
        Deliver(address, adapter->AdvanceClock(StepMs));
    if ((sinceTick_ += StepMs) >= DialogTimerPeriodMs) {
        sinceTick_ = 0;
        OnDialogTimer(f_.State, DialogTimerId);
        f_.Window.RunPosted();
    }
}

void AdapterLink::Run(uint32_t ms) {
    // A span that is not a multiple of StepMs rounds up: 25 ms runs three steps, which is 30 ms.
    for (uint32_t passed = 0; passed < ms; passed += StepMs) {
        Exchange();
        Step();
    }
    Exchange();
}

void AdapterLink::FlushPending() {
    for (const auto& [address, adapter] : adapters_)
        Deliver(address, adapter->TakePending());
    Exchange();
}

void AdapterLink::Deliver(const std::string& address,
                          const std::vector<std::vector<uint8_t>>& replies) {
    for (const std::vector<uint8_t>& reply : replies)
        OnReceive(f_.State, reply, address, AdapterPort);
}
