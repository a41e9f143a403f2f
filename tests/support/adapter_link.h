#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "support/dialog_fixture.h"
#include "support/test_adapter.h"

/// The network between a `DialogFixture` and in-process test adapters, on the fixture's clock:
/// each datagram the program sends reaches the adapter attached at its address, and the
/// adapter's replies reach `OnReceive` as that address at port 22.
class AdapterLink {
public:
    explicit AdapterLink(DialogFixture& f) : f_(f) {}

    /// Datagrams sent to `address` go to `adapter`; a datagram sent anywhere else fails the test.
    void Attach(const std::string& address, TestAdapter& adapter) { adapters_[address] = &adapter; }

    /// Hands each datagram sent since the last call to its adapter, and the replies due now
    /// back, until nothing more is sent.
    void Exchange();

    /// Lets `ms` pass in 10 ms steps: the window's single-shot timers fire, the adapters'
    /// delayed replies arrive, the dialog's 500 ms timer ticks and posted tasks run.
    void Run(uint32_t ms);

private:
    DialogFixture& f_;
    std::map<std::string, TestAdapter*> adapters_;
    size_t next_ = 0;
    uint32_t sinceTick_ = 0;
};
