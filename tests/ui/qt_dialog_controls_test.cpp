/*
 * Tests of IDialogControls as the Qt dialog implements it, each on a fresh CVelmoraDlg built from
 * the English resources. Controls are reached only by id. The tests cover check states in
 * exclusive radio groups, the text of every kind of control, enabling and visibility before the
 * dialog is shown, IP address fields that may stay blank, ordering and selection in sorted combos,
 * and neutral answers for ids that name no control. They also check that changes made through the
 * interface never emit the user signals clicked or activated.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "platform/control_ids.h"
#include "resource_cases.h"
#include "support/combo_checks.h"
#include "ui/ip_address_edit.h"
#include "ui/velmora_dlg.h"

namespace {
// The controls of a dialog built from template 102, as the core operations see them.
class QtControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The source case is chosen before the dialog is constructed, so the dialog is built from
        // the English resources.
        UseSourceCase(SourceCase::OwnEnglish);
        dialog_ = std::make_unique<CVelmoraDlg>();
    }
    IDialogControls& C() { return dialog_->Controls(); }
    std::unique_ptr<CVelmoraDlg> dialog_;
};

// An id that matches no control in the template.
constexpr int NoSuchControl = 4711;
} // namespace

TEST_F(QtControlsTest, CheckStatesIncludingClearingTheCheckedRadioOfAGroup) {
    C().SetCheck(ctl::PolarizationOn, 1);
    EXPECT_EQ(C().GetCheck(ctl::PolarizationOn), 1);
    // Unchecking the only checked radio leaves the group with none checked.
    C().SetCheck(ctl::PolarizationOn, 0); // Qt refuses this for an exclusive group by itself
    EXPECT_EQ(C().GetCheck(ctl::PolarizationOn), 0);
    C().SetCheck(ctl::PolarizationOff, 1);
    EXPECT_EQ(C().GetCheck(ctl::PolarizationOff), 1);
    // Checking Off clears On, because both belong to one exclusive group.
    EXPECT_EQ(C().GetCheck(ctl::PolarizationOn), 0);
    // The group still behaves as one afterwards.
    dialog_->PolarizationRadios[0]->click();
    EXPECT_EQ(C().GetCheck(ctl::PolarizationOff), 0);

    C().SetCheck(ctl::PpsCheck, 1);
    EXPECT_EQ(C().GetCheck(ctl::PpsCheck), 1);
    C().SetCheck(ctl::PpsCheck, 0);
    EXPECT_EQ(C().GetCheck(ctl::PpsCheck), 0);
}

TEST_F(QtControlsTest, ChangesMadeByTheProgramRaiseNoUserNotification) {
    int clicks = 0, choices = 0;
    // In Qt, clicked and activated fire only on user interaction. Counting them shows that
    // programmatic check, add, select and reset calls raise neither.
    QObject::connect(dialog_->AddressModeRadios[1], &QRadioButton::clicked, [&] { ++clicks; });
    QObject::connect(dialog_->TeleTypeCombo, &QComboBox::activated, [&] { ++choices; });
    C().SetCheck(ctl::AddressModeManual, 1);
    C().SetCheck(ctl::AddressModeManual, 0);
    C().ComboAddString(ctl::TeleTypeCombo, u"a");
    C().ComboSetCurSel(ctl::TeleTypeCombo, 0);
    C().ComboResetContent(ctl::TeleTypeCombo);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(choices, 0);
}

TEST_F(QtControlsTest, WindowTextOfEveryKindOfControl) {
    struct Case {
        int Id;
        std::u16string Text;
    };
    // There is one case per kind of control: label, line edit, button, check box, group box and
    // address field. The Cyrillic text checks the UTF-16 round trip.
    const Case cases[] = {
        {ctl::MacText, u"00:1A:2B:3C:4D:5E"}, {ctl::ServerEdit, u"monitor.example"},
        {ctl::InfoEdit, u"VIN: 0000002A"},    {ctl::GetSettingsButton, u"Get"},
        {ctl::NtpAutoCheck, u"авто"},         {ctl::GnssGroup, u"GNSS"},
        {ctl::NtpAddress, u"10.0.0.1"},
    };
    for (const Case& c : cases) {
        C().SetWindowText(c.Id, c.Text);
        EXPECT_EQ(C().GetWindowText(c.Id), c.Text) << c.Id;
    }
    // Drop-down combos are checked by a separate helper rather than through SetWindowText.
    ExpectDropDownListText(C(), ctl::DeviceAddressCombo);
    ExpectDropDownListText(C(), ctl::TeleTypeCombo);
}

TEST_F(QtControlsTest, EnableAndShowHoldBeforeTheDialogIsShown) {
    C().EnableWindow(ctl::IpAddress, false);
    EXPECT_FALSE(C().IsWindowEnabled(ctl::IpAddress));
    // Disabling the address control also disables its fields, as the third field shows.
    EXPECT_FALSE(dialog_->NetAddressCtrls[0]->Field(2)->isEnabled());
    C().EnableWindow(ctl::IpAddress, true);
    EXPECT_TRUE(C().IsWindowEnabled(ctl::IpAddress));

    EXPECT_TRUE(C().IsWindowVisible(ctl::AssignVinButton));
    C().ShowWindow(ctl::AssignVinButton, false);
    EXPECT_FALSE(C().IsWindowVisible(ctl::AssignVinButton));
    C().ShowWindow(ctl::GnssGroup, false);
    EXPECT_FALSE(C().IsWindowVisible(ctl::GnssGroup));
    EXPECT_FALSE(C().IsWindowVisible(ctl::KeysErrorCheck));
}

TEST_F(QtControlsTest, AddressFieldsMayBeBlank) {
    uint32_t address = 1;
    // A blank address reports 0 filled fields and writes 0 into address, overwriting the 1 set
    // beforehand.
    EXPECT_EQ(C().GetAddress(ctl::DnsServer, address), 0);
    EXPECT_EQ(address, 0u);

    // The bytes C0, A8, 01, 14 are 192, 168, 1 and 20, so all 4 fields are filled and the text
    // reads 192.168.1.20.
    C().SetAddress(ctl::DnsServer, 0xC0A80114);
    EXPECT_EQ(C().GetAddress(ctl::DnsServer, address), 4);
    EXPECT_EQ(address, 0xC0A80114u);
    EXPECT_EQ(C().GetWindowText(ctl::DnsServer), u"192.168.1.20");

    C().ClearAddress(ctl::DnsServer);
    EXPECT_EQ(C().GetAddress(ctl::DnsServer, address), 0);

    // As typed by a user: two fields, one above 255.
    IpAddressEdit* edit = dialog_->NetAddressCtrls[3];
    edit->Field(0)->setText(QStringLiteral("10"));
    edit->Field(2)->setText(QStringLiteral("999"));
    EXPECT_EQ(C().GetAddress(ctl::DnsServer, address), 2);
    EXPECT_EQ(address, 0x0A00FF00u);
    EXPECT_EQ(edit->Text(), QStringLiteral("10..255."));
}

TEST_F(QtControlsTest, SortedComboKeepsCaseInsensitiveOrderAndItsSelection) {
    const int id = ctl::TeleTypeCombo;
    // ComboAddString returns the index where the string landed in sorted order.
    EXPECT_EQ(C().ComboAddString(id, u"b"), 0);
    EXPECT_EQ(C().ComboGetCurSel(id), -1); // Qt would select the first entry of an empty list
    // Comparison ignores case, so "C" sorts after "b".
    EXPECT_EQ(C().ComboAddString(id, u"C"), 1);
    C().ComboSetCurSel(id, 0);
    // Inserting "A" at 0 moves the selected "b" to 1, and then "a" moves it to 2. The selection
    // stays on its entry, not on its index.
    EXPECT_EQ(C().ComboAddString(id, u"A"), 0);
    EXPECT_EQ(C().ComboAddString(id, u"a"), 1); // after the equal "A"
    // Cyrillic letters sort after Latin ones; the equal pair Я/я again keeps insertion order, at 4
    // and 5.
    EXPECT_EQ(C().ComboAddString(id, u"Я"), 4);
    EXPECT_EQ(C().ComboAddString(id, u"я"), 5);
    std::vector<std::u16string> entries;
    for (int i = 0; i < C().ComboGetCount(id); ++i)
        entries.push_back(C().ComboGetLBText(id, i));
    EXPECT_EQ(entries, (std::vector<std::u16string>{u"A", u"a", u"b", u"C", u"Я", u"я"}));
    EXPECT_EQ(C().GetWindowText(id), u"b");
    EXPECT_EQ(C().ComboGetCurSel(id), 2);

    // Exact search ignores case. A start of -1 searches the whole list, while a start of 0 begins
    // after entry 0, so "A" finds "a" at 1. A trailing space prevents any match.
    EXPECT_EQ(C().ComboFindStringExact(id, -1, u"c"), 3);
    EXPECT_EQ(C().ComboFindStringExact(id, -1, u"я"), 4);
    EXPECT_EQ(C().ComboFindStringExact(id, 0, u"A"), 1);
    EXPECT_EQ(C().ComboFindStringExact(id, -1, u"B "), -1);
    // Reading an index past the end gives empty text.
    EXPECT_EQ(C().ComboGetLBText(id, 6), u"");

    // Selecting past the end clears the selection to -1.
    C().ComboSetCurSel(id, 6);
    EXPECT_EQ(C().ComboGetCurSel(id), -1);
    C().ComboResetContent(id);
    EXPECT_EQ(C().ComboGetCount(id), 0);
}

TEST_F(QtControlsTest, IdsThatNameNoControlAreIgnored) {
    uint32_t address = 1;
    // Writes to a missing id are dropped silently. Reads of a missing id give 0, empty text, false
    // or -1.
    C().SetCheck(NoSuchControl, 1);
    C().SetWindowText(NoSuchControl, u"x");
    C().SetAddress(NoSuchControl, 1);
    EXPECT_EQ(C().GetCheck(NoSuchControl), 0);
    EXPECT_EQ(C().GetWindowText(NoSuchControl), u"");
    EXPECT_FALSE(C().IsWindowEnabled(NoSuchControl));
    EXPECT_EQ(C().GetAddress(NoSuchControl, address), 0);
    EXPECT_EQ(C().ComboAddString(NoSuchControl, u"x"), -1);
    EXPECT_EQ(C().ComboGetCurSel(NoSuchControl), -1);
    EXPECT_EQ(C().ComboFindStringExact(NoSuchControl, -1, u"x"), -1);
    // A control of another kind answers as a missing one.
    EXPECT_EQ(C().GetAddress(ctl::ServerEdit, address), 0);
    EXPECT_EQ(C().ComboGetCount(ctl::ServerEdit), 0);
}
