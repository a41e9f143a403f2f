#include "support/adapter_link.h"

#include <stdexcept>
#include <vector>

#include "dialog/reply_handler.h"
#include "dialog/write_pump.h"
#include "protocol/protocol.h"

void AdapterLink::Exchange() {
    while (next_ < f_.Socket.SentDatagrams.size()) {
        const FakeSocket::Sent sent = f_.Socket.SentDatagrams[next_++];
        const auto to = adapters_.find(sent.Address);
        if (to == adapters_.end()) {
            throw std::logic_error("a datagram went to " + sent.Address);
        }
        for (const std::vector<uint8_t>& reply : to->second->Receive(sent.Data, "127.0.0.1", 60000))
            OnReceive(f_.State, reply, sent.Address, AdapterPort);
    }
}

void AdapterLink::Run(uint32_t ms) {
    constexpr uint32_t StepMs = 10;
    for (uint32_t passed = 0; passed < ms; passed += StepMs) {
        Exchange();
        f_.Window.Advance(StepMs);
        for (auto& [address, adapter] : adapters_) {
            for (const std::vector<uint8_t>& reply : adapter->AdvanceClock(StepMs))
                OnReceive(f_.State, reply, address, AdapterPort);
        }
        if ((sinceTick_ += StepMs) >= DialogTimerPeriodMs) {
            sinceTick_ = 0;
            OnDialogTimer(f_.State, DialogTimerId);
            f_.Window.RunPosted();
        }
    }
    Exchange();
}
