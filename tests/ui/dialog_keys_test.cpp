/*
 * Tests the keyboard handling of dialogs built from templates, with real focus in an active
 * window. It covers the Tab and Shift+Tab order in every resource source, radio groups that act as
 * one tab stop on their checked or first enabled button, and arrow keys that move and check within
 * a group. It also checks that the main dialog has no default button. FocusedControl maps the
 * focus widget to a template control id, Walk presses a key repeatedly and records each stop, and
 * TemplateWindow builds, shows and activates one template so the key presses reach it.
 */
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "platform/control_ids.h"
#include "resource_cases.h"
#include "support/fake_platform.h"
#include "ui/qt_dialog_controls.h"
#include "ui/resource_source.h"
#include "ui/velmora_dlg.h"

namespace {

/// The id of the template control that holds the focus (an address control for its fields).
int FocusedControl() {
    // The loop climbs the parent chain because the focus can sit on a child of a control, such as
    // a field of an address control, while the id property is set only on the control itself.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        bool ok = false;
        // toInt clears ok when the widget has no id property, so widgets without an id are passed
        // over and the search goes on to their parent.
        const int id = w->property(ResourceSource::ControlIdProperty).toInt(&ok);
        if (ok)
            return id;
    }
    // This is reached when nothing has the focus or when no widget up the chain carries a control
    // id.
    return -1;
}

void Press(Qt::Key key) {
    // The key goes to whichever widget holds the focus, so Tab, arrows and Return are handled as
    // they would be when typed.
    QTest::keyClick(QApplication::focusWidget(), key);
}

/// The controls that `count` presses of `key` pass through, from the focus where it is.
std::vector<int> Walk(Qt::Key key, size_t count) {
    // One id is recorded after each press, so the first entry is the stop that follows the
    // starting one, not the starting one itself.
    std::vector<int> ids;
    for (size_t i = 0; i < count; ++i) {
        Press(key);
        ids.push_back(FocusedControl());
    }
    return ids;
}

