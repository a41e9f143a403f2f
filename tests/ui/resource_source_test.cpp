/*
 * Tests of ResourceSource, the static choice of where dialog templates, strings and the main icon
 * come from. UseSourceCase fixes the choice. Each test then reads Origin, Language, strings,
 * templates and icons and checks that they agree with it, for the bundle and for both of the
 * program's own copies. Choosing again must release a registered bundle so that it can be
 * registered anew.
 */
#include <QDialog>

#include <gtest/gtest.h>

#include "platform/control_ids.h"
#include "platform/string_ids.h"
#include "resource_cases.h"
#include "ui/resource_source.h"

namespace {
// One row per source case: what Origin and Language must report, plus sample strings, the caption
// and the icon the case must supply.
struct SourceExpectation {
    SourceCase Case;
    ResourceOrigin Origin;
    UiLanguage Language; // of the description texts
    const char* Column0; // string 104
    const char* Title;   // template 102's caption
    // Only the program's own copies carry the main icon; the bundle has none.
    bool HasIcon;
};

// The bundle wins over the user's language; without it the language picks the program's copy,
// and the description texts follow whichever copy that is.
const SourceExpectation Expectations[] = {
    {SourceCase::Tovrin, ResourceOrigin::Tovrin, UiLanguage::English, "Parameter",
     "Tarnel configuration (version X.X)", false},
    {SourceCase::OwnRussian, ResourceOrigin::OwnRussian, UiLanguage::Russian, "Параметр",
     "Программа настройки адаптера Tarnel/Brisca (версия X.X)", true},
    {SourceCase::OwnEnglish, ResourceOrigin::OwnEnglish, UiLanguage::English, "Parameter",
     "Tarnel configuration (version X.X)", true},
};
} // namespace

TEST(ResourceSource, ChoiceAtStartDecidesTemplatesStringsIconAndDescriptionLanguage) {
    for (const SourceExpectation& e : Expectations) {
        // The trace names the case in any failure, since every case runs inside one test.
        SCOPED_TRACE(SourceCaseName(e.Case));
        UseSourceCase(e.Case);
        EXPECT_EQ(ResourceSource::Origin(), e.Origin);
        EXPECT_EQ(ResourceSource::Language(), e.Language);
        EXPECT_EQ(ResourceSource::LoadString(ids::ColumnParameter), QString::fromUtf8(e.Column0));
        // BuildDialog fills an existing QDialog from the template and reports success.
        QDialog dialog;
        ASSERT_TRUE(ResourceSource::BuildDialog(dlg::MainDialog, dialog));
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(e.Title));
        // LoadIcon gives a null icon when the source has none.
        EXPECT_EQ(!ResourceSource::LoadIcon(MainIconId).isNull(), e.HasIcon);
    }
}

TEST(ResourceSource, EveryStringOfTheTableExistsInEverySource) {
    for (SourceCase source : AllSourceCases) {
        SCOPED_TRACE(SourceCaseName(source));
        UseSourceCase(source);
        // Walks every id from the first to the last of the table; 150 is the only gap.
        for (int id = ids::SocketsInitFailed; id <= ids::AbortWriteQuestion; ++id) {
            if (id == 150)
                continue; // no text has this id
            EXPECT_FALSE(ResourceSource::LoadString(id).isEmpty()) << id;
        }
    }
}

TEST(ResourceSource, ProbeAndAbortMessagesAreInTheInterfaceLanguage) {
    for (SourceCase source : AllSourceCases) {
        SCOPED_TRACE(SourceCaseName(source));
        UseSourceCase(source);
        // The two messages must come in the language that matches each case.
        const bool russian = IsRussian(source);
        EXPECT_EQ(ResourceSource::LoadString(ids::DeviceNotResponding),
                  QString::fromUtf8(russian ? "Ошибка: устройство не отвечает"
                                            : "Error: device not responding"));
        EXPECT_EQ(ResourceSource::LoadString(ids::AbortWriteQuestion),
                  QString::fromUtf8(russian ? "Предыдущая запись не завершена. Прервать ее?"
                                            : "Previous write not completed. Abort it?"));
    }
}

TEST(ResourceSource, WhatTheSourceLacksGivesNothing) {
    UseSourceCase(SourceCase::OwnEnglish);
    QDialog dialog;
    // An unknown template id fails and leaves the dialog with no children, so nothing half-built
    // remains.
    EXPECT_FALSE(ResourceSource::BuildDialog(4711, dialog));
    EXPECT_TRUE(dialog.children().isEmpty());
    EXPECT_TRUE(ResourceSource::LoadString(150).isEmpty());
    EXPECT_TRUE(ResourceSource::LoadIcon(4711).isNull());
    // With no template built, looking up a control finds nothing.
    EXPECT_EQ(ResourceSource::FindControl(dialog, ctl::DeviceAddressCombo), nullptr);
}

TEST(ResourceSource, BundleIsReleasedWhenTheChoiceIsMadeAgain) {
    UseSourceCase(SourceCase::Tovrin);
    // The third call succeeds and reports the bundle only if switching to OwnRussian released the
    // first registration.
    UseSourceCase(SourceCase::OwnRussian);
    UseSourceCase(SourceCase::Tovrin); // registering the same file twice would fail
    EXPECT_EQ(ResourceSource::Origin(), ResourceOrigin::Tovrin);
    EXPECT_EQ(ResourceSource::Language(), UiLanguage::English);
}
