#include <gtest/gtest.h>

#include "platform/control_ids.h"
#include "support/combo_checks.h"
#include "support/dialog_fixture.h"

namespace {

// The widgets' adapter passes the same checks (qt_dialog_controls_test).
TEST(FakeControls, TheMainDialogsCombosAreDropDownLists) {
    DialogFixture f;
    ExpectDropDownListText(f.Controls, ctl::DeviceAddressCombo);
    ExpectDropDownListText(f.Controls, ctl::TeleTypeCombo);
}

} // namespace
