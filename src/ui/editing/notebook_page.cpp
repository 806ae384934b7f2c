/*
 * Shows the open chart's notebook one day at a time and puts the sky of the selected moment on the
 * outer ring of the wheel. Tapped rows, new entries, chart changes and the set-to-today button
 * meet in showDayDetails, which stores the moment, gathers that day's entries, recalculates the
 * wheel and rebuilds the list. A new entry is typed in a form inside a dialog; the form reports
 * its edits into a slot shared with the dialog and the closing callback, and addEntry then stores
 * the result in the chart. The form's date handling rests on parseDate, so the message shown and
 * the refusal by OK agree.
 */
#include "ui/editing/notebook_page.h"

#include "calc/chart_clock.h"
#include "calc/calc.h"
#include "core/errors.h"
#include "core/text/texts.h"
#include "core/time/date_time_extension.h"
#include "storage/events.h"
#include "storage/horoscope_manager.h"
#include "ui/frames/frame_controller.h"
#include "ui/frames/frame_support.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/controls/text_form_field_select_all.h"
#include "ui/widgets/controls/menu_in_window.h"
#include "ui/widgets/dates/date_time_edit.h"
#include "wheel/astrogram_controller.h"
#include "wheel/themes.h"

#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvelle {

namespace {

// Compares the dates as they are written, with no zone conversion: an entry at 23:50 belongs to
// the day it was typed for.
bool sameDay(const ChartDateTime& a, const ChartDateTime& b)
{
    return a.year() == b.year() && a.month() == b.month() && a.day() == b.day();
}

// Looks at hour and minute only, so it orders entries rightly only once they are known to share a
// day, as showDayDetails ensures by filtering first. 10:05:40 and 10:05:10 count as equal here,
// and the stable sort leaves them in notebook order.
bool earlierInDay(const NotebookEntry& a, const NotebookEntry& b)
{
    return std::pair(a.date.hour(), a.date.minute()) < std::pair(b.date.hour(), b.date.minute());
}

// A row of the day: tapping it selects the entry's moment.
class EntryRow : public QWidget {
public:
    EntryRow(const NotebookEntry& entry, std::function<void()> onTap) : m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("notebookEntryRow"));
        setCursor(Qt::PointingHandCursor);
        auto* l = new QHBoxLayout(this);
        // Both numbers are padded to two digits, so five past nine reads 09:05 and the times line
        // up down the list.
        auto* time = new QLabel(QStringLiteral("%1:%2").arg(entry.date.hour(), 2, 10, QLatin1Char('0')).arg(entry.date.minute(), 2, 10, QLatin1Char('0')));
        time->setObjectName(QStringLiteral("entryTime"));
        QFont f = time->font();
        f.setPointSizeF(18);
        f.setWeight(QFont::Medium);
        time->setFont(f);
        time->setStyleSheet(QStringLiteral("color:%1").arg(ThemeData::current().primaryColor.name()));
        auto* text = new QLabel(entry.text);
        text->setObjectName(QStringLiteral("entryText"));
        // Without this the label would guess the format, and a note that looks like markup would
        // be rendered instead of shown as typed.
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        auto* menu = new QToolButton();
        menu->setAutoRaise(true);
        menu->setIcon(Icons::icon(Icon::moreActions));
        menu->setPopupMode(QToolButton::InstantPopup);
        auto* m = new QMenu(menu);
        // These entries have no action yet.
        m->addAction(Texts::pick(QStringLiteral("Király-tranzit"), QStringLiteral("Royal transit")))->setEnabled(false);
        m->addAction(Texts::pick(QStringLiteral("Tranzitok"), QStringLiteral("Transits")))->setEnabled(false);
        m->addSeparator();
        m->addAction(Texts::pick(QStringLiteral("Törlés"), QStringLiteral("Delete")))->setEnabled(false);
        keepMenuInWindow(m);
        menu->setMenu(m);
        l->addWidget(time);
        l->addWidget(text, 1);
        l->addWidget(menu);
    }

