// What the user's keys and the window's close do to a write under way: the question whether to
// abandon it takes no answer from keys meant for another control, Escape and the close box ask
// it, and the program closes it once the write has ended.
#include <QApplication>
#include <QComboBox>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialog/reply_handler.h"
#include "loopback_dialog.h"
#include "platform/control_ids.h"
#include "platform/string_ids.h"
#include "protocol/request_codes.h"
#include "resource_cases.h"
#include "support/temp_folder.h"
#include "support/test_adapter.h"
#include "ui/qt_user_prompts.h"

namespace {

/// One key as the keyboard gives it: the key code and the text it types.
struct Key {
    int Code;
    QString Text;
};

Key Typed(QChar c) {
    // Qt's key code of a letter is its capital.
    return {c.toUpper().unicode(), QString(c)};
}

/// Sends `key` where the keyboard sends it: the focus widget of the active window.
void Press(const Key& key) {
    QWidget* to = QApplication::focusWidget();
    if (!to)
        to = QApplication::activeWindow();
    ASSERT_NE(to, nullptr) << "no window takes keys";
    QTest::sendKeyEvent(QTest::Press, to, static_cast<Qt::Key>(key.Code), key.Text, Qt::NoModifier);
    if (QApplication::focusWidget() == to)
        QTest::sendKeyEvent(QTest::Release, to, static_cast<Qt::Key>(key.Code), key.Text,
                            Qt::NoModifier);
}

/// Keys still to type, and the flag to set after the last.
struct Typing {
    std::vector<Key> Rest;
    bool* Done;
};

/// Types the next key 20 ms from now, from the event loop, and schedules the one after it
/// first: a key that opens a box leaves the next ones to land in it, as a typing user's do.
void TypeNext(const std::shared_ptr<Typing>& typing) {
    QTimer::singleShot(20, [typing] {
        if (typing->Rest.empty()) {
            *typing->Done = true;
            return;
        }
        const Key key = typing->Rest.front();
        typing->Rest.erase(typing->Rest.begin());
        TypeNext(typing);
        Press(key); // may open a box, whose event loop runs the next keys
    });
}

/// Types `keys` one every 20 ms; `done` is set after the last.
void TypeAsUser(std::vector<Key> keys, bool& done) {
    TypeNext(std::make_shared<Typing>(Typing{std::move(keys), &done}));
}

std::vector<Key> Keys(const QString& text) {
    std::vector<Key> keys;
    for (QChar c : text)
        keys.push_back(c == QLatin1Char(' ') ? Key{Qt::Key_Space, QStringLiteral(" ")} : Typed(c));
    return keys;
}

const Key Enter{Qt::Key_Return, QStringLiteral("\r")};

/// The file and password answers scripted, the message boxes Qt's own.
class QtBoxPrompts : public FakePrompts {
public:
    explicit QtBoxPrompts(QWidget& owner) : qt_(owner) {}
    MbResult MessageBox(const std::u16string& text, MbButtons buttons,
                        MbDefault defaultButton) override {
        Boxes.push_back({text, buttons, defaultButton});
        return qt_.MessageBox(text, buttons, defaultButton);
    }
    size_t OpenMessageBoxes() const override { return qt_.OpenMessageBoxes(); }
    void CloseMessageBox(size_t level) override { qt_.CloseMessageBox(level); }

private:
    QtUserPrompts qt_;
};

/// Presses OK on every box with one button that opens, as a user reading the reports does.
class ReportReader {
public:
    ReportReader() {
        QObject::connect(&poll_, &QTimer::timeout, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box && box->isVisible() && box->buttons().size() == 1)
                box->buttons().front()->click();
        });
        poll_.start(10);
    }

private:
    QTimer poll_;
};

