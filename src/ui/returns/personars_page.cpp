/*
 * Lists a moment for each point of the current radix and draws the chart of a selected row as the
 * outer ring of the wheel. The first set of moments is worked out on a worker and arrives through
 * onMessage(). A later change of the current chart is worked out in place by calculate(), which
 * also discards a first answer still on its way. Results and selection are the shared state:
 * fillTable() only renders them, so code that changes either has to call it afterwards, as
 * showPersonar() does itself. Selecting, opening and exporting all read the stored results and
 * compute no moment anew.
 */
#include "ui/returns/personars_page.h"

#include "calc/threads.h"
#include "core/log.h"
#include "core/num_extension.h"
#include "core/text/texts.h"
#include "core/time/date_time_extension.h"
#include "io/exporters/personars_exporter.h"
#include "storage/events.h"
#include "storage/horoscope_manager.h"
#include "ui/frames/frame_controller.h"
#include "ui/frames/wheel_title.h"
#include "ui/frames/frame_toolbar.h"
#include "ui/returns/return_frame_support.h"
#include "ui/widgets/input/sideways_wheel.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/glyphs/glyph_text.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/controls/save_exported_file.h"
#include "ui/widgets/overlays/toast.h"
#include "wheel/astrogram_controller.h"
#include "wheel/themes.h"

#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvelle {

using ReturnFrames::ReturnGrid;

namespace {

// The worker's answer; a bare map would ask the variant for an equality its values lack.
struct PersonarsAnswer {
    // Keyed by the strings of keys(), by which the table and the selection look a moment up.
    OrderedMap<QString, PersonarResult> results;
};

// Built at each call, so the words follow the language in force. The order has to match the
// columns 0, 1 and 2 that fillTable() writes.
QStringList personarHeaders()
{
    return {Texts::pick(QStringLiteral("Perszonár"), QStringLiteral("Personar")),
            Texts::pick(QStringLiteral("Házpozíció"), QStringLiteral("House position")),
            Texts::pick(QStringLiteral("Időpont"), QStringLiteral("Date"))};
}

} // namespace

void PersonarsPage::registerFrame()
{
    FrameController::registerPage(QStringLiteral("personars"),
                                  [](const FramePageContext& c) -> FrameWidget* { return new PersonarsPage(c.parent); });
}

// The position in this list is the table's row number: fillTable() writes by it, and a tap or long
// press turns its row back into a key with keys().value(r). A change of order therefore moves rows
// and keys together.
QStringList PersonarsPage::keys()
{
    QStringList k{QStringLiteral("n"), QStringLiteral("o")};
    // Counts through the enum, so the values from SUN to PLUTO have to stay consecutive. The node
    // is added on its own after them.
    for (int i = Planet::SUN; i <= Planet::PLUTO; ++i)
        k << Planet(Planet::Value(i)).value();
    k << Planet(Planet::MOON_ASC_NODE).value();
    return k;
}

// The two angles are answered first, the other keys are searched among the planets, and a key
// found nowhere is returned as it is.
QString PersonarsPage::pointName(const QString& key)
{
    if (key == QStringLiteral("n"))
        return QStringLiteral("Asc");
    if (key == QStringLiteral("o"))
        return QStringLiteral("Mc");
    for (const Planet& p : Planet::all())
        if (p.value() == key)
            return p.toLocalizedString();
    return key;
}

// Names the chart of a row, both when it is drawn and when it is opened: "n" gives "Asc personar"
// in English.
QString PersonarsPage::techniqueText(const QString& key)
{
    return pointName(key) + Texts::pick(QStringLiteral(" perszonár"), QStringLiteral(" personar"));
}

