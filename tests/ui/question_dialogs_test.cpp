// The question and progress dialogs: their texts in both languages, their buttons' values,
// and a click outside.
#include "ui_support.h"

#include "ui/dialogs/restore_confirm_dialog.h"
#include "ui/dialogs/sync_dialog.h"
#include "ui/window/chart_sync.h"
#include "ui/dialogs/unsaved_horoscope_dialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Fixture for the dialog tests. Hungarian is set before each test and set again after it, so the
// test that switches to English cannot pass its language on. The window member is the one over
// which the tests show their dialogs.
class QuestionDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        quietUi();
        useLanguage(QStringLiteral("hu"));
        window = hostWindow();
    }
    void TearDown() override { useLanguage(QStringLiteral("hu")); }

    // The labels come in the order of d->buttons(), the same order the tests use to pick a button
    // by index. Comparing the list therefore also proves that index 1 of the unsaved question
    // really is "Nem".
    QStringList buttons(AbstractDialog* d)
    {
        QStringList out;
        for (QPushButton* b : d->buttons())
            out << b->text();
        return out;
    }
    // Shows the dialog, lets act do the click on the shown AppDialog, then runs the event loop
    // until the close callback has come. The flag done is kept apart from the value because an
    // invalid QVariant is itself an answer.
    QVariant answer(AbstractDialog* d, const std::function<void(AppDialog*)>& act)
    {
        QVariant result = QStringLiteral("unset");
        bool done = false;
        AppDialog* shown = d->show(window.get(), [&](const QVariant& v) {
            result = v;
            done = true;
        });
        act(shown);
        waitFor([&] { return done; });
        return result;
    }

    std::unique_ptr<QWidget> window;
};

