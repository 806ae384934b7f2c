// The notebook frame on a real chart: today's empty day, entries by time of day, tapping an
// entry moves the transit chart, and the entry form's typed date, taken as typed or refused.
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
#include <QScrollArea>
#include <QScrollBar>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Fixture for the notebook page on its own, without the main window. Anna's chart is opened in
// HoroscopeManager, page() puts a NotebookPage into a plain host window, and the tests read the
// page, its dialogs and the shared AstrogramController.
class Notebook : public ::testing::Test {
protected:
    // HoroscopeManager and the wheel are shared by the whole process, so both are cleared of what
    // an earlier test left. The key storage and the fresh database come before the chart is
    // opened.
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
    // The host goes first and takes the page with it, so the page is destroyed while its chart is
    // still open.
    void TearDown() override
    {
        host.reset();
        settle();
        HoroscopeManager::reset();
    }
    // The host owns the page as its parent. A second call replaces the host and so deletes the
    // earlier page; pointers from the previous call must not be used after it.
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
    // Destroying this deletes the page and whatever else is parented to it.
    std::unique_ptr<QWidget> host;
};

} // namespace

TEST_F(Notebook, ANewNotebookShowsTodayEmptyAndTheTransitOfNow)
{
    auto* p = page();
    // Today is the day at the chart's place, not the day of the machine running the test.
    const ChartDateTime now = FrameSupport::nowAt(chart);
    EXPECT_EQ(p->dayLabel()->text(), DateTimeExtension::YYMMDD(now));
    auto* empty = p->list()->findChild<QLabel*>(QStringLiteral("notebookEmpty"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->text(), QStringLiteral("Erre a napra nincsenek bejegyzések."));
    EXPECT_TRUE(p->list()->findChild<QPushButton*>(QStringLiteral("notebookNewEntry")));
    ASSERT_TRUE(p->result());
    ASSERT_TRUE(AstrogramController::instance().outerResult());
    // The wheel's outer ring and the page must stand at the same moment, so their Julian days are
    // compared.
    EXPECT_DOUBLE_EQ(AstrogramController::instance().outerResult()->julianDay, p->result()->julianDay);

    p->show();
    AstrogramController& wheel = AstrogramController::instance();
    // The wheel's type is waited for, as it may change later than the page's own result.
    ASSERT_TRUE(waitFor([&] { return wheel.type() == AstrogramType::synastry; }));
    EXPECT_EQ(wheel.title(), QStringLiteral("TRANZIT"));
    EXPECT_EQ(wheel.synastryPaintMode(), SynastryPaintMode::outerInner);
}

TEST_F(Notebook, TheEmptyDayTextWrapsWithinANarrowFrameInBothLanguages)
{
    // 262: the frame of a 700 px window.
    for (const QString language : {QStringLiteral("hu"), QStringLiteral("en")})
        for (const int width : {262, 200}) {
            SCOPED_TRACE(language.toStdString() + " " + std::to_string(width));
            // Set before page(), so each pass builds a new page in its language and drops the page
            // of the pass before.
            useLanguage(language);
            NotebookPage* p = page();
            p->setGeometry(0, 0, width, 700);
            settle();
            auto* scroll = p->findChild<QScrollArea*>();
            ASSERT_TRUE(scroll);
            EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << "nothing runs past the frame";
            auto* empty = p->list()->findChild<QLabel*>(QStringLiteral("notebookEmpty"));
            ASSERT_TRUE(empty);
            // Maps the label's right edge into the viewport's coordinates; an x beyond the
            // viewport's width would mean text outside the visible part.
            EXPECT_LE(empty->mapTo(scroll->viewport(), QPoint(empty->width(), 0)).x(), scroll->viewport()->width());
            EXPECT_GE(empty->height(), empty->heightForWidth(empty->width())) << "every line in sight";
        }
    // The language holds beyond this test, so it is put back to the one SetUp chose.
    useLanguage(QStringLiteral("hu"));
}

TEST_F(Notebook, EntriesListByTimeOfDayAndTappingOneMovesTheTransit)
{
    auto* p = page();
    // The evening entry is added before the morning one, so a list in order of adding would fail.
    // The third belongs to the next day and must stay out: three are added and two are listed.
    p->addEntry({ChartDateTime(2024, 5, 10, 18, 30, 0), QStringLiteral("este")});
    p->addEntry({ChartDateTime(2024, 5, 10, 7, 5, 0), QStringLiteral("reggel")});
    p->addEntry({ChartDateTime(2024, 5, 11, 12, 0, 0), QStringLiteral("másnap")});
    p->showDayDetails(ChartDateTime(2024, 5, 10, 12, 0, 0));
    settle();
    ASSERT_EQ(p->dayEntries().size(), 2);
    EXPECT_EQ(p->dayEntries()[0].text, QStringLiteral("reggel"));
    const QList<QWidget*> rows = p->list()->findChildren<QWidget*>(QStringLiteral("notebookEntryRow"));
    ASSERT_EQ(rows.size(), 2);
    // The hour is padded to two digits: 7:05 is shown as 07:05.
    EXPECT_EQ(rows[0]->findChild<QLabel*>(QStringLiteral("entryTime"))->text(), QStringLiteral("07:05"));

    // The moment is read as civil time at the chart's place.
    QTest::mouseClick(rows[1], Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(waitFor([&] { return p->selected() == ChartDateTime(2024, 5, 10, 18, 30, 0); }));
    // Budapest is on summer time in May, two hours ahead of UTC, so 18:30 there is 16:30 here.
    const double jd = DateTimeExtension::toJulianDay(ChartDateTime(2024, 5, 10, 16, 30, 0));
    // A millionth of a day is under a tenth of a second, while a time zone mistake of one hour
    // would be off by about 0.04.
    EXPECT_NEAR(p->result()->julianDay, jd, 1e-6);
    EXPECT_EQ(p->dayLabel()->text(), DateTimeExtension::YYMMDD(ChartDateTime(2024, 5, 10)));
}

TEST_F(Notebook, TheEntryFormTakesATypedDateAsTypedOrSaysWhyNot)
{
    // The parts are padded and the milliseconds take three digits, so 12 ms becomes .012 and not
    // .12.
    EXPECT_EQ(NotebookEntryPage::dateText(ChartDateTime(2024, 3, 5, 14, 7, 9, 12)), QStringLiteral("2024-03-05 14:07:09.012"));
    // An accepted text has a moment and an empty reason; a refused one has no moment and a reason.
    struct Case {
        const char* text;
        std::optional<ChartDateTime> taken;
        const char* reason;
    };
    // The time may be left out, as in the refused 2021-04-31, whose reason speaks of the day
    // alone. The day's limit follows the month and year: 28 for February 2026, 30 for April, while
    // 29 February 2024 is accepted. With month 13 there is no month to go by and the limit named
    // is 31. Several faults are given together, one to a line, from the largest unit to the
    // smallest.
    const Case cases[] = {
        {"2023-12-24 18:00", ChartDateTime(2023, 12, 24, 18, 0, 0), ""},
        {"2024-02-29 23:59:59.250", ChartDateTime(2024, 2, 29, 23, 59, 59, 250), ""},
        {"2026-02-30 10:00:00.000", std::nullopt, "Nap: 1 és 28 között lehet"},
        {"2021-04-31", std::nullopt, "Nap: 1 és 30 között lehet"},
        {"2023-13-01", std::nullopt, "Hónap: 1 és 12 között lehet"},
        {"2026-12-17 25:61:00.000", std::nullopt, "Óra: 0 és 23 között lehet\nPerc: 0 és 59 között lehet"},
        {"2023-13-32 10:00:75", std::nullopt,
         "Hónap: 1 és 12 között lehet\nNap: 1 és 31 között lehet\nMásodperc: 0 és 59 között lehet"},
        {"2026-12-17 10:61", std::nullopt, "Perc: 0 és 59 között lehet"},
        {"0000-01-01", std::nullopt, "Nincs 0. év: i.e. 1 után i.sz. 1 következik."},
        {"yesterday", std::nullopt, "Nem olvasható dátum; így írja: 2026-02-28 10:00:00"},
    };
    for (const Case& c : cases) {
        QString reason;
        EXPECT_EQ(NotebookEntryPage::parseDate(QString::fromLatin1(c.text), &reason), c.taken) << c.text;
        // Checked for accepted texts as well: for those the reason must stay empty.
        EXPECT_EQ(reason, QString::fromUtf8(c.reason)) << c.text;
    }

    host = hostWindow(400, 400);
    // Holds the last entry the form's callback reported, so the checks below see the state after
    // the latest key.
    std::optional<NotebookEntry> reported;
    // The form lives on the stack although it has a parent. It is destroyed at the end of the
    // test, before the host, and thereby leaves the host's children, so it is not deleted twice.
    NotebookEntryPage form(ChartDateTime(2024, 3, 5, 14, 7, 9), [&](const NotebookEntry& e) { reported = e; }, host.get());
    form.show();
    QLineEdit* date = form.dateField();
    // With everything selected, the first key replaces the offered date; otherwise the typed text
    // would be inserted into it.
    date->selectAll();
    QTest::keyClicks(date, "2023-12-24 18:00");
    ASSERT_TRUE(reported);
    EXPECT_EQ(reported->date, ChartDateTime(2023, 12, 24, 18, 0, 0));
    QTest::keyClicks(form.detailsField(), "Hello");
    EXPECT_EQ(reported->text, QStringLiteral("Hello"));
    // A QPlainTextEdit takes Tab as text by default, so the form has to turn that off for the
    // description to stay as it is.
    QTest::keyClick(form.detailsField(), Qt::Key_Tab);
    EXPECT_EQ(reported->text, QStringLiteral("Hello")) << "Tab moves on and types nothing";
    EXPECT_EQ(reported->date, ChartDateTime(2023, 12, 24, 18, 0, 0));
}

TEST_F(Notebook, ANewEntryWhoseDateIsNoRealMomentIsRefusedWithTheReason)
{
    auto* p = page();
    const ChartDateTime offered(2026, 12, 17, 9, 0, 0);
    p->newEntry(offered);
    settle();
    NotebookEntryDialog* dialog = nullptr;
    // Searched from the window, and only a visible dialog counts, as one that has been closed may
    // still exist for a while.
    for (auto* d : host->window()->findChildren<NotebookEntryDialog*>())
        if (d->isVisible())
            dialog = d;
    ASSERT_TRUE(dialog);
    NotebookEntryPage* form = dialog->form();
    QTest::keyClicks(form->detailsField(), "Jegyzet");
    // True in the first pass only. std::exchange hands back the old value and stores false, so the
    // reason is expected hidden after the first typing and shown after the second, OK having been
    // pressed in between.
    bool first = true;
    for (const auto& [text, reason] : {std::pair("2026-02-30 10:00:00.000", "Nap: 1 és 28 között lehet"),
                                       std::pair("2026-12-17 25:61:00.000",
                                                 "Óra: 0 és 23 között lehet\nPerc: 0 és 59 között lehet")}) {
        SCOPED_TRACE(text);
        form->dateField()->setFocus();
        form->dateField()->selectAll();
        QTest::keyClicks(form->dateField(), text);
        // Nothing is said while it is first typed; once OK has met it, it is said as it is typed.
        EXPECT_EQ(form->dateError()->isHidden(), std::exchange(first, false));
        QTest::mouseClick(dialog->button(QStringLiteral("OK")), Qt::LeftButton);
        settle();
        EXPECT_TRUE(dialog->isVisible()) << "OK holds";
        EXPECT_FALSE(form->dateError()->isHidden());
        EXPECT_EQ(form->dateError()->text(), QString::fromUtf8(reason));
        QLabel* said = form->dateError();
        EXPECT_GE(said->height(), said->heightForWidth(said->width())) << "every line of the reason in sight";
        // visibleRegion() leaves out what a parent clips, so it equals the label's full rectangle
        // only if nothing is cut off.
        EXPECT_EQ(said->visibleRegion().boundingRect(), said->rect()) << "nothing of it under the box's edge";
        EXPECT_TRUE(form->dateField()->property("problem").toBool());
        // A refused date must not file an entry, not even under the moment offered.
        EXPECT_TRUE(p->dayEntries().isEmpty());
    }

    // Mended, the reason goes as it is typed and the entry is filed under the moment typed.
    form->dateField()->selectAll();
    QTest::keyClicks(form->dateField(), "2026-12-17 23:15:00.000");
    // Checked before OK is pressed: the typing alone clears the reason.
    EXPECT_TRUE(form->dateError()->isHidden());
    QTest::mouseClick(dialog->button(QStringLiteral("OK")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !p->dayEntries().isEmpty(); }));
    // The page moves from the 9:00 it offered to the 23:15 that was typed.
    EXPECT_EQ(p->selected(), ChartDateTime(2026, 12, 17, 23, 15, 0));
    ASSERT_EQ(p->dayEntries().size(), 1);
    EXPECT_EQ(p->dayEntries().first().date, ChartDateTime(2026, 12, 17, 23, 15, 0));
    EXPECT_EQ(p->dayEntries().first().text, QStringLiteral("Jegyzet"));
}

TEST_F(Notebook, TheEntryDialogGivesAnEntryOnlyAfterAnEdit)
{
    host = hostWindow(700, 700);
    struct Case {
        bool edit;
        bool expectEntry;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        // Two levels of optional. The outer one tells whether the callback has run, the inner one
        // whether it brought an entry. OK without an edit gives an outer value that holds an empty
        // inner one.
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
            // Only the description was typed, so the entry keeps the date the dialog was opened
            // with.
            EXPECT_EQ((*closed)->date, ChartDateTime(2024, 5, 10, 9, 0, 0));
        }
        // Lets this dialog finish closing before the next pass looks for a visible one.
        settle();
    }
}

