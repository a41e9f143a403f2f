#pragma once
// Checks that the in-memory controls and the widgets' adapter share (header only: gtest is
// linked by the test programs, not by the support library).
#include <gtest/gtest.h>

#include "platform/dialog_controls.h"

/// The combo box `id`, empty, behaves as the dialogs' drop-down lists do: its text is its
/// selected entry's, "" with none selected, and text set on it changes nothing.
inline void ExpectDropDownListText(IDialogControls& controls, int id) {
    controls.SetWindowText(id, u"typed");
    EXPECT_EQ(controls.GetWindowText(id), u"") << id;
    controls.ComboAddString(id, u"10.0.0.7");
    EXPECT_EQ(controls.GetWindowText(id), u"") << id;
    controls.ComboSetCurSel(id, 0);
    controls.SetWindowText(id, u"typed");
    EXPECT_EQ(controls.GetWindowText(id), u"10.0.0.7") << id;
    controls.ComboResetContent(id);
    EXPECT_EQ(controls.GetWindowText(id), u"") << id;
}
