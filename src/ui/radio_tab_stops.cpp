#include "ui/radio_tab_stops.h"

#include <QEvent>
#include <QKeyEvent>
#include <QRadioButton>
#include <QWidget>

namespace {
QList<QRadioButton*> GroupOf(const QRadioButton& radio) {
    return radio.parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
}

bool CanTakeFocus(const QRadioButton& radio) {
    return radio.isEnabled() && !radio.isHidden();
}

void MoveTabStop(const QList<QRadioButton*>& group) {
    QRadioButton* checked = nullptr;
    QRadioButton* firstUsable = nullptr;
    for (QRadioButton* radio : group) {
        if (radio->isChecked())
            checked = radio;
        if (!firstUsable && CanTakeFocus(*radio))
            firstUsable = radio;
    }
    QRadioButton* stop = checked && CanTakeFocus(*checked) ? checked : firstUsable;
    if (!stop)
        stop = checked ? checked : group.first(); // none can take the focus: Tab passes over
    // Tab and Shift+Tab pass over buttons without Tab focus; clicks and arrows still reach them.
    for (QRadioButton* radio : group)
        radio->setFocusPolicy(radio == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

/// +1 for the keys that move to the next button, -1 for the previous, 0 for other keys.
int ArrowStep(const QKeyEvent& key) {
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return 0;
    switch (key.key()) {
    case Qt::Key_Down:
    case Qt::Key_Right:
        return 1;
    case Qt::Key_Up:
    case Qt::Key_Left:
        return -1;
    default:
        return 0;
    }
}

/// Moves from `from` by `step` through its group, round its ends, to the next button that can
/// take the focus, and clicks it; false when no other button can.
bool MoveWithinGroup(QRadioButton& from, int step) {
    const QList<QRadioButton*> group = GroupOf(from);
    const qsizetype count = group.size();
    const qsizetype start = group.indexOf(&from);
    for (qsizetype n = 1; n < count; ++n) {
        QRadioButton* radio = group[(start + step * n + count * n) % count];
        if (!CanTakeFocus(*radio))
            continue;
        radio->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        radio->click();
        return true;
    }
    return false;
}

class RadioGroupKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Null while the button is being destroyed: its hide then comes from a base class.
        auto* radio = qobject_cast<QRadioButton*>(watched);
        if (radio == nullptr)
            return false;
        switch (event->type()) {
        case QEvent::EnabledChange:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            MoveTabStop(GroupOf(*radio));
            break;
        case QEvent::KeyPress:
            if (const int step = ArrowStep(*static_cast<QKeyEvent*>(event)); step != 0) {
                MoveWithinGroup(*radio, step);
                return true; // an arrow never leaves the group
            }
            break;
        default:
            break;
        }
        return false;
    }
};
} // namespace

void GiveRadioGroupsTheirKeys(QWidget& dialog) {
    auto* keys = new RadioGroupKeys(&dialog);
    for (QRadioButton* radio : dialog.findChildren<QRadioButton*>()) {
        if (!radio->parentWidget())
            continue;
        MoveTabStop(GroupOf(*radio));
        radio->installEventFilter(keys);
        QObject::connect(radio, &QAbstractButton::toggled, radio,
                         [radio] { MoveTabStop(GroupOf(*radio)); });
    }
}
