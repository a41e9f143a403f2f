/*
 * Helpers that run the real dialog against a loopback adapter by turning the Qt event loop by
 * hand. ServeUntil polls a predicate between short processEvents passes. ServeUntilShown and Start
 * are built on it: the first waits for a prompt text to appear, the second waits for the device
 * combo to get a selection after show(). The constructor points the dialog's state at the fake
 * prompts and profile.
 */
#include "loopback_dialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>

#include <algorithm>
#include <string>

#include "resource_cases.h"

// done() is checked once more after the loop. A condition that became true during the last event
// pass, or just as the deadline expired, still counts as met.
bool ServeUntil(const std::function<bool()>& done, int ms) {
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        // Each pass handles events for at most 20 ms, so the deadline can be overshot by about
        // that much.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

LoopbackDialog::LoopbackDialog() {
    UseSourceCase(SourceCase::OwnEnglish);
    Dialog.State().Prompts = &Prompts;
    Dialog.State().Profile = &Profile;
}

bool ServeUntilShown(const FakePrompts& prompts, const std::u16string& text, int ms) {
    return ServeUntil(
        [&] {
            const auto texts = prompts.Texts();
            return std::find(texts.begin(), texts.end(), text) != texts.end();
        },
        ms);
}

bool LoopbackDialog::Start(uint16_t port) {
    const std::string target = "127.0.0.1:" + std::to_string(port);
    Dialog.StartInputs().CommandLineTail = std::u16string(target.begin(), target.end());
    Dialog.show();
    // currentIndex stays -1 until an address has been chosen in the combo.
    return ServeUntil([this] { return Dialog.DeviceAddressCombo->currentIndex() >= 0; }, 5000);
}

void LoopbackDialog::Click(int id) {
    // The id must name a button; for any other control the cast yields null.
    qobject_cast<QAbstractButton*>(Dialog.Control(id))->click();
}