TEST_F(QuestionDialogs, UnsavedChartGivesNoneFalseOrTrue)
{
    struct Case {
        const char* name;
        int button; // -1: a click outside
        // QVariant() is invalid while false is valid, so a question that was withdrawn stays
        // distinct from one answered with No.
        QVariant expected;
    };
    const Case cases[] = {{"cancel", 0, QVariant()}, {"outside", -1, QVariant()}, {"no", 1, false}, {"yes", 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* d = new UnsavedHoroscopeDialog;
        EXPECT_EQ(buttons(d), (QStringList{"Mégse", "Nem", "Igen"}));
        EXPECT_EQ(d->buttons()[2]->property("variant").toString(), QStringLiteral("raised"));
        EXPECT_FALSE(d->titleLabel()->isVisibleTo(d));
        const QVariant v = answer(d, [&](AppDialog* shown) {
            // The corner point (3, 3) of the shown AppDialog lies beside the question itself, so
            // this is the click outside.
            if (c.button < 0)
                QTest::mouseClick(shown, Qt::LeftButton, {}, QPoint(3, 3));
            else
                QTest::mouseClick(d->buttons()[c.button], Qt::LeftButton);
        });
        // Validity is compared first: toBool() of an invalid QVariant is false, so a cancelled
        // question would otherwise read as No.
        EXPECT_EQ(v.isValid(), c.expected.isValid());
        if (c.expected.isValid()) {
            EXPECT_EQ(v.toBool(), c.expected.toBool());
        }
    }
}

TEST_F(QuestionDialogs, TextsInEnglish)
{
    useLanguage(QStringLiteral("en"));
    // The three dialogs here are built without a parent and never shown, so the test deletes each
    // of them itself.
    auto* unsaved = new UnsavedHoroscopeDialog;
    EXPECT_EQ(buttons(unsaved), (QStringList{"Cancel", "No", "Yes"}));
    EXPECT_NE(unsaved->findChild<QLabel*>(QStringLiteral("dialogText")), nullptr);
    EXPECT_EQ(unsaved->findChild<QLabel*>(QStringLiteral("dialogText"))->text(),
              QStringLiteral("The horoscope has not been saved. Do you want to save it now?"));
    delete unsaved;

    auto* restore = new RestoreConfirmDialog;
    EXPECT_EQ(restore->titleLabel()->text(), QStringLiteral("Confirm"));
    EXPECT_EQ(buttons(restore), (QStringList{"No", "Yes"}));
    delete restore;

    auto* sync = new SyncDialog;
    EXPECT_EQ(sync->findChild<QLabel*>(QStringLiteral("dialogText"))->text(), QStringLiteral("Syncing horoscopes..."));
    EXPECT_EQ(buttons(sync), QStringList{"Cancel"});
    delete sync;
}

// The callback takes a plain bool, so a click outside arrives as false, the same as No. The
// unsaved question keeps those two apart.
TEST_F(QuestionDialogs, RestoreIsTrueOnlyForYes)
{
    struct Case {
        const char* name;
        int button;
        bool expected;
    };
    for (const Case& c : {Case{"no", 0, false}, Case{"yes", 1, true}, Case{"outside", -1, false}}) {
        SCOPED_TRACE(c.name);
        // Empty until the callback has run; a bool preset to false could not tell a No from an
        // answer that has not come.
        std::optional<bool> result;
        AppDialog* d = RestoreConfirmDialog::show(window.get(), [&](bool yes) { result = yes; });
        auto* content = qobject_cast<RestoreConfirmDialog*>(d->content());
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(content->titleLabel()->text(), QStringLiteral("Megerősítés"));
        EXPECT_EQ(content->findChild<QLabel*>(QStringLiteral("dialogText"))->text(),
                  QStringLiteral("Valóban az eredeti alapállapotba kívánja visszaállítani az értékeket?"));
        if (c.button < 0)
            QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(3, 3));
        else
            QTest::mouseClick(content->buttons()[c.button], Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
        EXPECT_EQ(*result, c.expected);
    }
}

// The test decides when the run ends: the function given to ChartSync only keeps the done callback
// in pending. Cancel closes the dialog, the run goes on, and calling pending ends it.
TEST_F(QuestionDialogs, CancellingTheSyncDialogLeavesTheRunGoing)
{
    SyncDone pending;
    const ChartSync sync([&](SyncDone done) { pending = std::move(done); });
    auto* dialog = new SyncDialog;
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialogText"))->text(), QStringLiteral("Képletek letöltése..."));
    QProgressBar* bar = dialog->findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->maximum(), 0) << "runs without a known end";

    // Three states: outer empty means still running, outer set with inner empty means ended
    // without error, both set means ended with an error text.
    std::optional<std::optional<QString>> outcome;
    QPointer<QWidget> shownWith;
    // Has to be set before show(), which calls it; the assertion on pending right after show()
    // relies on the run having started by then.
    dialog->onShown = [&](QWidget* w) {
        shownWith = w;
        sync.run([&](const std::optional<QString>& error) { outcome = error; });
    };
    QVariant closed = QStringLiteral("unset");
    dialog->show(window.get(), [&](const QVariant& v) { closed = v; });
    ASSERT_TRUE(pending);
    QTest::mouseClick(dialog->buttons()[0], Qt::LeftButton);
    // closed starts as a valid string, so the wait ends only when the callback delivers the
    // invalid value of a cancel.
    ASSERT_TRUE(waitFor([&] { return !closed.isValid(); }));
    EXPECT_FALSE(outcome.has_value()) << "the run is still going";
    EXPECT_TRUE(sync.running());
    EXPECT_FALSE(sync.lastSync().has_value());
    pending(std::nullopt);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(outcome->has_value());
    EXPECT_FALSE(sync.running());
    EXPECT_TRUE(sync.lastSync().has_value()) << "a good run from the dialog is the last sync too";

    // Built without a function to run, it must report an error from within run() itself, as there
    // is no wait before the check.
    const ChartSync none;
    std::optional<std::optional<QString>> failed;
    none.run([&](const std::optional<QString>& error) { failed = error; });
    ASSERT_TRUE(failed.has_value());
    EXPECT_TRUE(failed->has_value());
}

} // namespace
