#pragma once

class QWidget;

/// Gives each group of radio buttons in `dialog` (the radios that share a parent widget) the
/// platform's keys:
/// - Tab: the group is one Tab stop, at its checked button when that one is enabled, else at its
///   first enabled button, so that Tab passes over a group only when none of its buttons can take
///   the focus. The stop follows every change of the check or of a button's enabled or hidden
///   state, by the user or by the program.
/// - Arrows: Up and Left move to the previous button, Down and Right to the next, wrapping at the
///   group's ends and passing over disabled and hidden buttons; the button moved to is clicked.
void GiveRadioGroupsTheirKeys(QWidget& dialog);