// In English the notebook and its entry dialog spoke Hungarian; they follow a switch of the
// language while they are open.
TEST_F(Notebook, TheFrameAndItsEntryDialogSpeakTheLanguageInUse)
{
    // SetUp chose Hungarian, so the switch has to come before the page is built.
    useLanguage(QStringLiteral("en"));
    NotebookPage* p = page();
    QStringList tips;
    for (const FrameToolbarItem& item : p->buildToolbar())
        tips << item.tooltip;
    EXPECT_EQ(tips, (QStringList{"New entry", "Set to today"}));
    auto* empty = p->findChild<QLabel*>(QStringLiteral("notebookEmpty"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->text(), QStringLiteral("There are no entries for this day."));
    auto* add = p->findChild<QPushButton*>(QStringLiteral("notebookNewEntry"));
    ASSERT_TRUE(add);
    EXPECT_EQ(add->text(), QStringLiteral("New entry"));

    QTest::mouseClick(add, Qt::LeftButton);
    settle();
    NotebookEntryDialog* dialog = nullptr;
    // The dialog is looked for on each poll, and the pointer found last is the one used from here
    // on.
    ASSERT_TRUE(waitFor([&] {
        for (auto* d : host->window()->findChildren<NotebookEntryDialog*>())
            if (d->isVisible())
                dialog = d;
        return dialog != nullptr;
    }));
    // Gathers the labels that have text, then the two placeholders. The error label is empty until
    // a date has been refused, so it joins the list only afterwards.
    auto texts = [&] {
        QStringList out;
        for (const QLabel* l : dialog->form()->findChildren<QLabel*>())
            if (!l->text().isEmpty())
                out << l->text();
        out << dialog->form()->dateField()->placeholderText() << dialog->form()->detailsField()->placeholderText();
        return out;
    };
    EXPECT_EQ(texts(), (QStringList{"Date", "Description", "Date", "Description"}));
    EXPECT_NE(dialog->button(QStringLiteral("Cancel")), nullptr);
    // A date that is no date is refused in English.
    dialog->form()->dateField()->selectAll();
    QTest::keyClicks(dialog->form()->dateField(), QStringLiteral("tomorrow"));
    QTest::mouseClick(dialog->button(QStringLiteral("OK")), Qt::LeftButton);
    EXPECT_EQ(dialog->form()->dateError()->text(), QStringLiteral("Unreadable date; write it as 2026-02-28 10:00:00"));

    // The window's switch: the texts, then the standard change event to every widget.
    useLanguage(QStringLiteral("hu"));
    // Sending this to the host is enough: QWidget passes a language change on to its children.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(host.get(), &change);
    settle();
    // Five texts where there were four. The reason for the refused date is now among them, between
    // the two captions, and it too has changed language while on view.
    EXPECT_EQ(texts(), (QStringList{"Dátum", "Nem olvasható dátum; így írja: 2026-02-28 10:00:00", "Leírás", "Dátum", "Leírás"}));
    EXPECT_NE(dialog->button(QStringLiteral("Mégse")), nullptr);
    // Looked up again, because the page may have rebuilt its list for the new language.
    empty = p->findChild<QLabel*>(QStringLiteral("notebookEmpty"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->text(), QStringLiteral("Erre a napra nincsenek bejegyzések."));
    QTest::mouseClick(dialog->button(QStringLiteral("Mégse")), Qt::LeftButton);
    settle();
}