protected:
    // Presses on the two labels reach the row because a plain-text label ignores them. The menu
    // button takes its own presses, so opening the menu does not select the entry.
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// NotebookEntryPage

QString NotebookEntryPage::dateText(const ChartDateTime& d)
{
    // Writes the form that parseDate reads back, down to the millisecond, for example 2026-02-28
    // 10:00:00.000 for a four-digit year. The constructor fills the date field with it, so the
    // text the user starts from is already acceptable.
    return QStringLiteral("%1-%2-%3 %4:%5:%6.%7")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(d.hour(), 2, 10, QLatin1Char('0'))
        .arg(d.minute(), 2, 10, QLatin1Char('0'))
        .arg(d.second(), 2, 10, QLatin1Char('0'))
        .arg(d.millisecond(), 3, 10, QLatin1Char('0'));
}

// Gives the moment, or nullopt with the cause in reason when the caller passed one. On success
// reason is left as it was, so a caller that tests it must start with an empty string, as
// dateProblem does.
std::optional<ChartDateTime> NotebookEntryPage::parseDate(const QString& text, QString* reason)
{
    auto refuse = [&](const QString& why) -> std::optional<ChartDateTime> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    // The time may be left out whole, but an hour needs its minutes; seconds and fraction are
    // optional after that. Up to six fraction digits are accepted and those past the third
    // dropped: 10:00:00.123456 keeps 123 ms.
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,3})\d{0,3})?)?)?\s*$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return refuse(Texts::pick(QStringLiteral("Nem olvasható dátum; így írja: 2026-02-28 10:00:00"),
                                  QStringLiteral("Unreadable date; write it as 2026-02-28 10:00:00")));
    const int y = m.captured(1).toInt(), mo = m.captured(2).toInt(), d = m.captured(3).toInt();
    // A group that took no part in the match is captured as an empty string, which toInt turns
    // into 0. A date alone therefore means midnight, and 10:05 means 10:05:00.
    const int h = m.captured(4).toInt(), mi = m.captured(5).toInt(), s = m.captured(6).toInt();
    // The digits are a decimal fraction, so they are filled with zeros on the right before being
    // read: .5 becomes 500 ms and .05 becomes 50 ms, not 5 in both cases.
    const int ms = m.captured(7).isEmpty() ? 0 : m.captured(7).leftJustified(3, QLatin1Char('0')).toInt();
    // Checked part by part as the date fields check them, never carried over: 30 February is no
    // day of March.
    const DateTimeEdit::PartTexts parts{QString::number(y), QString::number(mo), QString::number(d),
                                        QString::number(h), QString::number(mi), QString::number(s)};
    // Every wrong part is named, a line each, as the chart editor's date fields name them.
    if (const QList<DateTimeEdit::Problem> problems = DateTimeEdit::problemsOf(1, parts, CalendarType::Gregorian);
        !problems.isEmpty()) {
        QStringList lines;
        for (const DateTimeEdit::Problem& p : problems)
            lines << p.message;
        return refuse(lines.join(QLatin1Char('\n')));
    }
    return ChartDateTime(y, mo, d, h, mi, s, ms);
}

// Reads the field afresh rather than m_entry, because m_entry keeps the last readable date while
// the text is wrong.
QString NotebookEntryPage::dateProblem() const
{
    QString reason;
    parseDate(m_dateField->text(), &reason);
    return reason;
}

// The flag has to be set before the refresh, since showDateProblem shows nothing while it is off.
// The answer itself does not depend on the flag.
bool NotebookEntryPage::checkDate()
{
    m_tellingDate = true;
    showDateProblem();
    return dateProblem().isEmpty();
}

void NotebookEntryPage::showDateProblem()
{
    // Said once OK has met it, and from then on as the text is mended.
    const QString reason = m_tellingDate ? dateProblem() : QString();
    m_dateError->setText(reason);
    m_dateError->setVisible(!reason.isEmpty());
    // A style sheet rule that depends on a dynamic property is not applied again when the property
    // changes, so the field is unpolished and polished by hand. That is done only when the state
    // flips, not at every keystroke. A property not set yet reads as false, so a field without a
    // problem needs nothing at first.
    if (m_dateField->property("problem").toBool() != !reason.isEmpty()) {
        m_dateField->setProperty("problem", !reason.isEmpty());
        m_dateField->style()->unpolish(m_dateField);
        m_dateField->style()->polish(m_dateField);
    }
}

