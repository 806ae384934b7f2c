/*
 * Shows the daily positions of one month in a table, with controls to change year and month and to
 * save or print the month. loadMonth() posts the calculation to a worker thread, which answers
 * with progress, ready or error messages carrying the number of their request. onMessage() drops
 * answers to older requests, keeps the days of the newest and fills the table. The widgets' state
 * follows from m_loading, m_busy and m_error, so refresh() has to run after a change to them.
 * Saving and printing work on copies of the month and check that the page still exists before
 * touching it again.
 */
#include "ui/frames/frame_toolbar.h"
#include "ui/returns/ephemeris_page.h"

#include "calc/threads.h"
#include "core/errors.h"
#include "core/num_extension.h"
#include "core/text/texts.h"
#include "core/time/date_time_extension.h"
#include "io/exporters/ephemeris_pdf.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/route_back_button.h"
#include "ui/returns/return_frame_support.h"
#include "ui/frames/frame_support.h"
#include "core/app.h"
#include "core/settings/settings.h"
#include "ui/widgets/overlays/engine_failure.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/glyphs/glyph_text.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/controls/save_exported_file.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/controls/text_form_field_select_all.h"
#include "ui/widgets/overlays/toast.h"
#include "wheel/themes.h"

#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// Lets the list of days travel inside a QVariant from the worker to onMessage(). The macro
// specialises a Qt template, so it must stand outside the orvelle namespace.
Q_DECLARE_METATYPE(QList<orvelle::EphemerisDay>)

namespace orvelle {

namespace {

// The layout is set before the dialog opens, so A4 landscape with 20 mm margins is what the user
// starts from. Cancelling returns false without calling paint, and the caller then shows no
// message.
bool platformPrint(QWidget* context, const QString& jobName, const std::function<bool(QPrinter&)>& paint)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(20, 20, 20, 20),
                                      QPageLayout::Millimeter));
    QPrintDialog dialog(&printer, context);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return paint(printer);
}

QString glyphOf(const EphemerisColumn& c)
{
    return c.body == 11 ? QStringLiteral("y") : c.planet.value();
}

} // namespace

// The route's settings are not used, so a page opened this way starts at the present month.
void EphemerisPage::registerPage()
{
    AppRouter::registerPage(QStringLiteral("EphemerisPage"), [](const RouteSettings&) -> QWidget* { return new EphemerisPage(); });
}

// Uses the PDF writer's own formatting, so an angle reads the same on the screen as there.
// fillTable() relies on the first character being the one to draw as a glyph.
QString EphemerisPage::positionText(double longitude, bool withSeconds)
{
    return EphemerisPdf::angleText(longitude, withSeconds);
}

