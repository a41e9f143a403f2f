/*
 * Answers the program's prompt interface with Qt dialogs parented to the owner widget. Each prompt
 * runs modally and hands back its result through return values or out-parameters, which stay
 * untouched when the user cancels. Message boxes sit on a stack while they run, so code running
 * inside a box's nested event loop can count and dismiss them.
 */
#include "ui/qt_user_prompts.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include "ui/add_parameter_dlg.h"
#include "ui/change_password_dlg.h"
#include "ui/edit_text_dlg.h"
#include "ui/qt_text.h"
#include "ui/resource_source.h"

// The split parts are taken as name/pattern pairs; e.g. "Text (*.txt)|*.txt;*.log|All Files
// (*.*)|*.*||" splits into six parts, gives "Text (*.txt *.log)" and "All Files (*)", then stops
// at the empty fifth part, returning "Text (*.txt *.log);;All Files (*)".
QString QtFileFilter(const std::u16string& filter) {
    const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i];
        // An empty name ends the list, as the trailing "||" does.
        if (name.isEmpty())
            break;
        if (const qsizetype paren = name.indexOf(QLatin1Char('(')); paren >= 0)
            name.truncate(paren);
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        }
        entries << name.trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

std::u16string QtUserPrompts::LoadString(int stringId) const {
    return ResourceSource::LoadStringU16(stringId);
}

namespace {

/// `text` without its mnemonic marks ("&&" stays a literal '&'): a button without a shortcut.
QString WithoutMnemonic(QString text) {
    // This character holds each doubled mark while the single marks are removed, then turns back
    // into "&&"; e.g. "&Yes && more" becomes "Yes && more".
    const QChar literal(0x1);
    text.replace(QStringLiteral("&&"), literal);
    text.remove(QLatin1Char('&'));
    text.replace(literal, QStringLiteral("&&"));
    return text;
}

} // namespace

MbResult QtUserPrompts::MessageBox(const std::u16string& text, MbButtons buttons,
                                   MbDefault defaultButton) {
    const bool yesNo = buttons == MbButtons::YesNo;
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), ToQString(text),
                    yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, &owner_);
    // With No as the default, Enter, Escape and closing the box all answer No.
    if (yesNo && defaultButton == MbDefault::No) {
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        // A message box presses a button whose mnemonic letter is typed, even without Alt.
        QAbstractButton* yes = box.button(QMessageBox::Yes);
        yes->setText(WithoutMnemonic(yes->text()));
    }
    // Pushed before exec and popped after it; a box opened inside this box's nested loop returns
    // first, so the vector keeps its order.
    openBoxes_.push_back(&box);
    const int answer = box.exec();
    openBoxes_.pop_back();
    if (!yesNo)
        return MbResult::Ok;
    // Any result other than Yes counts as No, including a box dismissed by CloseMessageBox.
    return answer == QMessageBox::Yes ? MbResult::Yes : MbResult::No;
}

size_t QtUserPrompts::OpenMessageBoxes() const {
    return openBoxes_.size();
}

void QtUserPrompts::CloseMessageBox(size_t level) {
    // A level at or beyond the count is ignored; level 0 is the outermost box.
    if (level < openBoxes_.size())
        openBoxes_[level]->close(); // as Escape: the box's Escape button answers
}

bool QtUserPrompts::EditText(const std::u16string& caption, std::u16string& text) {
    CEditTextDlg dialog;
    dialog.caption = ToQString(caption);
    dialog.text = ToQString(text);
    // On cancel `text` keeps its old value.
    if (dialog.DoModal() != TemplateDialog::ResultOk)
        return false;
    text = ToU16(dialog.text);
    return true;
}

bool QtUserPrompts::AddParameter(const TelemetryDescriptor& desc, const DeviceParamLayout& layout,
                                 const ChannelLayout* channels, std::vector<uint32_t>& codes,
                                 int& sendRate) {
    CAddParameterDlg dialog(&desc, &layout, channels);
    // `codes` and `sendRate` are written only when the user confirms.
    if (dialog.DoModal() != TemplateDialog::ResultOk)
        return false;
    codes = dialog.SelectedCodes();
    sendRate = dialog.SendRate();
    return true;
}

bool QtUserPrompts::ChangePassword(std::u16string& oldPassword, std::u16string& newPassword,
                                   std::u16string& newPasswordAgain) {
    CChangePasswordDlg dialog;
    if (dialog.DoModal() != TemplateDialog::ResultOk)
        return false;
    oldPassword = ToU16(dialog.oldPassword);
    newPassword = ToU16(dialog.newPassword);
    newPasswordAgain = ToU16(dialog.newPasswordAgain);
    return true;
}

std::optional<std::u16string> QtUserPrompts::OpenFile(const std::u16string& filter,
                                                      const std::u16string& initialFolder) {
    const QString path = QFileDialog::getOpenFileName(&owner_, QString(), ToQString(initialFolder),
                                                      QtFileFilter(filter));
    // An empty path is how the dialog reports a cancel.
    if (path.isEmpty())
        return std::nullopt;
    return ToU16(path);
}

int QtUserPrompts::PopupMenu(const std::vector<MenuItem>& items) {
    QMenu menu(&owner_);
    for (const MenuItem& item : items) {
        // Command 0 marks a separator and is also the result when nothing is chosen, so no real
        // item can use it.
        if (item.Command == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(ToQString(item.Text));
        action->setData(item.Command);
        action->setEnabled(item.Enabled);
    }
    // Right-aligned: the menu's top-right corner at the cursor.
    const QAction* chosen = menu.exec(QCursor::pos() - QPoint(menu.sizeHint().width(), 0));
    return chosen ? chosen->data().toInt() : 0;
}