/// A template built into an active dialog, every control of it shown.
class TemplateWindow {
public:
    explicit TemplateWindow(int templateId) {
        // These are EXPECTs rather than ASSERTs because a constructor cannot return from the test,
        // so a failed build goes on with whatever the dialog holds.
        EXPECT_TRUE(ResourceSource::BuildDialog(templateId, dialog));
        if (QWidget* gnss = ResourceSource::FindControl(dialog, ctl::GnssGroup))
            gnss->show(); // the Russian template hides it until an adapter has it
        dialog.show();
        // Keyboard focus goes only to the active window, and every key press here is sent to the
        // focus widget, so the wait must succeed before any Walk.
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    // The id must be a control of this template, because the lookup's result is used directly.
    void Focus(int id) { ResourceSource::FindControl(dialog, id)->setFocus(Qt::OtherFocusReason); }
    QRadioButton* Radio(int id) {
        // qobject_cast yields nullptr when the control is not a radio button.
        return qobject_cast<QRadioButton*>(ResourceSource::FindControl(dialog, id));
    }

    QDialog dialog;
};

TEST(DialogKeys, TabAndShiftTabFollowTheTemplatesControlOrderInEverySource) {
    struct Order {
        int TemplateId;
        std::vector<int> Stops; ///< a radio group stops at its first button while none is checked
    };
    const Order orders[] = {
        {dlg::MainDialog,
         {1000, 1011, 1013, 1014, 1015, 1016, 1026, 1017, 1004, 1007, 1003, 1018, 1019,
          1020, 1021, 1023, 1022, 1025, 1024, 1027, 1033, 1031, 1032, 1036, 1041, 1042}},
        {dlg::AddParameter, {1000, 1003, 1025, 1026, ctl::IdOk, ctl::IdCancel, 1001, 1027}},
    };
    for (SourceCase source : AllSourceCases) {
        // The source is switched before each window is built, so every template is read from that
        // source.
        UseSourceCase(source);
        for (const Order& order : orders) {
            SCOPED_TRACE(testing::Message() << SourceCaseName(source) << " " << order.TemplateId);
            TemplateWindow window(order.TemplateId);
            // The walk starts on the last stop so that the first Tab wraps to the first stop. For
            // the AddParameter order, focus on 1027 and eight Tabs record 1000, 1003, and so on
            // through 1027.
            window.Focus(order.Stops.back());
            std::vector<int> expected = order.Stops;
            EXPECT_EQ(Walk(Qt::Key_Tab, expected.size()), expected);
            // From the first stop, Backtab wraps to the last stop and then goes backwards. The
            // reversed list therefore ends with the first stop, for example 1027, 1001, and so on
            // through 1000.
            window.Focus(order.Stops.front());
            std::reverse(expected.begin(), expected.end());
            EXPECT_EQ(Walk(Qt::Key_Backtab, expected.size()), expected);
        }
    }
}

TEST(DialogKeys, TabIntoARadioGroupLandsOnItsCheckedButton) {
    UseSourceCase(SourceCase::OwnEnglish);
    TemplateWindow window(dlg::MainDialog);
    QtDialogControls controls(window.dialog);

    // The check is set before the focus enters, because the group's tab stop follows whichever
    // button is checked.
    controls.SetCheck(ctl::AddressModeManual, 1);
    // The device address combo is the stop just before the address mode group, so one Tab enters
    // the group.
    window.Focus(ctl::DeviceAddressCombo);
    Press(Qt::Key_Tab);
    EXPECT_EQ(FocusedControl(), ctl::AddressModeManual);
    Press(Qt::Key_Space); // on the checked button Space changes nothing
    EXPECT_TRUE(window.Radio(ctl::AddressModeManual)->isChecked());

    controls.SetCheck(ctl::PolarizationOn, 1);
    // The server edit is the stop just before the polarization group.
    window.Focus(ctl::ServerEdit);
    Press(Qt::Key_Tab);
    EXPECT_EQ(FocusedControl(), ctl::PolarizationOn);
    Press(Qt::Key_Down); // arrows move and check within the group
    EXPECT_EQ(FocusedControl(), ctl::PolarizationOff);
    EXPECT_TRUE(window.Radio(ctl::PolarizationOff)->isChecked());
    Press(Qt::Key_Tab);
    EXPECT_EQ(FocusedControl(), ctl::RangeOutOfControl); // none checked there: its first
    Press(Qt::Key_Backtab);
    EXPECT_EQ(FocusedControl(), ctl::PolarizationOff);

    // A click, and the program's clearing of the group, move the stop as well.
    QTest::mouseClick(window.Radio(ctl::PolarizationOutOfControl), Qt::LeftButton);
    window.Focus(ctl::RangeOutOfControl);
    Press(Qt::Key_Backtab);
    EXPECT_EQ(FocusedControl(), ctl::PolarizationOutOfControl);
    // Clearing the check through the program leaves the polarization group with nothing checked,
    // while RangeR3 becomes the checked button of the range group.
    controls.SetCheck(ctl::PolarizationOutOfControl, 0);
    controls.SetCheck(ctl::RangeR3, 1);
    window.Focus(ctl::RangeR3);
    Press(Qt::Key_Backtab);
    EXPECT_EQ(FocusedControl(), ctl::PolarizationOutOfControl);
    // Two Tabs from the server edit pass first into the polarization group and then into the range
    // group on its checked RangeR3, which shows that each group counts as one stop.
    window.Focus(ctl::ServerEdit);
    Press(Qt::Key_Tab);
    Press(Qt::Key_Tab);
    EXPECT_EQ(FocusedControl(), ctl::RangeR3);
}

TEST(DialogKeys, TabReachesARadioGroupWhileOneOfItsButtonsIsEnabled) {
    UseSourceCase(SourceCase::OwnEnglish);
    TemplateWindow window(dlg::MainDialog);
    QtDialogControls controls(window.dialog);
    const std::array group = {ctl::SendSelectedParams, ctl::SendDataTele, ctl::SendSignalTele};
    struct Case {
        int Checked; ///< 0: none
        std::vector<int> Disabled;
        int Stop;
    };
    // In the first case the checked SendSignalTele is disabled, so the stop falls on the first
    // enabled button, SendSelectedParams. In the last case two buttons are disabled, so
    // SendDataTele, the only enabled one, is the stop whatever is checked.
    const Case cases[] = {
        {ctl::SendSignalTele, {ctl::SendSignalTele}, ctl::SendSelectedParams},
        {ctl::SendDataTele, {ctl::SendSignalTele}, ctl::SendDataTele},
        {ctl::SendSelectedParams, {ctl::SendSelectedParams}, ctl::SendDataTele},
        {0, {ctl::SendSelectedParams}, ctl::SendDataTele},
        {ctl::SendSignalTele, {ctl::SendSelectedParams, ctl::SendSignalTele}, ctl::SendDataTele},
    };
    // The program disables before a reading checks, and may disable what is checked already.
    for (bool disableFirst : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "checked " << c.Checked << ", " << c.Disabled.size()
                                            << " disabled" << (disableFirst ? " first" : " after"));
            // Each case starts with the whole group enabled and unchecked, so no state carries
            // over from the case before.
            for (int id : group) {
                controls.EnableWindow(id, true);
                controls.SetCheck(id, 0);
            }
            auto disable = [&] {
                for (int id : c.Disabled)
                    controls.EnableWindow(id, false);
            };
            if (disableFirst)
                disable();
            if (c.Checked != 0)
                controls.SetCheck(c.Checked, 1);
            if (!disableFirst)
                disable();
            // DateTimeCheck is the stop before the group and ChangeMacButton the stop after it, so
            // one Tab and one Backtab enter the group from either side.
            window.Focus(ctl::DateTimeCheck);
            Press(Qt::Key_Tab);
            EXPECT_EQ(FocusedControl(), c.Stop);
            window.Focus(ctl::ChangeMacButton);
            Press(Qt::Key_Backtab);
            EXPECT_EQ(FocusedControl(), c.Stop);
            // Enabled again, the checked button is the stop once more.
            for (int id : c.Disabled)
                controls.EnableWindow(id, true);
            window.Focus(ctl::DateTimeCheck);
            Press(Qt::Key_Tab);
            // With nothing checked, the re-enabled group's stop is its first button.
            EXPECT_EQ(FocusedControl(), c.Checked != 0 ? c.Checked : ctl::SendSelectedParams);
        }
    }
}

