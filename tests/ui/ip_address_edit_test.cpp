/*
 * Tests the IpAddressEdit control through real key presses, clipboard pastes, its context menu and
 * SetText. The fixture places an edit, two address controls and another edit in an active window,
 * so focus can be moved into and out of a control by Tab and Shift+Tab. The helpers send keys to
 * the focus widget, type Latin-1 characters one by one, report which of a control's four fields
 * holds the focus, and mimic a click by focusing a field and placing its caret. Each test resets
 * the controls' text before each case, so cases do not depend on one another.
 */
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ui/ip_address_edit.h"

namespace {

/// An active window with an edit, two address controls and another edit, in Tab order.
class AddressKeys : public ::testing::Test {
protected:
    void SetUp() override {
        // The widgets are created by the member initializers, and adding them to the layout places
        // them in the window. They are added in the order the tests use as the Tab order: before,
        // first, second, after.
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* w : std::initializer_list<QWidget*>{before, first, second, after})
            layout->addWidget(w);
        window.show();
        window.activateWindow();
        // ASSERT stops the test when the window never becomes active, because without that none of
        // the key presses would reach a field.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    /// Presses a key in whichever widget has the focus, as the keyboard does.
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    static void Type(const QString& text) {
        // Each character is sent as a Latin-1 key, which is enough for the digits and dots in the
        // tables.
        for (QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    static int FieldWithFocus(const IpAddressEdit* edit) {
        // The loop gives -1 when the focus is outside all four fields of this control.
        for (int i = 0; i < 4; ++i)
            if (edit->Field(i)->hasFocus())
                return i;
        return -1;
    }
    /// The control's text, readable in a failure's message.
    static std::string TextOf(const IpAddressEdit* edit) { return edit->Text().toStdString(); }
    static void Click(QLineEdit* field, int caret) {
        // The focus is given with the mouse reason, as a click does, and the caret is placed only
        // after the field has the focus.
        field->setFocus(Qt::MouseFocusReason);
        field->setCursorPosition(caret);
    }

    QWidget window;
    QLineEdit* before = new QLineEdit;
    IpAddressEdit* first = new IpAddressEdit;
    IpAddressEdit* second = new IpAddressEdit;
    QLineEdit* after = new QLineEdit;
};

/// A state the control may be in before the user Tabs into it and types an address.
struct StartState {
    const char* Name;
    std::function<void(IpAddressEdit&)> Make;
};

TEST_F(AddressKeys, TypedAddressIsTheAddressFromEveryStartingState) {
    const StartState starts[] = {
        {"blank", [](IpAddressEdit& e) { e.ClearAddress(); }},
        {"filled", [](IpAddressEdit& e) { e.SetText(QStringLiteral("192.168.10.20")); }},
        {"partly blank", [](IpAddressEdit& e) { e.SetText(QStringLiteral("10..1.")); }},
        {"third field selected",
         [](IpAddressEdit& e) {
             e.SetText(QStringLiteral("192.168.10.20"));
             e.Field(2)->setFocus(Qt::MouseFocusReason);
             e.Field(2)->selectAll();
         }},
        {"caret inside the second field",
         [](IpAddressEdit& e) {
             e.SetText(QStringLiteral("192.168.10.20"));
             Click(e.Field(1), 1);
         }},
        {"caret at the end",
         [](IpAddressEdit& e) {
             e.SetText(QStringLiteral("192.168.10.20"));
             Click(e.Field(3), 2);
         }},
    };
    struct Typed {
        const char* Keys;
        const char* Reads;
    };
    const Typed typed[] = {
        {"192.168.1.20", "192.168.1.20"},   {"172.100.200.254", "172.100.200.254"},
        {"10.0.0.1", "10.0.0.1"},           {"1.22.133.4", "1.22.133.4"},
        {"255.255.255.0", "255.255.255.0"}, {"192168001020", "192.168.1.20"},
    };
    for (bool backwards : {false, true}) {
        for (const StartState& start : starts) {
            for (const Typed& t : typed) {
                SCOPED_TRACE(testing::Message() << start.Name << ", " << t.Keys
                                                << (backwards ? ", Shift+Tab" : ", Tab"));
                // The start state is made first, and then the focus is moved away, so every case
                // enters the control by the keyboard.
                start.Make(*first);
                // The user leaves the control and comes back to it by Tab or Shift+Tab.
                (backwards ? static_cast<QWidget*>(second) : before)
                    ->setFocus(Qt::OtherFocusReason);
                Press(backwards ? Qt::Key_Backtab : Qt::Key_Tab);
                ASSERT_EQ(FieldWithFocus(first), 0);
                Type(QString::fromLatin1(t.Keys));
                EXPECT_EQ(TextOf(first), t.Reads);
                // The last field's dot and digits stay in it; Tab then leaves the control.
                Press(Qt::Key_Tab);
                EXPECT_EQ(FieldWithFocus(second), 0);
            }
        }
    }
}

/// Text given to the control and what the control reads then.
struct GivenText {
    const char* Text;
    const char* Reads; ///< nullptr: refused, the control unchanged
};

TEST_F(AddressKeys, PastedAddressFillsAllFieldsOrIsRefusedWhole) {
    const GivenText pastes[] = {
        {"192.168.1.20", "192.168.1.20"},
        {" 10.0.0.1\n", "10.0.0.1"},
        {"192.168.1", nullptr},
        {"192.168.1.20.5", nullptr},
        {"192.168.1.256", nullptr},
        {"192.168..20", nullptr},
        {"192.168.1.2x", nullptr},
        {"1234", nullptr},
        // Digits of other scripts are refused as letters are.
        {"１０.0.0.1", nullptr},
        {"٣.1.2.3", nullptr},
        {"10.0.0.１", nullptr},
    };
    // Each paste is tried over an all-zero address, an empty control and a partly blank one, and
    // both in field 0 and in field 2.
    for (const char* before : {"0.0.0.0", "", "172.16.5."}) {
        for (const GivenText& p : pastes) {
            for (int field : {0, 2}) {
                SCOPED_TRACE(testing::Message()
                             << '"' << before << "\" + \"" << p.Text << "\" in field " << field);
                first->SetText(QString::fromLatin1(before));
                Click(first->Field(field), 1);
                // The text is taken after the click, so a refused paste must leave exactly this
                // text.
                const std::string was = TextOf(first);
                QApplication::clipboard()->setText(QString::fromUtf8(p.Text));
                Press(Qt::Key_V, Qt::ControlModifier);
                // A valid whole address replaces all four fields whichever field had the caret. A
                // refused one, such as three parts, five parts or 256, changes nothing.
                EXPECT_EQ(TextOf(first), p.Reads ? std::string(p.Reads) : was);
            }
        }
    }
    // A number without a dot pastes into its field as any text does.
    first->SetText(QStringLiteral("10.0.0.1"));
    // Field 3 holds "1" with the caret after it, so pasting "2" makes "12".
    Click(first->Field(3), 1);
    QApplication::clipboard()->setText(QStringLiteral("2"));
    Press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(TextOf(first), "10.0.0.12");

    // The field's menu pastes in the same way.
    Click(first->Field(1), 0);
    QApplication::clipboard()->setText(QStringLiteral("192.168.1.20"));
    // A keyboard-reason context menu event opens the field's menu, and the test then finds that
    // menu as the active popup.
    QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(1, 1),
                                first->Field(1)->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(first->Field(1), &menuEvent);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    // The paste action is found by its object name, so the test does not depend on the menu's
    // translated text.
    auto* paste = menu->findChild<QAction*>(QLatin1String(IpAddressEdit::PasteActionName));
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    // The popup is closed so that it does not hold the input for the tests that follow.
    menu->close();
    EXPECT_EQ(TextOf(first), "192.168.1.20");
}

TEST_F(AddressKeys, SetTextReadsAnAddressAsAPasteDoesWithBlankFields) {
    const GivenText sets[] = {
        {"192.168.1.20", "192.168.1.20"},
        {" 10.0.0.1\n", "10.0.0.1"},
        {"10..1.", "10..1."},
        {"", "..."},
        {"...", "..."},
        {"192.168.1.256", nullptr},
        {"192.168.1", nullptr},
        {"1.2.3.4.5", nullptr},
        {"1.2.3.0x1", nullptr},
        {"１０.0.0.1", nullptr},
    };
    for (const GivenText& set : sets) {
        SCOPED_TRACE(set.Text);
        // The control is reset to a known address so that a refusal shows that same address
        // unchanged.
        first->SetText(QStringLiteral("172.16.5.4"));
        // SetText returns true exactly when the text is taken.
        EXPECT_EQ(first->SetText(QString::fromUtf8(set.Text)), set.Reads != nullptr);
        EXPECT_EQ(TextOf(first), set.Reads ? std::string(set.Reads) : "172.16.5.4");
    }
}

TEST_F(AddressKeys, FieldsTakeOnlyTheDigitsZeroToNine) {
    first->ClearAddress();
    Click(first->Field(0), 0);
    // The key code is Key_unknown, so only each event's text counts. The Arabic-Indic digits, the
    // fullwidth 3, "a" and "-" are refused and only "1" is taken, which gives "1...".
    for (QChar c : QStringLiteral("١٢３a-1"))
        QTest::sendKeyEvent(QTest::Click, first->Field(0), Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
    EXPECT_EQ(TextOf(first), "1...");
}

TEST_F(AddressKeys, UndoThatBringsBackThreeDigitsStaysInItsField) {
    struct Removal {
        const char* Name;
        std::function<void()> Do; ///< on the field's text, selected whole
    };
    const Removal removals[] = {
        {"Backspace", [] { Press(Qt::Key_Backspace); }},
        {"Delete", [] { Press(Qt::Key_Delete); }},
        {"a digit typed over it", [] { Type(QStringLiteral("5")); }},
        {"Ctrl+X", [] { Press(Qt::Key_X, Qt::ControlModifier); }},
    };
    for (const Removal& removal : removals) {
        for (int field : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << removal.Name << " in field " << field);
            first->SetText(QStringLiteral("192.168.100.200"));
            // The whole field is selected, so every removal acts on all three digits before Ctrl+Z
            // brings them back.
            Click(first->Field(field), 0);
            first->Field(field)->selectAll();
            removal.Do();
            Press(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(TextOf(first), "192.168.100.200");
            EXPECT_EQ(FieldWithFocus(first), field);
        }
    }
}

TEST_F(AddressKeys, EachControlIsOneTabStopWhereverTheCaretIs) {
    first->SetText(QStringLiteral("10.1.2.3"));
    second->SetText(QStringLiteral("10.4.5.6"));
    before->setFocus(Qt::OtherFocusReason);
    Press(Qt::Key_Tab);
    EXPECT_EQ(FieldWithFocus(first), 0);
    // Entering the control by Tab selects all of field 0, here "10".
    EXPECT_EQ(first->Field(0)->selectedText(), QStringLiteral("10"));
    Press(Qt::Key_Tab);
    EXPECT_EQ(FieldWithFocus(second), 0);
    Press(Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
    // From any field and any caret, Tab leaves for the second control and Shift+Tab for the edit
    // before. Shift+Tab out of the second control always lands on field 0 of the first.
    for (int field = 0; field < 4; ++field) {
        SCOPED_TRACE(field);
        Click(first->Field(field), 1);
        Press(Qt::Key_Tab);
        EXPECT_EQ(FieldWithFocus(second), 0);
        Click(first->Field(field), 1);
        Press(Qt::Key_Backtab);
        EXPECT_TRUE(before->hasFocus());
        Click(second->Field(field), 0);
        Press(Qt::Key_Backtab);
        EXPECT_EQ(FieldWithFocus(first), 0);
    }
}

TEST_F(AddressKeys, LeftRightAndBackspaceCrossIntoTheNeighbouringField) {
    struct Move {
        int Field, Caret;
        Qt::Key Key;
        int ToField, ToCaret; ///< ToCaret -1: the key stayed in the field
    };
    // In these moves, Left from the start of field 1 goes to the end of field 0 (caret 2 in "10"),
    // and Right from the end of field 1 goes to the start of field 2. Left at the start of field 0
    // and Right at the end of field 3 stay put. Backspace at the start of field 2 moves to the end
    // of field 1.
    const Move moves[] = {
        {1, 0, Qt::Key_Left, 0, 2},      {1, 1, Qt::Key_Left, 1, 0},
        {0, 0, Qt::Key_Left, 0, 0},      {1, 2, Qt::Key_Right, 2, 0},
        {1, 1, Qt::Key_Right, 1, 2},     {3, 2, Qt::Key_Right, 3, 2},
        {2, 0, Qt::Key_Backspace, 1, 2}, {0, 0, Qt::Key_Backspace, 0, 0},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(testing::Message()
                     << "field " << m.Field << " caret " << m.Caret << " key " << m.Key);
        first->SetText(QStringLiteral("10.20.30.40"));
        Click(first->Field(m.Field), m.Caret);
        Press(m.Key);
        ASSERT_EQ(FieldWithFocus(first), m.ToField);
        EXPECT_EQ(first->Field(m.ToField)->cursorPosition(), m.ToCaret);
        EXPECT_EQ(TextOf(first), "10.20.30.40"); // Backspace moved, deleted none
    }
    // Backspace inside a field deletes as usual; at its start after that, it goes back.
    first->SetText(QStringLiteral("10.20.30.40"));
    Click(first->Field(2), 1);
    // Field 2 "30" with the caret at 1: the first Backspace deletes "3", the second moves to the
    // end of "20", and the third deletes its "0", which gives 10.2.0.40.
    Press(Qt::Key_Backspace);
    Press(Qt::Key_Backspace);
    Press(Qt::Key_Backspace);
    EXPECT_EQ(TextOf(first), "10.2.0.40");
}
} // namespace
