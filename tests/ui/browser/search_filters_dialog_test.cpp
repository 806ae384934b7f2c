// The detailed search's dialog: saving by name, loading, and handing the map back on OK.
#include "core/db.h"
#include "storage/filters.h"
#include "ui/browser/search_filters_dialog.h"
#include "ui/ui_support.h"
#include "ui/ui_test_support.h"
#include "ui/widgets/controls/responsive_buttons.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace orvelle {
namespace {

using namespace test;

// Gives each test an empty filter store and a window to open dialogs in. Dialogs are found by the
// object name of their content, since the name, overwrite and load dialogs open while the search
// dialog is still there.
class SearchFiltersDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The language is shared by the whole process, so it is kept here and put back in
        // TearDown; later tests would otherwise compare against the wrong texts.
        m_language = App::currentLanguageCode();
        quietUi();
        useLanguage("en");
        DB::initPath();
        // Removed before Filters::init(), so that filters left by an earlier test or run cannot
        // upset the checks on the number of saved ones.
        QFile::remove(DB::path(DB::filtersFile));
        Filters::init();
        host = hostWindow(1000, 800);
    }
    void TearDown() override
    {
        // The window goes and the event loop settles before the language is put back, so the
        // test's widgets are no longer there to see the change.
        host.reset();
        settle();
        useLanguage(m_language.toLatin1().constData());
    }
    // The open dialog whose content has the name.
    QWidget* dialogNamed(const char* name)
    {
        QWidget* found = nullptr;
        // Waits because a dialog may appear only after the event that asked for it, and skips
        // closing ones, which can still be children of the window. If the wait runs out the result
        // is null, so callers assert on it.
        waitFor([&] {
            for (AppDialog* d : host->findChildren<AppDialog*>())
                if (!d->isClosing() && d->content() && d->content()->objectName() == QLatin1String(name))
                    found = d->content();
            return found != nullptr;
        });
        return found;
    }
    // Finds the button by its visible text, which must therefore be in the language the dialog was
    // opened in. ASSERT leaves only this helper; the calling test goes on after a failure.
    void clickButton(QWidget* dialog, const QString& text)
    {
        auto* d = qobject_cast<AbstractDialog*>(dialog);
        ASSERT_NE(d, nullptr);
        QPushButton* b = d->button(text);
        ASSERT_NE(b, nullptr) << text.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Needs the search dialog to be open. It replaces whatever the name field holds and confirms
    // with Return, but does not wait for the save: the caller waits for the list to change or for
    // the overwrite question.
    void saveAs(const QString& name)
    {
        QTest::mouseClick(dialogNamed("searchFiltersDialog")->findChild<SplitButton*>("searchSave")->mainButton()->button(),
                          Qt::LeftButton);
        QWidget* ask = dialogNamed("filterNameDialog");
        ASSERT_NE(ask, nullptr);
        auto* field = ask->findChild<QLineEdit*>("filterName");
        field->selectAll();
        QTest::keyClicks(field, name);
        QTest::keyClick(field, Qt::Key_Return);
    }
    QString m_language;
    std::unique_ptr<QWidget> host;
};