// The entry starts with the given date and no text. The field is filled before the signals are
// connected, so onChanged is not called during construction and the dialog can tell an untouched
// form from an edited one.
NotebookEntryPage::NotebookEntryPage(const ChartDateTime& date, std::function<void(const NotebookEntry&)> onChanged,
                                     QWidget* parent)
    : QWidget(parent), m_entry{date, QString()}, m_onChanged(std::move(onChanged)),
      m_dateField(new TextFormFieldSelectAll(dateText(date))), m_details(new QPlainTextEdit())
{
    setObjectName(QStringLiteral("notebookEntryPage"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    m_dateField->setObjectName(QStringLiteral("entryDate"));
    m_dateError = new QLabel();
    m_dateError->setObjectName(QStringLiteral("rangeNote"));
    m_dateError->setTextFormat(Qt::PlainText);
    m_dateError->setWordWrap(true);
    m_dateError->setVisible(false);
    m_details->setObjectName(QStringLiteral("entryDetails"));
    m_details->setTabChangesFocus(true); // Tab leaves the text as from the date field
    // Room for three lines of text, with 12 pixels over for the frame and margins.
    m_details->setMinimumHeight(m_details->fontMetrics().lineSpacing() * 3 + 12);
    m_details->setMaximumHeight(250);
    m_dateLabel = new QLabel();
    m_detailsLabel = new QLabel();
    l->addWidget(m_dateLabel);
    l->addWidget(m_dateField);
    l->addWidget(m_dateError);
    l->addWidget(m_detailsLabel);
    l->addWidget(m_details, 1);
    retranslate();
    // onChanged is called even when the text cannot be read, and the entry then carries the last
    // readable date. Typing 2026-02-30 passes through 2026-02-3, which is taken as 3 February; the
    // final 0 makes the text wrong and the entry stays at 3 February. So a host must ask checkDate
    // before it uses the entry.
    connect(m_dateField, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Only a whole date is taken; the form's OK refuses any other text with its reason.
        if (const auto parsed = parseDate(text))
            m_entry.date = *parsed;
        showDateProblem();
        if (m_onChanged)
            m_onChanged(m_entry);
    });
    connect(m_details, &QPlainTextEdit::textChanged, this, [this] {
        m_entry.text = m_details->toPlainText();
        if (m_onChanged)
            m_onChanged(m_entry);
    });
}

// Also fills the labels for the first time, so the constructor calls it only after creating them
// and the error label.
void NotebookEntryPage::retranslate()
{
    const QString date = Texts::pick(QStringLiteral("Dátum"), QStringLiteral("Date"));
    const QString details = Texts::pick(QStringLiteral("Leírás"), QStringLiteral("Description"));
    m_dateLabel->setText(date);
    m_dateField->setPlaceholderText(date);
    m_detailsLabel->setText(details);
    m_details->setPlaceholderText(details);
    // The reason is worded when the text is parsed, so a message already on view is made again in
    // the new language.
    showDateProblem();
}

void NotebookEntryPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// ---------------------------------------------------------------------------------------------
// NotebookEntryDialog

NotebookEntryDialog::NotebookEntryDialog(const ChartDateTime& date, QWidget* parent)
    : AbstractDialog(parent), m_form(nullptr)
{
    setObjectName(QStringLiteral("notebookEntryDialog"));
    // Empty until the first edit. It is held by shared pointer because the form's callback, the OK
    // handler and the closing callback in ask all use it, and the last of these must not depend on
    // the dialog still existing.
    auto reported = std::make_shared<std::optional<NotebookEntry>>();
    m_form = new NotebookEntryPage(date, [reported](const NotebookEntry& e) { *reported = e; });
    setContent(m_form);
    m_cancel = addButton(Texts::pick(QStringLiteral("Mégse"), QStringLiteral("Cancel")), QVariant());
    QPushButton* ok = addButton(QStringLiteral("OK"), QVariant(), DialogButtonKind::raised);
    // Drops the click handlers the button already has, so that the one below alone decides whether
    // the dialog closes. It must come before that connect, or it would remove the new handler too.
    disconnect(ok, &QPushButton::clicked, nullptr, nullptr);
    connect(ok, &QPushButton::clicked, this, [this, reported] {
        // OK before any edit gives no entry; a typed date that is no real moment is refused.
        if (reported->has_value() && !m_form->checkDate())
            return;
        // The value only marks that OK accepted an edited form; the entry travels in the shared
        // slot. An untouched form closes with an invalid value, as Cancel does.
        closeWith(reported->has_value() ? QVariant(true) : QVariant());
    });
    m_reported = reported;
}

void NotebookEntryDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && m_cancel)
        m_cancel->setText(Texts::pick(QStringLiteral("Mégse"), QStringLiteral("Cancel")));
    AbstractDialog::changeEvent(event);
}

