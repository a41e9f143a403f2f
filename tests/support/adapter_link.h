#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "support/dialog_fixture.h"
#include "support/test_adapter.h"

/// The network between a dialog's fake socket and in-process test adapters, with the clock moved
/// by hand as the dialog's window moves it: each datagram the dialog sends goes to the adapter
/// attached at its address, and that adapter's replies come back from that address at the
/// adapter port.
class AdapterLink {
public:
    /// Clock step of `Step`, as fine as the window's timers need.
    static constexpr uint32_t StepMs = 10;

    explicit AdapterLink(DialogFixture& f) : f_(f) {}

    /// `adapter` answers what is sent to `address` (dotted IPv4); it must outlive the link.
    void Attach(const std::string& address, TestAdapter& adapter) { adapters_[address] = &adapter; }

    /// Hands each datagram sent since the last call to its adapter and the replies due now back,
    /// until nothing more is sent. A datagram to an address with no adapter throws
    /// std::logic_error: the dialog sent it where no test expects it.
    void Exchange();

    /// Moves the clock by StepMs: the window's single-shot timers that come due, the adapters'
    /// replies that come due, and every DialogTimerPeriodMs the dialog timer and the tasks it
    /// posted. Does not call `Exchange`.
    void Step();

    /// The replies still on their way (delayed or held back) arrive now, then `Exchange`.
    void FlushPending();

    /// Called with each datagram `Exchange` hands on, before its adapter gets it.
    std::function<void(const FakeSocket::Sent&)> OnSend;

private:
    void Deliver(const std::string& address, const std::vector<std::vector<uint8_t>>& replies);

    DialogFixture& f_;
    std::map<std::string, TestAdapter*> adapters_;
    size_t next_ = 0;
    uint32_t sinceTick_ = 0;
};