PersonarsPage::PersonarsPage(QWidget* parent, int longPressMs, SavePathChooser chooser)
    : FrameWidget(parent), m_pathChooser(std::move(chooser))
{
    setObjectName(QStringLiteral("personarsPage"));
    followWheelTitle(this, QStringLiteral("Perszonár"), QStringLiteral("Personar"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    auto* scroll = new QScrollArea(this);
    scrollSidewaysWithShift(scroll);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Made in the viewport it stands in, so that it is not styled again by a move.
    m_table = new ReturnGrid(personarHeaders(), scroll->viewport(), longPressMs);
    m_table->setObjectName(QStringLiteral("personarsTable"));
    m_table->setKeepsColumnsWhole(true);
    scroll->setWidget(m_table);
    outer->addWidget(scroll, 1);

    connect(m_table, &ReturnGrid::rowTapped, this, [this](int r) {
        guarded(this, [&] {
            // A tap on the selected row passes no key and so clears the selection. A tap on
            // another row moves the selection there.
            const QString key = keys().value(r);
            showPersonar(m_selectedKey == key ? std::nullopt : std::optional<QString>(key));
            sendMessage();
        });
    });
    connect(m_table, &ReturnGrid::rowLongPressed, this,
            [this](int r) { guarded(this, [&] { openAsNewHoroscope(keys().value(r)); }); });

    // The listener is held by the stream, so it keeps a guarded pointer that turns null with the
    // page, not a bare this.
    QPointer<PersonarsPage> self(this);
    m_onChange = HoroscopeManager::onChange().listen([self](const HoroscopePtr& chart) {
        // The frame follows the current chart, not another open one that changed.
        if (!self || !std::dynamic_pointer_cast<RadixHoroscope>(chart) || chart != HoroscopeManager::current())
            return;
        guarded(self, [&] {
            // Has to come first: showPersonar() and fillTable() read the results it stores. If the
            // selected key has no result any more, showPersonar() clears the selection.
            self->calculate();
            // Showing the selected one fills the table too.
            if (self->m_selectedKey)
                self->showPersonar(self->m_selectedKey);
            else
                self->fillTable();
            self->sendMessage();
        });
    });
    // Puts the rows with their point glyphs on the screen before the first results arrive.
    fillTable();
    FrameSupport::FirstComputation::start(this, m_worker, &PersonarsPage::onMessage, &PersonarsPage::computeFirst);
}

PersonarsPage::~PersonarsPage()
{
    m_worker->release();
}

// Reads all it needs from the chart before posting, so the job on the worker works on its own
// values while the chart stays with the calling thread. Without a current radix nothing is posted.
void PersonarsPage::computeFirst()
{
    const RadixHoroscopePtr chart = FrameSupport::currentRadix();
    if (!chart)
        return;
    const CalculationResult& natal = *chart->result;
    // The list holds pointers, so a plain copy of it would still share the planets with the chart.
    const QList<PlanetInfoPtr> planets = FrameSupport::copiedPlanets(natal.planets);
    const double asc = natal.ASC->longitude;
    const double mc = natal.MC->longitude;
    const double julianDay = natal.julianDay;
    const GeoPosition place = chart->location.position;
    m_first.post(*m_worker, [=] {
        return QVariant::fromValue(
            PersonarsAnswer{calcPersonars(planets, asc, mc, julianDay, place.latitude, place.longitude)});
    });
}

void PersonarsPage::onMessage(const WorkerMessage& message)
{
    const FrameSupport::FirstComputation::Answer answer = m_first.take(message, this, QStringLiteral("Personars"));
    // An answer without a value leaves the results and the table as they are.
    if (!answer.value)
        return;
    m_results = answer.value->value<PersonarsAnswer>().results;
    fillTable();
}

void PersonarsPage::calculate()
{
    const RadixHoroscopePtr chart = FrameSupport::currentRadix();
    // Stands before the check for a chart, so a first answer still under way is dropped even when
    // there is nothing to compute now.
    m_first.supersede();
    if (!chart)
        return;
    const CalculationResult& natal = *chart->result;
    m_results = calcPersonars(natal.planets, natal.ASC->longitude, natal.MC->longitude, natal.julianDay,
                              chart->location.position.latitude, chart->location.position.longitude);
}

// Clears the selection when there is no key, no current radix or no result for the key; otherwise
// it draws that row's chart around the radix. Both ways end with the table filled again and the
// wheel's change announced.
void PersonarsPage::showPersonar(const std::optional<QString>& key)
{
    AstrogramController& wheel = AstrogramController::instance();
    const RadixHoroscopePtr chart = FrameSupport::currentRadix();
    if (!key || !chart || !m_results.contains(*key)) {
        wheel.reset(AstrogramType::radix, wheel.synastryPaintMode(), QStringLiteral("Radix").toUpper());
        // The view is fitted only when a selection really ends, so this test has to run before the
        // key is reset.
        if (m_selectedKey)
            wheel.fitScreen(QMarginsF(0, 56, 0, 0));
        // The key passed in can be m_selectedKey itself, as the change listener does it, so
        // nothing may read it after this reset.
        m_selectedKey.reset();
        m_selectedResult.reset();
    } else {
        // The chart is cast for the moment found, at the natal chart's location.
        const CalculationResult result =
            ReturnFrames::returnChart(*chart, m_results.value(*key).julianDay, chart->location, techniqueText(*key));
        m_selectedResult = result;
        // The outer chart first, then type, paint mode and title: the wheel is built once.
        wheel.setOuterPlanets(result.planets);
        wheel.setOuterResult(result);
        // True only when coming from no selection. Then the wheel gets the default paint mode and
        // is fitted; a move from one row to another, or a recalculation, keeps the paint mode and
        // the view. It has to be read before m_selectedKey is set below.
        const bool first = !m_selectedKey;
        wheel.reset(AstrogramType::synastry, first ? SynastryPaintMode(SynastryPaintMode::outerInner) : wheel.synastryPaintMode(), Texts::pick(QStringLiteral("Perszonár"), QStringLiteral("Personar")).toUpper());
        if (first)
            wheel.fitScreen(QMarginsF(0, 56, 0, 0));
        m_selectedKey = key;
        Events::trigger(QStringLiteral("revolution"), result);
    }
    fillTable();
    Events::trigger(QStringLiteral("astrogram.changed"));
}

// Works for any row with a result, selected or not, and leaves the selection alone. Returns null
// without a current radix or without a result for the key.
RadixHoroscopePtr PersonarsPage::openAsNewHoroscope(const QString& key)
{
    const RadixHoroscopePtr chart = FrameSupport::currentRadix();
    if (!chart || !m_results.contains(key))
        return nullptr;
    const CalculationResult result =
        ReturnFrames::returnChart(*chart, m_results.value(key).julianDay, chart->location, techniqueText(key));
    return ReturnFrames::openAsNewChart(this, *chart, result, techniqueText(key));
}

bool PersonarsPage::canOpenSelectedPersonar() const
{
    return m_selectedKey && m_results.contains(*m_selectedKey);
}

QByteArray PersonarsPage::exportBytes() const
{
    return PersonarsExporter::exportToXLSX(m_results, exportTitle());
}

QString PersonarsPage::exportTitle()
{
    return Texts::pick(QStringLiteral("Perszonárok"), QStringLiteral("Personars"));
}

void PersonarsPage::exportToFile()
{
    // The bytes are passed as a function, so they are made from the results present when it is
    // called.
    SaveExportedFile::save(this, [this] { return exportBytes(); }, SaveExportedFile::proposedName(exportTitle()), ExportFileType::xlsx(),
                           {}, m_pathChooser);
}

// Writes a row for each of keys(), whether or not it has a result, so the row numbers stay the
// same from the first fill on. Without a chart it falls back to the Gregorian calendar and an
// empty zone.
void PersonarsPage::fillTable()
{
    const RadixHoroscopePtr chart = FrameSupport::currentRadix();
    const CalendarType calendar = chart ? chart->calendarType : CalendarType::Gregorian;
    const QString zone = chart ? chart->location.timezone : QString();
    const QStringList rows = keys();
    m_table->setRowCount(int(rows.size()));
    int selectedRow = -1;
    for (int i = 0; i < rows.size(); ++i) {
        const QString& key = rows[i];
        const bool selected = m_selectedKey == key;
        if (selected)
            selectedRow = i;
        // White stands out on the selected row; no colour leaves the cell to its default.
        const std::optional<QColor> text = selected ? std::optional<QColor>(Qt::white) : std::nullopt;
        m_table->setGlyphCell(i, 0, {{AstroSign::displayGlyph(key), true, text}}, 16);
        // A row without a result gets only its glyph.
        if (!m_results.contains(key))
            continue;
        const PersonarResult r = m_results.value(key);
        m_table->setCell(i, 1, ReturnFrames::houseCell(r.house, r.nearCusp, false, text));
        // The moment is shown in the chart's own calendar and time zone.
        const ChartDateTime local = ReturnFrames::localTime(r.julianDay, calendar, zone);
        QList<GlyphRun> date{{DateTimeExtension::YYMMDDHHmmss(local), false, text}};
        // The offset follows the date in smaller type and the hint colour, but in white on the
        // selected row like the rest of its text.
        if (const QString suffix = ReturnFrames::offsetSuffix(local, r.julianDay); !suffix.isEmpty())
            date.append({suffix, false, selected ? text : std::optional<QColor>(ThemeData::current().hintColor), 10.0});
        m_table->setGlyphCell(i, 2, date);
    }
    m_table->setSelectedRow(selectedRow);
}

QList<FrameToolbarItem> PersonarsPage::buildToolbar()
{
    QList<FrameToolbarItem> items;
    items << FrameToolbar::exportFile(FrameToolbar::call(this, &PersonarsPage::exportToFile));
    // Stays an empty function while no selected row can be opened, and is passed to the toolbar
    // like that.
    std::function<void()> open;
    if (canOpenSelectedPersonar())
        open = FrameToolbar::call<PersonarsPage>(this, [](PersonarsPage& page) {
            // Tested again at the click, since the selection may have been cleared after the
            // toolbar was built.
            if (page.m_selectedKey)
                page.openAsNewHoroscope(*page.m_selectedKey);
        });
    items << FrameToolbar::open(open);
    return items;
}

void PersonarsPage::changeEvent(QEvent* event)
{
    // Texts are picked when they are written, so headers and rows have to be written again to
    // change language.
    if (event->type() == QEvent::LanguageChange) {
        m_table->setHeaders(personarHeaders());
        fillTable();
    }
    FrameWidget::changeEvent(event);
}

} // namespace orvelle