AppDialogOptions NotebookEntryDialog::dialogOptions() const
{
    AppDialogOptions o = AbstractDialog::dialogOptions();
    // A width over 320 gives a dialog 320 wide and at most 440 high: 1000x700 gives 320x440, and
    // 800x400 gives 320x400. A width of 320 or less is used whole, with its full height.
    o.maxSize = [](const QSize& w) { return w.width() > 320 ? QSize(320, std::min(320 + 120, w.height())) : w; };
    return o;
}

AppDialog* NotebookEntryDialog::ask(QWidget* context, const ChartDateTime& date,
                                    std::function<void(const std::optional<NotebookEntry>&)> onClosed)
{
    auto* dialog = new NotebookEntryDialog(date);
    auto reported = dialog->m_reported;
    return dialog->show(context, [reported, onClosed = std::move(onClosed)](const QVariant& v) {
        // Both tests are needed. After typing and then Cancel the slot holds an entry but the
        // value is invalid, so the caller still gets nullopt.
        if (onClosed)
            onClosed(v.isValid() && *reported ? *reported : std::nullopt);
    });
}

// ---------------------------------------------------------------------------------------------
// NotebookPage

void NotebookPage::registerFrame()
{
    FrameController::registerPage(QStringLiteral("notebook"), [](const FramePageContext& c) -> FrameWidget* { return new NotebookPage(c.parent); });
}