TEST(DialogKeys, ArrowsInARadioGroupWrapTakeLeftRightAsUpDownAndSkipDisabledButtons) {
    UseSourceCase(SourceCase::OwnEnglish);
    TemplateWindow window(dlg::MainDialog);
    QtDialogControls controls(window.dialog);
    struct Move {
        int From;
        Qt::Key Key;
        int Disabled; ///< 0: none
        int To;
    };
    // These moves show the group order On, Off, OutOfControl: Down from OutOfControl wraps to On,
    // and Left from On wraps back to OutOfControl. When On is disabled, Down from OutOfControl
    // skips it and lands on Off.
    const Move moves[] = {
        {ctl::PolarizationOutOfControl, Qt::Key_Down, 0, ctl::PolarizationOn},
        {ctl::PolarizationOutOfControl, Qt::Key_Right, 0, ctl::PolarizationOn},
        {ctl::PolarizationOff, Qt::Key_Down, 0, ctl::PolarizationOutOfControl},
        {ctl::PolarizationOff, Qt::Key_Right, 0, ctl::PolarizationOutOfControl},
        {ctl::PolarizationOutOfControl, Qt::Key_Up, 0, ctl::PolarizationOff},
        {ctl::PolarizationOutOfControl, Qt::Key_Left, 0, ctl::PolarizationOff},
        {ctl::PolarizationOn, Qt::Key_Left, 0, ctl::PolarizationOutOfControl},
        {ctl::PolarizationOutOfControl, Qt::Key_Down, ctl::PolarizationOn, ctl::PolarizationOff},
        {ctl::SendDataTele, Qt::Key_Down, ctl::SendSignalTele, ctl::SendSelectedParams},
        {ctl::SendSelectedParams, Qt::Key_Up, ctl::SendSignalTele, ctl::SendDataTele},
        {ctl::AddressModeManual, Qt::Key_Right, 0, ctl::AddressModeAuto},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(testing::Message()
                     << m.From << " key " << m.Key << " disabled " << m.Disabled);
        if (m.Disabled != 0)
            controls.EnableWindow(m.Disabled, false);
        // The starting button is checked first, so the move must both uncheck it and check the
        // target.
        controls.SetCheck(m.From, 1);
        window.Focus(m.From);
        // The spy is attached to the target before the key press, so only the click made by the
        // arrow is counted.
        QSignalSpy clicked(window.Radio(m.To), &QAbstractButton::clicked);
        Press(m.Key);
        EXPECT_EQ(FocusedControl(), m.To);
        EXPECT_TRUE(window.Radio(m.To)->isChecked());
        EXPECT_FALSE(window.Radio(m.From)->isChecked());
        EXPECT_EQ(clicked.count(), 1); // as a click: the form's handlers see it
        // The button is enabled again so the next move starts with every button enabled.
        if (m.Disabled != 0)
            controls.EnableWindow(m.Disabled, true);
    }
}

TEST(DialogKeys, MainDialogHasNoDefaultButtonAndEnterClicksOnlyTheFocusedButton) {
    for (SourceCase source : AllSourceCases) {
        SCOPED_TRACE(SourceCaseName(source));
        UseSourceCase(source);
        FakePrompts prompts;
        CVelmoraDlg dialog;
        dialog.State().Prompts = &prompts;
        dialog.StartInputs().CommandLineTail = u"127.0.0.1:9";
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        // All push buttons are collected once, and noneDefault checks each of them again on every
        // call.
        const auto buttons = dialog.findChildren<QPushButton*>();
        auto noneDefault = [&] {
            return std::none_of(buttons.begin(), buttons.end(),
                                [](const QPushButton* b) { return b->isDefault(); });
        };
        EXPECT_TRUE(noneDefault());
        dialog.Control(ctl::ChangeMacButton)->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(noneDefault()); // a button with the focus is not drawn as the default either
        // Return on the focused Change button clicks it, so exactly one edit prompt is recorded.
        Press(Qt::Key_Return);
        EXPECT_EQ(prompts.EditTextCaptions.size(), 1u); // "Change" asked for the MAC address
        dialog.ServerEdit->setFocus(Qt::TabFocusReason);
        // In the edit, neither Return nor Enter finds a default button to click. The prompt count
        // stays at one, and the dialog stays open instead of being accepted.
        Press(Qt::Key_Return);
        Press(Qt::Key_Enter);
        EXPECT_EQ(prompts.EditTextCaptions.size(), 1u);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(noneDefault());
    }
}
} // namespace