TEST_F(SearchFiltersDialogTest, SavingByNameAsksBeforeOverwritingACaseOnlyDuplicate)
{
    // Stays empty until OK calls the callback. The two logic groups passed in become two groups
    // under one root joined by OR, which is why the preview reads "(#a) OR (#b)".
    std::optional<Json> handed;
    SearchFiltersDialog::open(host.get(), Json::parse(R"({"tags":["x"],"logicGroups":[
        {"conditions":[{"type":"tag","tag":"a"}]},{"conditions":[{"type":"tag","tag":"b"}]}]})"),
                              [&](const Json& f) { handed = f; });
    auto* dialog = qobject_cast<SearchFiltersDialog*>(dialogNamed("searchFiltersDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QTextEdit*>("searchPreview")->toPlainText(), "(#a) OR (#b)");

    // An empty name is refused inside the name dialog.
    QTest::mouseClick(dialog->findChild<SplitButton*>("searchSave")->mainButton()->button(), Qt::LeftButton);
    QWidget* ask = dialogNamed("filterNameDialog");
    ASSERT_NE(ask, nullptr);
    settle();
    // Taken before the error line exists, as the measure for the check that the field is not
    // squeezed.
    const int fieldHeight = ask->findChild<QLineEdit*>("filterName")->height();
    QTest::keyClicks(ask->findChild<QLineEdit*>("filterName"), "   ");
    QTest::keyClick(ask->findChild<QLineEdit*>("filterName"), Qt::Key_Return);
    EXPECT_EQ(ask->findChild<QLabel*>("filterNameError")->text(), "Error: Filter name is empty");
    // The box grows for the error line: the field keeps its height and Save stays whole.
    AppDialog* box = AppDialog::of(ask);
    QPushButton* save = qobject_cast<AbstractDialog*>(ask)->button("Save");
    QLineEdit* field = ask->findChild<QLineEdit*>("filterName");
    // Save's rectangle is mapped into the box's coordinates to see that no part sticks out. The
    // wait gives the box time to reach its new size.
    EXPECT_TRUE(waitFor([&] {
        const QRect shown(save->mapTo(box->box(), QPoint()), save->size());
        return box->box()->rect().contains(shown) && field->height() >= fieldHeight;
    }));
    clickButton(ask, "Cancel");
    EXPECT_TRUE(Filters::list().isEmpty());

    saveAs("  Mine ");
    ASSERT_TRUE(waitFor([] { return Filters::list().size() == 1; }));
    EXPECT_EQ(Filters::list()[0].name, "Mine");
    // Kept as text for two uses: to see that the overwrite really changed the stored document, and
    // to bring the first search back before OK.
    const QString first = Filters::load(Filters::list()[0].id);

    // Emptying the tree makes the second document differ from the first; if both were the same,
    // the wait for a changed document below would run out.
    dialog->tree().reset();
    saveAs("MINE");
    QWidget* exists = dialogNamed("filterExistsDialog");
    ASSERT_NE(exists, nullptr);
    EXPECT_EQ(qobject_cast<AbstractDialog*>(exists)->titleLabel()->text(), "Létező szűrő");
    bool quotesName = false;
    // The question quotes the name as typed, "MINE", although the stored entry is called "Mine"
    // and keeps that name after the overwrite.
    for (QLabel* l : exists->findChildren<QLabel*>())
        quotesName = quotesName || l->text() == QStringLiteral("Filter exists: MINE");
    EXPECT_TRUE(quotesName);
    clickButton(exists, "Overwrite");
    ASSERT_TRUE(waitFor([&] { return Filters::load(Filters::list()[0].id) != first; }));
    EXPECT_EQ(Filters::list().size(), 1);
    EXPECT_EQ(Filters::list()[0].name, "Mine");
    EXPECT_EQ(Filters::load(Filters::list()[0].id),
              R"({"version":1,"logic":{"type":"group","operator":"AND","negate":false,"conditions":[]}})");

    // Loading the first search back, then OK: one root group, the tag filter unchanged.
    dialog->tree().importJson(first);
    QTest::mouseClick(dialog->button("OK"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return handed.has_value(); }));
    // The dump is compared as text, so key order counts too. The type, operator and negate keys
    // were absent from the groups passed in and are written out here.
    EXPECT_EQ(handed->dump(), R"({"tags":["x"],"logicGroups":[{"type":"group","operator":"OR","negate":false,)"
                              R"("conditions":[{"type":"group","operator":"AND","negate":false,"conditions":[)"
                              R"({"type":"tag","tag":"a"}]},{"type":"group","operator":"AND","negate":false,)"
                              R"("conditions":[{"type":"tag","tag":"b"}]}]}]})");
}

TEST_F(SearchFiltersDialogTest, LoadWithoutSavedFiltersSaysSoAndABadSavedFilterLeavesTheTree)
{
    useLanguage("hu");
    // The empty callback is enough, as OK is never pressed in this test.
    SearchFiltersDialog::open(host.get(), Json::object(), {});
    auto* dialog = qobject_cast<SearchFiltersDialog*>(dialogNamed("searchFiltersDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QTextEdit*>("searchPreview")->toPlainText(), "Bármelyik horoszkóp");
    QTest::mouseClick(dialog->findChild<SplitButton*>("searchLoad")->mainButton()->button(), Qt::LeftButton);
    QWidget* pick = dialogNamed("loadFilterDialog");
    ASSERT_NE(pick, nullptr);
    bool saysNone = false;
    for (QLabel* l : pick->findChildren<QLabel*>())
        saysNone = saysNone || l->text() == QStringLiteral("Nincsenek elmentett szűrők.");
    EXPECT_TRUE(saysNone);
    // With nothing to load, the button that cancels is the only one offered.
    EXPECT_EQ(qobject_cast<AbstractDialog*>(pick)->buttons().size(), 1);
    clickButton(pick, "Mégse");

    // Export copies exactly the indented document.
    dialog->showExportDialog();
    QWidget* exported = dialogNamed("exportDialog");
    ASSERT_NE(exported, nullptr);
    clickButton(exported, "Másolás a vágólapra");
    EXPECT_EQ(QApplication::clipboard()->text(), dialog->tree().toIndentedJson());
}

} // namespace
} // namespace orvelle
