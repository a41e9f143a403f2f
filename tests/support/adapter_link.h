#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "support/dialog_fixture.h"
#include "support/test_adapter.h"

/// The network between a `DialogFixture` and in-process test adapters, on the fixture's clock:
/// each datagram the program sends reaches the adapter attached at its address, and the
/// adapter's replies reach `OnReceive` as that address at port 22.
class AdapterLink {
public:
    /// Clock step of `Step` and `Run`, as fine as the window's timers need.
    static constexpr uint32_t StepMs = 10;

    explicit AdapterLink(DialogFixture& f) : f_(f) {}

    /// Datagrams sent to `address` go to `adapter`; a datagram sent anywhere else fails the test.
    void Attach(const std::string& address, TestAdapter& adapter) { adapters_[address] = &adapter; }

    /// Hands each datagram sent since the last call to its adapter, and the replies due now
    /// back, until nothing more is sent.
    void Exchange();

    /// Moves the clock by StepMs, without `Exchange`: the window's single-shot timers fire, the
    /// adapters' delayed replies arrive, and every 500 ms the dialog's timer ticks and the tasks
    /// it posted run.
    void Step();

    /// Lets `ms` pass in steps (`Exchange`, then `Step`), and exchanges what is left.
    void Run(uint32_t ms);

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