// present reads m_clock, so the class must declare m_clock before m_selected, and m_list before
// m_listLayout: members are initialised in the order of their declaration, not of this list.
NotebookPage::NotebookPage(QWidget* parent, InstantClock clock)
    : FrameWidget(parent), m_clock(std::move(clock)), m_selected(present()), m_day(new QLabel()), m_list(new QWidget()),
      m_listLayout(new QVBoxLayout(m_list))
{
    setObjectName(QStringLiteral("notebookPage"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(10, 10, 10, 10);
    m_day->setObjectName(QStringLiteral("notebookDay"));
    m_day->setAlignment(Qt::AlignCenter);
    QFont f = m_day->font();
    f = FrameSupport::resized(f, 3);
    f.setWeight(QFont::Medium);
    m_day->setFont(f);
    l->addWidget(m_day);
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_list);
    m_listLayout->setContentsMargins(0, 10, 0, 0);
    l->addWidget(scroll, 1);

    // Another chart brings its own entries.
    m_onChange = HoroscopeManager::onChange().listen([self = QPointer<NotebookPage>(this)](const HoroscopePtr&) {
        // The selected moment is kept when the chart changes; only the entries and the calculation
        // are made anew. The guarded pointer covers a notice that comes after the page is gone.
        if (self)
            guarded(self, [&] { self->showDayDetails(self->m_selected); });
    });
    guarded(this, [&] { showDayDetails(m_selected); });
}

NotebookPage::~NotebookPage() = default;

void NotebookPage::changeEvent(QEvent* event)
{
    // A rebuild is enough here, since a new language changes neither the day's entries nor the
    // calculated planets.
    if (event->type() == QEvent::LanguageChange)
        guarded(this, [&] { rebuild(); });
    FrameWidget::changeEvent(event);
}

// The one way to change the selection. The argument may be m_selected itself, as on a chart
// change, which the assignment allows. The entries are cleared before the chart is looked up, so
// without a chart the list ends up empty rather than keeping the former chart's rows.
void NotebookPage::showDayDetails(const ChartDateTime& moment)
{
    m_selected = moment;
    m_dayEntries.clear();
    if (const RadixHoroscopePtr chart = FrameSupport::currentRadix())
        for (const NotebookEntry& entry : notebookEntries(*chart))
            if (sameDay(entry.date, moment))
                m_dayEntries << entry;
    std::stable_sort(m_dayEntries.begin(), m_dayEntries.end(), earlierInDay);
    calculate();
    rebuild();
}

ChartDateTime NotebookPage::present() const
{
    return FrameSupport::nowAt(FrameSupport::currentRadix(), m_clock);
}

// Treats m_selected as a local reading at the chart's own place and zone. Without a chart it
// returns early and leaves the last result and the wheel as they were.
void NotebookPage::calculate()
{
    const RadixHoroscopePtr radix = FrameSupport::currentRadix();
    if (!radix)
        return;
    const TimeZoneInfo gmt = ChartClock::toUniversal(m_selected, radix->timeZoneType, radix->location.position,
                                                      radix->location.timezone, radix->timezoneOffset());
    const double jd = DateTimeExtension::toJulianDay(gmt.time, CalendarType::Gregorian);
    CalculationResult r = Calc::radix(radix->location.position, radix->houseSystem, jd);
    // Calc::radix was given only the position, the house system and the Julian day, so the full
    // location and both forms of the time are filled in here, before the result is copied to
    // m_result and the wheel.
    r.location = radix->location;
    r.gmt = gmt;
    r.dateTime = m_selected;
    m_result = r;
    AstrogramController& wheel = AstrogramController::instance();
    wheel.setOuterPlanets(r.planets);
    wheel.setOuterResult(r);
    // Sent after both the planets and the result are set, so a listener that reads the wheel finds
    // the two in step.
    Events::trigger(QStringLiteral("astrogram.changed"));
}

// Throws when no chart is open, so the buttons call it inside guarded. Checking before the dialog
// opens spares the user typing an entry that has nowhere to go.
void NotebookPage::newEntry(const ChartDateTime& moment)
{
    if (!FrameSupport::currentRadix())
        throw Error(Texts::pick("Nincs megnyitott képlet a jegyzetfüzethez.", "No chart is open for the notebook."));
    QPointer<NotebookPage> self(this);
    NotebookEntryDialog::ask(this, moment, [self](const std::optional<NotebookEntry>& entry) {
        if (self && entry)
            guarded(self, [&] { self->addEntry(*entry); });
    });
}

void NotebookPage::addEntry(const NotebookEntry& entry)
{
    // Checked again because the chart may have changed while the dialog was open: the entry goes
    // into the chart that is open now, not the one open when the dialog was asked for.
    const RadixHoroscopePtr chart = FrameSupport::currentRadix();
    if (!chart)
        throw Error(Texts::pick("Nincs megnyitott képlet a jegyzetfüzethez.", "No chart is open for the notebook."));
    addNotebookEntry(*chart, entry);
    // Uses the entry's own date, so the page follows when another day was typed in the form.
    showDayDetails(entry.date);
}

void NotebookPage::rebuild()
{
    m_day->setText(DateTimeExtension::YYMMDD(m_selected));
    // takeAt hands over the item, and deleting an item does not delete its widget, so both are
    // deleted. Spacings and the closing stretch have no widget; deleting null does nothing.
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        // Rows are replaced outside their own event handlers (taps are deferred).
        delete item->widget();
        delete item;
    }
    if (m_dayEntries.isEmpty()) {
        auto* none = new QLabel(Texts::pick(QStringLiteral("Erre a napra nincsenek bejegyzések."),
                                            QStringLiteral("There are no entries for this day.")));
        none->setObjectName(QStringLiteral("notebookEmpty"));
        none->setAlignment(Qt::AlignCenter);
        // Wrapped within the frame, however narrow, rather than widening the list past it.
        none->setWordWrap(true);
        QFont f = none->font();
        f.setWeight(QFont::Light);
        none->setFont(f);
        none->setStyleSheet(QStringLiteral("color:%1").arg(ThemeData::current().hintColor.name()));
        m_listLayout->addWidget(none);
        m_listLayout->addSpacing(25);
        auto* add = new QPushButton(Texts::pick(QStringLiteral("Új bejegyzés"), QStringLiteral("New entry")));
        add->setObjectName(QStringLiteral("notebookNewEntry"));
        connect(add, &QPushButton::clicked, this, [this] {
            guarded(this, [&] {
                const ChartDateTime now = present();
                // Joins the day on view with the time of the clock: with 28 February selected at
                // 14:05:30, the form opens at 28 February, 14:05:30.
                newEntry(ChartDateTime(m_selected.year(), m_selected.month(), m_selected.day(), now.hour(), now.minute(), now.second()));
            });
        });
        m_listLayout->addWidget(add, 0, Qt::AlignHCenter);
    } else {
        for (int i = 0; i < m_dayEntries.size(); ++i) {
            if (i > 0) {
                auto* line = new QFrame();
                line->setFrameShape(QFrame::HLine);
                m_listLayout->addWidget(line);
            }
            // Copied by value, because showDayDetails clears m_dayEntries and a reference into the
            // list would dangle.
            const ChartDateTime moment = m_dayEntries[i].date;
            m_listLayout->addWidget(new EntryRow(m_dayEntries[i], [this, moment] {
                // Run directly, the tap would delete the row inside its own mouse handler, since
                // showDayDetails rebuilds the list. The zero timer waits until the handler has
                // returned, and having the page as context cancels the call if the page is
                // destroyed first.
                QTimer::singleShot(0, this, [this, moment] { guarded(this, [&] { showDayDetails(moment); }); });
            }));
        }
    }
    // Takes up the spare height so that a few rows stay at the top.
    m_listLayout->addStretch(1);
}

