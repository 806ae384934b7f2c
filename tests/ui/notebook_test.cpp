// The notebook frame on a real chart: today's empty day, entries by time of day, tapping an
// entry moves the transit chart, and the entry form's typed date.
#include "ui_support.h"
#include "wheel_reset.h"

#include "support/chart_database.h"

#include "calc/calc.h"
#include "core/time/date_time_extension.h"
#include "storage/horoscope_manager.h"
#include "ui/editing/notebook_page.h"
#include "ui/frames/frame_support.h"
#include "ui/widgets/controls/text_form_field_select_all.h"
#include "wheel/astrogram_controller.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace orvelle;
using namespace orvelle::test;

namespace {

class Notebook : public ::testing::Test {
protected:
    void SetUp() override
    {
        quietUi();
        useLanguage(QStringLiteral("hu"));
        ensureKeyStorage();
        freshChartDatabase();
        HoroscopeManager::reset();
        resetWheel();
        RadixHoroscope::Options o;
        o.name = QStringLiteral("Anna");
        o.location = GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("HU"),
                                 QStringLiteral("Europe/Budapest"));
        chart = std::make_shared<RadixHoroscope>(ChartDateTime(1984, 3, 14, 9, 30, 0), o);
        HoroscopeManager::open(chart);
        settle();
    }
    void TearDown() override
    {
        host.reset();
        settle();
        HoroscopeManager::reset();
    }
    NotebookPage* page()
    {
        host = hostWindow(700, 700);
        auto* p = new NotebookPage(host.get());
        p->setGeometry(0, 0, 600, 700);
        p->setVisible(true);
        settle();
        return p;
    }
    RadixHoroscopePtr chart;
    std::unique_ptr<QWidget> host;
};

} // namespace

TEST_F(Notebook, ANewNotebookShowsTodayEmptyAndTheTransitOfNow)
{
    auto* p = page();
    const ChartDateTime now = FrameSupport::nowAt(chart);
    EXPECT_EQ(p->dayLabel()->text(), DateTimeExtension::YYMMDD(now));
    auto* empty = p->list()->findChild<QLabel*>(QStringLiteral("notebookEmpty"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->text(), QStringLiteral("Erre a napra nincsenek bejegyzések."));
    EXPECT_TRUE(p->list()->findChild<QPushButton*>(QStringLiteral("notebookNewEntry")));
    ASSERT_TRUE(p->result());
    ASSERT_TRUE(AstrogramController::instance().outerResult());
    EXPECT_DOUBLE_EQ(AstrogramController::instance().outerResult()->julianDay, p->result()->julianDay);

    p->show();
    AstrogramController& wheel = AstrogramController::instance();
    ASSERT_TRUE(waitFor([&] { return wheel.type() == AstrogramType::synastry; }));
    EXPECT_EQ(wheel.title(), QStringLiteral("TRANZIT"));
    EXPECT_EQ(wheel.synastryPaintMode(), SynastryPaintMode::outerInner);
}

TEST_F(Notebook, EntriesListByTimeOfDayAndTappingOneMovesTheTransit)
{
    auto* p = page();
    p->addEntry({ChartDateTime(2024, 5, 10, 18, 30, 0), QStringLiteral("este")});
    p->addEntry({ChartDateTime(2024, 5, 10, 7, 5, 0), QStringLiteral("reggel")});
    p->addEntry({ChartDateTime(2024, 5, 11, 12, 0, 0), QStringLiteral("másnap")});
    p->showDayDetails(ChartDateTime(2024, 5, 10, 12, 0, 0));
    settle();
    ASSERT_EQ(p->dayEntries().size(), 2);
    EXPECT_EQ(p->dayEntries()[0].text, QStringLiteral("reggel"));
    const QList<QWidget*> rows = p->list()->findChildren<QWidget*>(QStringLiteral("notebookEntryRow"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->findChild<QLabel*>(QStringLiteral("entryTime"))->text(), QStringLiteral("07:05"));

    // The moment is read as civil time at the chart's place.
    QTest::mouseClick(rows[1], Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(waitFor([&] { return p->selected() == ChartDateTime(2024, 5, 10, 18, 30, 0); }));
    const double jd = DateTimeExtension::toJulianDay(ChartDateTime(2024, 5, 10, 16, 30, 0));
    EXPECT_NEAR(p->result()->julianDay, jd, 1e-6);
    EXPECT_EQ(p->dayLabel()->text(), DateTimeExtension::YYMMDD(ChartDateTime(2024, 5, 10)));
}

TEST_F(Notebook, TheEntryFormParsesATypedDateAndKeepsTheLastGoodOne)
{
    EXPECT_EQ(NotebookEntryPage::dateText(ChartDateTime(2024, 3, 5, 14, 7, 9, 12)), QStringLiteral("2024-03-05 14:07:09.012"));
    host = hostWindow(400, 400);
    std::optional<NotebookEntry> reported;
    NotebookEntryPage form(ChartDateTime(2024, 3, 5, 14, 7, 9), [&](const NotebookEntry& e) { reported = e; }, host.get());
    form.show();
    QLineEdit* date = form.dateField();
    date->selectAll();
    QTest::keyClicks(date, "2023-12-24 18:00");
    ASSERT_TRUE(reported);
    EXPECT_EQ(reported->date, ChartDateTime(2023, 12, 24, 18, 0, 0));
    // Text that does not parse keeps the date it had.
    QTest::keyClicks(date, "x");
    EXPECT_EQ(reported->date, ChartDateTime(2023, 12, 24, 18, 0, 0));
    QTest::keyClicks(form.detailsField(), "Hello");
    EXPECT_EQ(reported->text, QStringLiteral("Hello"));
    QTest::keyClick(form.detailsField(), Qt::Key_Tab);
    EXPECT_EQ(reported->text, QStringLiteral("Hello")) << "Tab moves on and types nothing";
    EXPECT_EQ(reported->date, ChartDateTime(2023, 12, 24, 18, 0, 0));
    for (const char* bad : {"2023-02-30", "2023-13-01", "yesterday", "2023-01-01 25:00"})
        EXPECT_FALSE(NotebookEntryPage::parseDate(QString::fromLatin1(bad))) << bad;
}

TEST_F(Notebook, TheEntryDialogGivesAnEntryOnlyAfterAnEdit)
{
    host = hostWindow(700, 700);
    struct Case {
        bool edit;
        bool expectEntry;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        std::optional<std::optional<NotebookEntry>> closed;
        NotebookEntryDialog::ask(host.get(), ChartDateTime(2024, 5, 10, 9, 0, 0),
                                 [&](const std::optional<NotebookEntry>& e) { closed = e; });
        settle();
        NotebookEntryDialog* dialog = nullptr;
        for (auto* d : host->window()->findChildren<NotebookEntryDialog*>())
            if (d->isVisible())
                dialog = d;
        ASSERT_TRUE(dialog);
        if (c.edit)
            QTest::keyClicks(dialog->form()->detailsField(), "Jegyzet");
        QTest::mouseClick(dialog->button(QStringLiteral("OK")), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return closed.has_value(); }));
        EXPECT_EQ(closed->has_value(), c.expectEntry);
        if (c.expectEntry) {
            EXPECT_EQ((*closed)->text, QStringLiteral("Jegyzet"));
            EXPECT_EQ((*closed)->date, ChartDateTime(2024, 5, 10, 9, 0, 0));
        }
        settle();
    }
}