EphemerisPage::EphemerisPage(QWidget* parent, SavePathChooser chooser, PrintRunner printRunner, InstantClock clock)
    : QWidget(parent), m_pathChooser(std::move(chooser)), m_printRunner(std::move(printRunner))
{
    // The year and month are set before any widget is made, because the year field takes its first
    // text from m_year.
    const ChartDateTime today = FrameSupport::nowAtPlace(App::settings().defaultLocation, clock);
    m_year = today.year();
    m_month = today.month();
    setObjectName(QStringLiteral("ephemerisPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* titleBar = new QHBoxLayout();
    titleBar->setContentsMargins(16, 8, 8, 0);
    titleBar->addWidget(new RouteBackButton(this, this));
    m_title = new QLabel(this);
    QFont tf = m_title->font();
    // pointSizeF() is -1 for a font sized in pixels. A 9 point font thus becomes 13, while a
    // pixel-sized one gets 14.
    tf.setPointSizeF(tf.pointSizeF() > 0 ? tf.pointSizeF() + 4 : 14);
    tf.setWeight(QFont::Medium);
    m_title->setFont(tf);
    titleBar->addWidget(m_title, 1);
    m_save = new QToolButton(this);
    m_save->setObjectName(QStringLiteral("ephemerisSave"));
    m_save->setAutoRaise(true);
    m_print = new QToolButton(this);
    m_print->setObjectName(QStringLiteral("ephemerisPrint"));
    m_print->setAutoRaise(true);
    titleBar->addWidget(m_save);
    titleBar->addWidget(m_print);
    column->addLayout(titleBar);

    auto* controls = new QHBoxLayout();
    controls->setContentsMargins(12, 8, 12, 8);
    auto* yearGroup = new QHBoxLayout();
    m_previous = new QToolButton(this);
    m_previous->setObjectName(QStringLiteral("ephemerisPreviousYear"));
    m_previous->setIcon(Icons::icon(Icon::previous));
    m_previous->setAutoRaise(true);
    m_yearField = new TextFormFieldSelectAll(QString::number(m_year), this);
    m_yearField->setObjectName(QStringLiteral("ephemerisYear"));
    m_yearField->setFixedWidth(104);
    m_yearField->setMaxLength(4);
    m_yearField->setAlignment(Qt::AlignCenter);
    // The validator lets 0 be typed; submitYear() refuses it and puts the shown year back.
    m_yearField->setValidator(new QIntValidator(0, 9999, m_yearField));
    m_next = new QToolButton(this);
    m_next->setObjectName(QStringLiteral("ephemerisNextYear"));
    m_next->setIcon(Icons::icon(Icon::next));
    m_next->setAutoRaise(true);
    yearGroup->addWidget(m_previous);
    yearGroup->addWidget(m_yearField);
    yearGroup->addWidget(m_next);
    yearGroup->addStretch(1);
    m_monthBox = new QComboBox(this);
    m_monthBox->setObjectName(QStringLiteral("ephemerisMonth"));
    m_monthBox->setFixedWidth(160);
    auto* utGroup = new QHBoxLayout();
    utGroup->addStretch(1);
    m_ut = new QLabel(QStringLiteral("00:00 UT"), this);
    m_busyIndicator = new QProgressBar(this);
    // With both limits at 0 QProgressBar shows a moving busy sign, as a save or a print reports no
    // progress.
    m_busyIndicator->setRange(0, 0);
    m_busyIndicator->setFixedSize(24, 24);
    m_busyIndicator->setTextVisible(false);
    utGroup->addWidget(m_ut);
    utGroup->addSpacing(12);
    utGroup->addWidget(m_busyIndicator);
    // The groups on both sides have the same stretch and the month box has none, which keeps it
    // near the middle as the page widens.
    controls->addLayout(yearGroup, 1);
    controls->addWidget(m_monthBox, 0, Qt::AlignCenter);
    controls->addLayout(utGroup, 1);
    column->addLayout(controls);

    m_loadBar = FrameToolbar::busyBar(this);
    column->addWidget(m_loadBar);

    m_body = new QStackedWidget(this);
    m_errorLabel = new QLabel(m_body);
    m_errorLabel->setObjectName(QStringLiteral("ephemerisError"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_progressLabel = new QLabel(m_body);
    m_progressLabel->setObjectName(QStringLiteral("ephemerisProgress"));
    m_progressLabel->setAlignment(Qt::AlignCenter);
    // The day and the sidereal time come first, so entry c of Ephemeris::columns() is table column
    // c + 2. fillTable() and retranslate() use the same offset.
    m_table = new QTableWidget(0, int(Ephemeris::columns().size()) + 2, m_body);
    m_table->setObjectName(QStringLiteral("ephemerisTable"));
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(38);
    // Replaces the table's header, so it must come before the settings below, which would
    // otherwise go to the discarded one.
    m_table->setHorizontalHeader(new GlyphHeader(GlyphHeader::glyphFont(18), m_table));
    m_table->horizontalHeader()->setFixedHeight(42);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->horizontalHeader()->setMinimumSectionSize(90);
    // The call without a column number sets the mode of all sections, so this exception for the
    // sidereal time has to follow it.
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_table->setMinimumWidth(0);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setAlternatingRowColors(true);
    m_table->setItemDelegate(new GlyphCellDelegate(m_table));
    m_body->addWidget(m_errorLabel);
    m_body->addWidget(m_progressLabel);
    m_body->addWidget(m_table);
    column->addWidget(m_body, 1);

    connect(m_previous, &QToolButton::clicked, this, [this] { guarded(this, [&] { changeYear(-1); }); });
    connect(m_next, &QToolButton::clicked, this, [this] { guarded(this, [&] { changeYear(1); }); });
    connect(m_yearField, &TextFormFieldSelectAll::fieldSubmitted, this, [this] { guarded(this, [&] { submitYear(); }); });
    // activated is sent only for a choice by the user. The setCurrentIndex() calls in refresh()
    // and retranslate() therefore start no load. Its index counts from 0, the months from 1.
    connect(m_monthBox, &QComboBox::activated, this, [this](int i) { guarded(this, [&] { changeMonth(i + 1); }); });
    connect(m_save, &QToolButton::clicked, this, [this] { guarded(this, [&] { savePdf(); }); });
    connect(m_print, &QToolButton::clicked, this, [this] { guarded(this, [&] { printMonth(); }); });

    m_worker = new WorkerThread(this);
    connect(m_worker, &WorkerThread::message, this, [this](const WorkerMessage& m) { guarded(this, [&] { onMessage(m); }); });

    retranslate();
    refresh();
    QPointer<EphemerisPage> self(this);
    // The first load waits for the event loop, so whoever connects to progressShown right after
    // construction still gets its first signal.
    QTimer::singleShot(0, this, [self] {
        if (self)
            guarded(self, [&] { self->loadMonth(self->m_year, self->m_month); });
    });
}

EphemerisPage::~EphemerisPage()
{
    // A running month stops; nothing it sends arrives any more.
    m_worker->stop();
}

QSize EphemerisPage::sizeHint() const
{
    // The route's box is at most 1400 by 900; the table wants all of it.
    return QSize(1400, 900);
}

QString EphemerisPage::progressText() const
{
    return QString::number(m_done) + QStringLiteral(" / ") + QString::number(m_total);
}

// Raising m_request first makes an earlier load's messages stale at once, including those already
// on their way. Emptying m_days keeps savePdf() and printMonth() from using the old month under
// the new heading.
void EphemerisPage::loadMonth(int year, int month)
{
    const qint64 request = ++m_request;
    m_year = year;
    m_month = month;
    m_yearField->setText(QString::number(year));
    m_days.clear();
    m_done = 0;
    // Known before the worker answers, so the progress has its full range from the start: February
    // 2024 begins at 0 / 29.
    m_total = Ephemeris::daysInMonth(year, month);
    m_loading = true;
    m_error.reset();
    refresh();
    emit progressShown(m_done, m_total);
    // The job runs on the worker's thread, so it captures plain values and never the page;
    // everything it has to say goes through job.send().
    m_worker->post([year, month, request](const WorkerThread::Job& job) {
        try {
            // Progress is packed into a QPoint, x for the days done and y for the total, which
            // onMessage() unpacks in the same order. The cancel flag lets a running month be
            // broken off.
            const auto days = Ephemeris::calculateMonth(
                year, month,
                [&](int done, int total) { job.send({QStringLiteral("progress"), QVariant(QPoint(done, total)), request}); },
                job.cancelFlag());
            // If the calculation gives no value, no message is sent.
            if (days)
                job.send({QStringLiteral("ready"), QVariant::fromValue(*days), request});
        } catch (const Error& e) {
            // A failure is sent as text, because an exception cannot pass from the worker's thread
            // to the page's.
            job.send({QStringLiteral("error"), e.message(), request});
        } catch (const std::exception& e) {
            job.send({QStringLiteral("error"), QString::fromUtf8(e.what()), request});
        }
    });
}

void EphemerisPage::onMessage(const WorkerMessage& message)
{
    // Only the newest load reaches the screen.
    if (message.requestId != m_request)
        return;
    if (message.id == QStringLiteral("progress")) {
        const QPoint p = message.value.toPoint();
        m_done = p.x();
        m_total = p.y();
        emit progressShown(m_done, m_total);
    } else if (message.id == QStringLiteral("ready")) {
        // The days must be stored before fillTable(), which reads them from m_days.
        m_days = message.value.value<QList<EphemerisDay>>();
        m_loading = false;
        fillTable();
    } else if (message.id == QStringLiteral("error")) {
        m_loading = false;
        // loadMonth() emptied m_days, so after a failure saving and printing return at once.
        m_error = EngineFailure::report(QStringLiteral("Ephemeris of %1-%2").arg(m_year).arg(m_month),
                                        message.value.toString());
    }
    // Runs for progress messages too; it is what moves the bar and renews the progress text.
    refresh();
}

// Does not test m_loading: a call during a load starts another, whose request number replaces the
// first. At 9999 a step of 1 is clamped back to 9999, and nothing is loaded.
void EphemerisPage::changeYear(int delta)
{
    if (m_busy)
        return;
    const int year = std::clamp(m_year + delta, 1, 9999);
    if (year != m_year)
        loadMonth(year, m_month);
}

// Anything but a new year from 1 to 9999 puts the shown year back. With 2024 on show, 1999 loads,
// while an empty field, 0 or 2024 only resets the text. This also tidies leading zeros, as 0987
// becomes 987.
void EphemerisPage::submitYear()
{
    bool ok = false;
    const int year = m_yearField->text().trimmed().toInt(&ok);
    if (ok && year >= 1 && year <= 9999 && year != m_year && !m_busy) {
        loadMonth(year, m_month);
        return;
    }
    m_yearField->setText(QString::number(m_year));
}

void EphemerisPage::changeMonth(int month)
{
    if (month < 1 || month > 12 || month == m_month || m_loading || m_busy) {
        // The box has already moved to the user's choice when this is called, so a refused month
        // must be set back to the one on show.
        m_monthBox->setCurrentIndex(m_month - 1);
        return;
    }
    loadMonth(m_year, month);
}

void EphemerisPage::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

void EphemerisPage::savePdf()
{
    if (m_loading || m_days.isEmpty() || m_busy)
        return;
    // Set before the helper runs, so that a second press meanwhile is refused by the test above.
    setBusy(true);
    QPointer<EphemerisPage> self(this);
    const int year = m_year, month = m_month;
    // The writer gets its own list, independent of what the page loads later. QList shares its
    // data until one side changes, so the copy costs little.
    const QList<EphemerisDay> days = m_days;
    // The save helper shows its own toasts: "Mentve!" once written, the failure otherwise.
    SaveExportedFile::save(this, [year, month, days] { return EphemerisPdf::write(year, month, days); },
                           EphemerisPdf::fileName(year, month), ExportFileType::pdf(), {}, m_pathChooser);
    // The page may be destroyed while save() runs, so only self may be asked here, not a member.
    if (self)
        self->setBusy(false);
}

void EphemerisPage::printMonth()
{
    if (m_loading || m_days.isEmpty() || m_busy)
        return;
    setBusy(true);
    QPointer<EphemerisPage> self(this);
    const int year = m_year, month = m_month;
    const QList<EphemerisDay> days = m_days;
    // Failures are caught here rather than left to guarded(), so that the lines after the handlers
    // still end the busy state.
    try {
        // A copy: the page may be gone when the dialog returns.
        const PrintRunner runner = m_printRunner;
        const auto paint = [year, month, days](QPrinter& printer) { return EphemerisPdf::print(printer, year, month, days); };
        const QString job = EphemerisPdf::fileName(year, month);
        // A runner given to the constructor takes the place of the platform's print dialog. Either
        // way false means nothing was printed, and no toast appears.
        const bool printed = runner ? runner(this, job, paint) : platformPrint(this, job, paint);
        if (printed && self)
            toast(self, Texts::pick(QStringLiteral("Kinyomtatva!"), QStringLiteral("Printed!")));
    } catch (const Error& e) {
        if (self)
            Toast::error(self, e.message());
    } catch (const std::exception& e) {
        if (self)
            Toast::error(self, QString::fromUtf8(e.what()));
    }
    if (self)
        self->setBusy(false);
}

void EphemerisPage::refresh()
{
    const bool idle = !m_loading && !m_busy;
    // The arrows go dead at the same limits changeYear() clamps to: from year 1 there is no step
    // back, from 9999 none forward.
    m_previous->setEnabled(m_year >= 2 && idle);
    m_next->setEnabled(m_year <= 9998 && idle);
    m_yearField->setEnabled(idle);
    m_monthBox->setEnabled(idle);
    m_monthBox->setCurrentIndex(m_month - 1);
    m_save->setEnabled(idle);
    m_print->setEnabled(idle);
    m_busyIndicator->setVisible(m_busy);
    m_loadBar->setVisible(m_loading);
    // A total of 0 gives the range 0 to 0, which shows as a busy bar instead of a fixed share.
    m_loadBar->setRange(0, m_total > 0 ? m_total : 0);
    m_loadBar->setValue(m_done);
    m_progressLabel->setText(progressText());
    // An error comes before the other two views. loadMonth() clears it, so a new attempt shows
    // progress again.
    if (m_error) {
        // The application's style sheet colours labels: a palette colour would not show.
        m_errorLabel->setStyleSheet(QStringLiteral("color: %1;").arg(ThemeData::current().colorScheme.error.name()));
        m_errorLabel->setText(*m_error);
        m_body->setCurrentWidget(m_errorLabel);
    } else if (m_loading) {
        m_body->setCurrentWidget(m_progressLabel);
    } else {
        m_body->setCurrentWidget(m_table);
    }
}

void EphemerisPage::fillTable()
{
    const QList<EphemerisColumn>& columns = Ephemeris::columns();
    // Going from a month of 31 days to one of 28 removes the last three rows; setItem() below
    // deletes the items it replaces in the others.
    m_table->setRowCount(int(m_days.size()));
    for (int r = 0; r < m_days.size(); ++r) {
        const EphemerisDay& d = m_days[r];
        auto* day = new QTableWidgetItem(QString::number(d.day));
        day->setTextAlignment(Qt::AlignCenter);
        m_table->setItem(r, 0, day);
        auto* st = new QTableWidgetItem(DoubleExtension::toTimeString(d.siderealTime));
        st->setTextAlignment(Qt::AlignCenter);
        m_table->setItem(r, 1, st);
        // Bounded by both lists, so a day with fewer longitudes than there are columns is not read
        // past its end.
        for (int c = 0; c < columns.size() && c < d.longitudes.size(); ++c) {
            // Only the Sun's column shows seconds.
            const bool seconds = columns[c].planet == Planet::SUN;
            const QString text = positionText(d.longitudes[c], seconds);
            auto* item = new QTableWidgetItem();
            item->setData(Qt::UserRole, text);
            // The first character is drawn as a glyph at size 12 and the rest as ordinary text.
            // The whole text also stays under Qt::UserRole, where it can be read unsplit.
            item->setData(GlyphCellDelegate::cellRole,
                          QVariant::fromValue(GlyphCell::line({{text.left(1), true, std::nullopt, 12.0}, {text.mid(1), false}})));
            m_table->setItem(r, c + 2, item);
        }
    }
}

void EphemerisPage::retranslate()
{
    m_title->setText(Texts::pick(QStringLiteral("Efemerida táblázat"), QStringLiteral("Ephemeris table")));
    colourIcons();
    m_save->setToolTip(Texts::pick(QStringLiteral("Mentés"), QStringLiteral("Save")));
    m_print->setToolTip(Texts::pick(QStringLiteral("Nyomtatás"), QStringLiteral("Print")));
    m_previous->setToolTip(Texts::pick(QStringLiteral("Előző év"), QStringLiteral("Previous year")));
    m_next->setToolTip(Texts::pick(QStringLiteral("Következő év"), QStringLiteral("Next year")));
    m_yearField->setPlaceholderText(Texts::pick(QStringLiteral("Év"), QStringLiteral("Year")));
    m_yearField->setToolTip(Texts::pick(QStringLiteral("Év"), QStringLiteral("Year")));
    m_monthBox->setToolTip(Texts::pick(QStringLiteral("Hónap"), QStringLiteral("Month")));
    m_monthBox->clear();
    for (int m = 1; m <= 12; ++m)
        m_monthBox->addItem(EphemerisPdf::monthName(m));
    // clear() has dropped the selection along with the old names, so the month is selected again.
    m_monthBox->setCurrentIndex(m_month - 1);

    const QList<EphemerisColumn>& columns = Ephemeris::columns();
    auto text = [](const QString& t) {
        auto* item = new QTableWidgetItem(t.toUpper());
        item->setTextAlignment(Qt::AlignCenter);
        return item;
    };
    // Only the headings are renewed here; the rows keep what fillTable() put in them.
    m_table->setHorizontalHeaderItem(0, text(Texts::pick(QStringLiteral("Nap"), QStringLiteral("Day"))));
    m_table->setHorizontalHeaderItem(1, text(Texts::pick(QStringLiteral("Csillagidő"), QStringLiteral("Sidereal time"))));
    for (int c = 0; c < columns.size(); ++c)
        GlyphHeader::setGlyph(m_table, c + 2, glyphOf(columns[c]), columns[c].planet.toLocalizedString());
}

void EphemerisPage::colourIcons()
{
    const QColor iconColor = ThemeData::current().colorScheme.onSurfaceVariant;
    m_save->setIcon(Icons::icon(Icon::save, iconColor));
    m_print->setIcon(Icons::icon(Icon::print, iconColor));
}

// A palette event can arrive while the constructor is still at work. m_print is made after m_save,
// so testing it is enough for both icons.
void EphemerisPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    else if (event->type() == QEvent::PaletteChange && m_print) // the icons follow the theme
        colourIcons();
    QWidget::changeEvent(event);
}

} // namespace orvelle