/// Qt's own texts in Russian (the buttons of message boxes among them) while it lives.
class RussianQtTexts {
public:
    RussianQtTexts() {
        loaded_ = translator_.load(QStringLiteral("qtbase_ru"),
                                   QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
                  QCoreApplication::installTranslator(&translator_);
        // As at the program's start: the texts are in place before any box opens.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    }
    ~RussianQtTexts() {
        QCoreApplication::removeTranslator(&translator_);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    }
    bool Loaded() const { return loaded_; }

private:
    QTranslator translator_;
    bool loaded_ = false;
};

std::vector<uint8_t> Firmware(size_t size) {
    std::vector<uint8_t> firmware(size);
    for (size_t i = 0; i < firmware.size(); ++i)
        firmware[i] = static_cast<uint8_t>(i * 5 + (i >> 9));
    return firmware;
}

TEST(WriteQuestions, NoKeyTypedForAnotherControlAnswersYesToTheAbandonQuestion) {
    UseSourceCase(SourceCase::OwnEnglish);
    QWidget owner;
    owner.show();
    QtUserPrompts prompts(owner);
    const std::u16string question = prompts.LoadString(ids::AbortWriteQuestion);
    /// Opens the question, then `act`s on it once it is active; the answer, or No when `act`
    /// left it open (it is then closed).
    const auto ask = [&](const std::function<void()>& act) {
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowActive(box));
            act();
            // A box presses a button on its mnemonic letter with an animated click, which
            // lands 100 ms later.
            if (!QTest::qWaitFor([&] { return QApplication::activeModalWidget() != box; }, 250))
                box->close();
        });
        return prompts.MessageBox(question, MbButtons::YesNo, MbDefault::No);
    };
    const auto yesButton = [] {
        return qobject_cast<QMessageBox*>(QApplication::activeModalWidget())
            ->button(QMessageBox::Yes);
    };

    for (bool russian : {false, true}) {
        SCOPED_TRACE(russian ? "Qt's texts in Russian" : "Qt's texts in English");
        std::unique_ptr<RussianQtTexts> texts;
        if (russian) {
            texts = std::make_unique<RussianQtTexts>();
            ASSERT_TRUE(texts->Loaded()) << "qtbase_ru is not installed";
        }
        QString yesText;
        ask([&] { yesText = yesButton()->text(); });
        EXPECT_EQ(yesText, russian ? QStringLiteral("Да") : QStringLiteral("Yes"));

        for (const QString& typed : {QStringLiteral("y"), QStringLiteral("n"), QStringLiteral("д"),
                                     QStringLiteral("н"), QStringLiteral("1"), QStringLiteral("."),
                                     QStringLiteral(" "), QStringLiteral("\r")}) {
            SCOPED_TRACE(typed.toStdString());
            const Key key = typed == QStringLiteral("\r") ? Enter : Keys(typed).front();
            EXPECT_EQ(ask([&] { Press(key); }), MbResult::No);
        }
        // Yes stays within reach: a click, or Tab to it and Space.
        EXPECT_EQ(ask([&] { yesButton()->click(); }), MbResult::Yes);
        EXPECT_EQ(ask([&] {
                      Press({Qt::Key_Tab, QString()});
                      ASSERT_EQ(QApplication::focusWidget(), yesButton());
                      Press({Qt::Key_Space, QStringLiteral(" ")});
                  }),
                  MbResult::Yes);
    }
}

TEST(WriteQuestions, AnAddressTypedIntoTheDeviceListDuringAWriteLeavesTheWriteGoingOn) {
    // A firmware write to A, the closed device list focused, B listed too: the user types B's
    // address and Enter. The first key moves the list to B, which asks whether to abandon the
    // write; the other keys land in that question.
    TestAdapter a;
    a.SetPasswordText("pw");
    LoopbackDialog run;
    ASSERT_TRUE(run.Start(a.Start()));
    DialogState& state = run.Dialog.State();
    const std::u16string chosen = run.Dialog.DeviceAddressCombo->currentText().toStdU16String();
    AddDeviceAddress(state, "127.0.0.3");
    ASSERT_EQ(run.Dialog.DeviceAddressCombo->count(), 2);
    QtBoxPrompts prompts(run.Dialog);
    state.Prompts = &prompts;
    run.Dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Dialog));
    ReportReader reader;

    TempFolder folder;
    const std::vector<uint8_t> firmware = Firmware(0x20000);
    prompts.OpenFileAnswers.push_back(folder.Write("fw.bin", firmware).u16string());
    prompts.EditTextAnswers.push_back(u"pw");
    run.Click(ctl::UpdateFirmwareButton);
    ASSERT_FALSE(state.WriteQueue.empty());
    run.Dialog.DeviceAddressCombo->setFocus(Qt::TabFocusReason);

    bool typed = false;
    std::vector<Key> keys = Keys(QStringLiteral("127.0.0.3"));
    keys.push_back(Enter);
    TypeAsUser(keys, typed);
    // Should the question outlast the keys, the user would be stuck: it is closed then.
    QTimer::singleShot(10000, [&] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    ASSERT_TRUE(ServeUntil([&] { return typed; }, 15000));

    EXPECT_EQ(prompts.Boxes.front().Text, prompts.LoadString(ids::AbortWriteQuestion))
        << "the list did not move";
    EXPECT_FALSE(state.WriteQueue.empty()) << "the write was abandoned";
    EXPECT_EQ(run.Dialog.DeviceAddressCombo->currentText().toStdU16String(), chosen);
    const std::u16string complete = prompts.LoadString(ids::WriteComplete);
    ASSERT_TRUE(ServeUntilShown(prompts, complete, 20000));
    EXPECT_EQ(a.Memory(0, firmware.size()), firmware);
    EXPECT_TRUE(ServeUntil([&] { return a.ResetCount() == 1; }, 5000));
    EXPECT_EQ(prompts.Texts(),
              (std::vector<std::u16string>{prompts.LoadString(ids::AbortWriteQuestion), complete}));
}