void NotebookPage::show()
{
    QPointer<NotebookPage> self(this);
    // Waits for the next turn of the event loop, so the wheel is switched after the caller of show
    // has finished, and not at all if the page is gone by then.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        guarded(self, [&] {
            AstrogramController& wheel = AstrogramController::instance();
            wheel.reset(AstrogramType::synastry, SynastryPaintMode::outerInner, QStringLiteral("TRANZIT"));
            wheel.fitScreen(QMarginsF(0, 56, 0, 0));
            Events::trigger(QStringLiteral("astrogram.changed"));
        });
    });
}

QList<FrameToolbarItem> NotebookPage::buildToolbar()
{
    // The actions hold a guarded pointer instead of this, so a toolbar item that outlives the page
    // does nothing when pressed.
    QPointer<NotebookPage> self(this);
    QList<FrameToolbarItem> items;
    items << FrameToolbarItem::button(Icons::icon(Icon::add), Texts::pick(QStringLiteral("Új bejegyzés"), QStringLiteral("New entry")), [self] {
        if (!self)
            return;
        guarded(self, [&] {
            const ChartDateTime now = self->present();
            const ChartDateTime& day = self->m_selected;
            self->newEntry(ChartDateTime(day.year(), day.month(), day.day(), now.hour(), now.minute(), now.second()));
        });
    });
    items << FrameToolbarItem::button(Icons::icon(Icon::clock),
                                      Texts::pick(QStringLiteral("Beállítás mai napra"), QStringLiteral("Set to today")), [self] {
        // Selects the present moment with its time, not just today's date, so the wheel moves to
        // the current hour and minute as well.
        if (self)
            guarded(self, [&] { self->showDayDetails(self->present()); });
    });
    return items;
}

} // namespace orvelle
