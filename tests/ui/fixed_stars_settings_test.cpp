// The fixed-star choice on the shipped catalogue: the filter, the select-all box under a filter,
// one star off and on, and the restore of the defaults.
#include "paged_table_support.h"

#include "core/chart/fixed_stars.h"
#include "core/settings/orbis_defaults.h"
#include "storage/events.h"
#include "ui/dialogs/restore_confirm_dialog.h"
#include "ui/settings/fixed_stars_settings_page.h"
#include "ui/settings/paged_table.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Counts the announcements made during its own lifetime. count is declared before sub, so it is
// ready before the handler can run and is destroyed after the subscription. The handler holds
// this, so an instance must stay where it was made.
struct SettingsChangeCount {
    int count = 0;
    ScopedSubscription sub = Events::on([this](const Event& e) {
        if (e.name == QLatin1String("settings.changed"))
            ++count;
    });
};

// A set ignores order and would hide a key chosen twice; where order matters, the tests compare
// FixedStars::current() itself.
QSet<QString> chosenKeys()
{
    QSet<QString> keys;
    for (const FixedStarEntry& e : FixedStars::current())
        keys.insert(e.key);
    return keys;
}

class FixedStarsPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        quietUi();
        useLanguage(QStringLiteral("en"));
        // The choice is shared by the whole process, so it is set here and put back in TearDown.
        FixedStars::setCurrent(FixedStars::builtIn());
        host = hostWindow(1000, 800);
        auto* layout = new QVBoxLayout(host.get());
        // The page asks this factory for its delay timer and owns the result. debounce merely
        // points at it, so it may be used only while the page keeps that timer.
        page = new FixedStarsSettingsPage({}, host.get(), [this] {
            auto t = std::make_unique<ManualOneShot>();
            debounce = t.get();
            return t;
        });
        layout->addWidget(page);
        host->show();
        // The stars may arrive after the page is shown, and the tests need filled rows.
        waitFor([&] { return page->model()->stars().size() > 0; });
        settle();
    }
    void TearDown() override
    {
        host.reset();
        FixedStars::setCurrent(FixedStars::builtIn());
    }
    // Setting the text alone leaves the filter waiting for its delay. Firing the timer by hand
    // applies it at once, so the rows can be read on the next line.
    void filter(const QString& text)
    {
        page->searchField()->setText(text);
        debounce->fire();
    }
    std::unique_ptr<QWidget> host;
    FixedStarsSettingsPage* page = nullptr;
    ManualOneShot* debounce = nullptr;
};

} // namespace

TEST_F(FixedStarsPage, TheFilterAndTheSelectAllBoxWorkOnTheShownStarsOnly)
{
    EXPECT_EQ(page->searchField()->placeholderText(), QStringLiteral("Searching among 1 117."));
    filter(QStringLiteral("tau"));
    bool aldebaran = false;
    for (int r = 0; r < page->model()->shownCount(); ++r)
        aldebaran |= page->model()->shown(r).nomenclature == QLatin1String("alTau");
    EXPECT_TRUE(aldebaran);
    filter(QStringLiteral("rohini"));
    ASSERT_EQ(page->model()->shownCount(), 1) << "an alias alone finds the star";
    EXPECT_EQ(page->model()->shown(0).name, QStringLiteral("Aldebaran"));

    filter(QStringLiteral("tau"));
    const int shown = page->model()->shownCount();
    // Made after the filter calls, so the two clicks below are what it counts.
    SettingsChangeCount changes;
    // Some of the shown stars are defaults: the box starts indeterminate, a click turns them off.
    ASSERT_EQ(page->allBox()->checkState(), Qt::PartiallyChecked);
    // Clicks 8 pixels from the left edge at mid height, where the box itself is drawn, as the
    // widget may be wider than its label.
    QTest::mouseClick(page->allBox(), Qt::LeftButton, {}, QPoint(8, page->allBox()->height() / 2));
    EXPECT_EQ(page->allBox()->checkState(), Qt::Unchecked);
    QTest::mouseClick(page->allBox(), Qt::LeftButton, {}, QPoint(8, page->allBox()->height() / 2));
    EXPECT_EQ(page->allBox()->checkState(), Qt::Checked);
    settle();
    EXPECT_EQ(changes.count, 2) << "one announcement per click";
    const QSet<QString> defaults(FixedStarsDefaults().begin(), FixedStarsDefaults().end());
    // The shown stars are now switched on, so the choice can have grown by that number at most,
    // and by less where some of them were defaults already.
    EXPECT_LE(chosenKeys().size(), defaults.size() + shown) << "hidden stars untouched";

    filter(QString());
    // With the filter gone the box speaks for the whole catalogue again, where some stars are
    // chosen and others are not.
    EXPECT_EQ(page->allBox()->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(page->model()->cursor());
}

TEST_F(FixedStarsPage, OffAndOnLeavesTheKeyAloneAndRestoreGivesTheDefaults)
{
    page->toggle(QStringLiteral("Aldebaran"), false);
    EXPECT_FALSE(FixedStars::contains(QStringLiteral("Aldebaran")));
    page->toggle(QStringLiteral("Aldebaran"), true);
    for (const FixedStarEntry& e : FixedStars::current())
        if (e.key == QLatin1String("Aldebaran")) {
            EXPECT_EQ(e.names, QStringList{QStringLiteral("Aldebaran")});
        }
    // This star is not a default, so its disappearance further down shows that the restore has
    // run.
    page->toggle(QStringLiteral(", deAnd"), true);

    // Space turns the star at the cursor over.
    page->table()->setFocus();
    QTest::keyClick(page->table(), Qt::Key_Down);
    // The first Down moves from no cursor to row 0.
    ASSERT_EQ(page->model()->cursor(), 0);
    const QString first = page->model()->shown(0).key();
    // The test compares with the state before the key, so it holds whether or not the first star
    // is a default.
    const bool was = FixedStars::contains(first);
    QTest::keyClick(page->table(), Qt::Key_Space);
    EXPECT_NE(FixedStars::contains(first), was);

    SettingsChangeCount changes;
    QTest::mouseClick(page->restoreButton(), Qt::LeftButton);
    RestoreConfirmDialog* question = nullptr;
    // The question is recognised by its content's type. The search is repeated until it turns up,
    // and dialogs already closing are passed over.
    ASSERT_TRUE(waitFor([&] {
        for (AppDialog* d : host->findChildren<AppDialog*>())
            if (!d->isClosing())
                if ((question = qobject_cast<RestoreConfirmDialog*>(d->content())))
                    return true;
        return false;
    }));
    QTest::mouseClick(question->button(QStringLiteral("Yes")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !FixedStars::contains(QStringLiteral(", deAnd")); }));
    settle();
    const QSet<QString> defaults(FixedStarsDefaults().begin(), FixedStarsDefaults().end());
    EXPECT_EQ(chosenKeys(), defaults);
    EXPECT_EQ(changes.count, 1);
}