TEST(WriteQuestions, EscapeAndTheCloseBoxAskDuringAWriteAndNoKeepsItGoing) {
    enum class Road { Escape, CloseBox };
    for (Road road : {Road::Escape, Road::CloseBox}) {
        for (MbResult answer : {MbResult::No, MbResult::Yes}) {
            SCOPED_TRACE(std::string(road == Road::Escape ? "Escape" : "close box") +
                         (answer == MbResult::No ? ", No" : ", Yes"));
            TestAdapter a;
            a.SetPasswordText("pw");
            LoopbackDialog run;
            ASSERT_TRUE(run.Start(a.Start()));
            FakePrompts& prompts = run.Prompts;
            a.SetReplyDelay(5); // pages for about a second
            const std::vector<uint8_t> firmware = Firmware(0x8000);
            TempFolder folder;
            prompts.OpenFileAnswers.push_back(folder.Write("fw.bin", firmware).u16string());
            prompts.EditTextAnswers.push_back(u"pw");
            prompts.Boxes.clear();
            run.Click(ctl::UpdateFirmwareButton);
            // Escape while the write's probe is out; the close box once pages are written.
            if (road == Road::CloseBox) {
                ASSERT_TRUE(ServeUntil(
                    [&] {
                        const auto received = a.Received();
                        return std::any_of(received.begin(), received.end(), [](const auto& d) {
                            return d.bytes.size() > 8 && d.bytes[8] == REQ_WRITE_EEPROM_DATA;
                        });
                    },
                    10000));
            }
            ASSERT_FALSE(run.Dialog.State().WriteQueue.empty());
            prompts.Answers.push_back(answer);

            if (road == Road::Escape)
                QTest::keyClick(run.Dialog.ServerEdit, Qt::Key_Escape);
            else
                run.Dialog.close();

            EXPECT_EQ(prompts.Texts(),
                      std::vector<std::u16string>{prompts.LoadString(ids::AbortWriteQuestion)});
            if (answer == MbResult::Yes) {
                EXPECT_FALSE(run.Dialog.isVisible()) << "the run goes on";
                continue;
            }
            EXPECT_TRUE(run.Dialog.isVisible()) << "the run ended";
            const std::u16string complete = prompts.LoadString(ids::WriteComplete);
            ASSERT_TRUE(ServeUntilShown(prompts, complete, 20000));
            EXPECT_EQ(a.Memory(0, firmware.size()), firmware);
        }
    }
}

TEST(WriteQuestions, TheProgramClosesAnOpenBoxAsEscapeWouldAlsoUnderAnother) {
    UseSourceCase(SourceCase::OwnEnglish);
    QWidget owner;
    owner.show();
    QtUserPrompts prompts(owner);
    EXPECT_EQ(prompts.OpenMessageBoxes(), 0u);

    // The question at level 0; a report opens over it, and while the report is open the
    // program closes the question. The question's call returns once the report is answered.
    size_t openUnderReport = 0;
    bool questionShownUnderReport = true;
    QWidget* question = nullptr;
    QTimer::singleShot(0, [&] {
        question = QApplication::activeModalWidget();
        QTimer::singleShot(0, [&] {
            openUnderReport = prompts.OpenMessageBoxes();
            prompts.CloseMessageBox(0);
            prompts.CloseMessageBox(5); // no such box: nothing happens
            questionShownUnderReport = question->isVisible();
            QApplication::activeModalWidget()->close();
        });
        EXPECT_EQ(prompts.MessageBox(u"Write complete", MbButtons::Ok), MbResult::Ok);
    });
    EXPECT_EQ(prompts.MessageBox(u"Abort?", MbButtons::YesNo, MbDefault::Yes), MbResult::No);
    EXPECT_EQ(openUnderReport, 2u);
    EXPECT_FALSE(questionShownUnderReport);
    EXPECT_EQ(prompts.OpenMessageBoxes(), 0u);
}

} // namespace