TEST_F(FixedStarsPage, ADefaultKeyThatIsAnAliasTicksItsStarsRowAndGoesWhenSwitchedOff)
{
    // "Agena" is a default, filed in the catalogue under Hadar (beCen).
    ASSERT_TRUE(FixedStars::contains(QStringLiteral("Agena")));
    filter(QStringLiteral("beCen"));
    ASSERT_EQ(page->model()->shownCount(), 1);
    EXPECT_EQ(page->model()->shown(0).name, QStringLiteral("Hadar"));
    // The tick follows the star, not the key: "Agena" is chosen, while the row's own key is
    // "Hadar".
    EXPECT_EQ(page->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(page->allBox()->checkState(), Qt::Checked);

    // The star is already chosen under its alias, so switching its row on adds no second entry.
    page->toggle(QStringLiteral("Hadar"), true);
    EXPECT_FALSE(FixedStars::contains(QStringLiteral("Hadar"))) << "not computed twice";
    // Switching the row off by its own key has to remove the entry filed under the alias.
    page->toggle(QStringLiteral("Hadar"), false);
    EXPECT_FALSE(FixedStars::contains(QStringLiteral("Agena")));
    EXPECT_EQ(page->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // With the alias gone, the star is now chosen under the row's own key.
    page->toggle(QStringLiteral("Hadar"), true);
    EXPECT_TRUE(FixedStars::contains(QStringLiteral("Hadar")));
}

TEST_F(FixedStarsPage, SelectAllLeavesTheSelectionAsEveryShownStarSwitchedInTurn)
{
    const QList<FixedStarEntry> start = FixedStars::current();
    SettingsChangeCount changes;
    // Both directions begin from the same choice: the expected list is made by switching row after
    // row, then the start is put back and toggleAll() has to arrive at the same list.
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        for (int row = 0; row < page->model()->shownCount(); ++row)
            page->toggle(page->model()->shown(row).key(), on);
        const QList<FixedStarEntry> inTurn = FixedStars::current();
        FixedStars::setCurrent(start);
        // Lets the announcements of the single toggles come out before the counter is cleared, so
        // the 1 expected below belongs to toggleAll().
        settle();
        changes.count = 0;
        page->toggleAll(on);
        // Compares lists, so the order of the entries has to agree as well.
        EXPECT_EQ(FixedStars::current(), inTurn);
        settle();
        EXPECT_EQ(changes.count, 1);
        EXPECT_EQ(page->allBox()->checkState(), on ? Qt::Checked : Qt::Unchecked);
        FixedStars::setCurrent(start);
    }
    // The loop has put the starting choice back, in which "Agena" stands for Hadar.
    page->toggleAll(true);
    EXPECT_TRUE(FixedStars::contains(QStringLiteral("Agena")));
    EXPECT_FALSE(FixedStars::contains(QStringLiteral("Hadar"))) << "chosen under its alias, not twice";
}
