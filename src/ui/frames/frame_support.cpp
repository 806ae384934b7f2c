/*
 * Gives the technique frames their shared helpers: chart and place, the present as a civil
 * reading, colours and fonts, a table of painted cells, and a page's first computation on a
 * worker. The other forms of nowAt end in the one that asks ChartClock. For a first computation,
 * start makes the worker and connects its messages, post sends a numbered request, and take
 * accepts only the answer that carries the newest number; that number, m_request, is the state
 * they share.
 */
#include "ui/frames/frame_support.h"

#include "calc/chart_clock.h"
#include "core/app.h"
#include "core/log.h"
#include "core/settings/settings.h"
#include "core/text/texts.h"
#include "core/time/date_time_extension.h"
#include "storage/horoscope_manager.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/overlays/toast.h"
#include "wheel/themes.h"

#include <QDateTime>
#include <cmath>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>

namespace orvelle::FrameSupport {

RadixHoroscopePtr currentRadix()
{
    // A chart without a result counts as none, so callers may read the result of a non-null chart
    // without testing it again.
    RadixHoroscopePtr chart = std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::current());
    if (!chart || !chart->result)
        return nullptr;
    return chart;
}

GeoLocation placeOfStay(const RadixHoroscopePtr& chart)
{
    if (!chart)
        return RadixHoroscope::defaultLocation();
    return chart->currentLocation.value_or(chart->location);
}

ChartDateTime presentUtc(const InstantClock& clock)
{
    return (clock ? clock() : ChartDateTime::currentUtc()).withUtc(true);
}

ChartDateTime nowAt(TimeZoneType type, const GeoPosition& position, const QString& zoneName, int manualOffsetSeconds,
                    const InstantClock& clock)
{
    try {
        return ChartClock::present(type, position, zoneName, manualOffsetSeconds, clock);
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << QStringLiteral("The present could not be placed: ") + QString::fromUtf8(e.what());
        // The clock is read again, and its milliseconds are taken off to keep the promise of whole
        // seconds: 12:00:05.730 becomes 12:00:05.000.
        const ChartDateTime instant = presentUtc(clock);
        return instant.addMSecs(-instant.millisecond());
    }
}

ChartDateTime nowAt(const RadixHoroscopePtr& chart, const InstantClock& clock)
{
    if (!chart)
        return nowAtPlace(App::settings().defaultLocation, clock);
    return nowAt(chart->timeZoneType, chart->location.position, chart->location.timezone, chart->timezoneOffset(), clock);
}

ChartDateTime nowAtPlace(const GeoLocation& place, const InstantClock& clock)
{
    return nowAt(TimeZoneType::ZONE, place.position, place.timezone, place.timezoneOffset, clock);
}

std::optional<ChartDateTime> payloadDate(const std::any& payload)
{
    // Given a pointer, any_cast returns null on another type instead of throwing, so both forms
    // can be tried in turn. An empty payload and an empty optional both end as no date.
    if (const auto* d = std::any_cast<ChartDateTime>(&payload))
        return *d;
    if (const auto* d = std::any_cast<std::optional<ChartDateTime>>(&payload))
        return *d;
    return std::nullopt;
}

QColor aspectColor(Aspect aspect)
{
    // An aspect missing from the settings yields an invalid colour, which is what selects the
    // theme's primary colour.
    const QColor c = App::settings().colors.aspects.value(aspect);
    return c.isValid() ? c : ThemeData::current().colorScheme.primary;
}

std::optional<QColor> tableAspectColor(Aspect aspect)
{
    if (!App::settings().useColorsOnTables)
        return std::nullopt;
    const QColor c = App::settings().colors.aspects.value(aspect);
    return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
}

QFont resized(QFont font, double points)
{
    // Qt reports -1 for the unit a font was not set in, so one branch applies. Points become
    // pixels at 4/3: 3 points more turn 16 pixels into 20. The floors keep text readable: 12
    // points less 10 gives 6, not 2.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(std::max(6.0, font.pointSizeF() + points));
    else if (font.pixelSize() > 0)
        font.setPixelSize(std::max(8, font.pixelSize() + int(std::lround(points * 4 / 3))));
    return font;
}

QString royalTransitTitle()
{
    return Texts::pick(QStringLiteral("Király-tranzit"), QStringLiteral("Royal transit")).toUpper();
}

GlyphTable::GlyphTable(const QStringList& headers, QWidget* parent) : QTableWidget(0, int(headers.size()), parent)
{
    setObjectName(QStringLiteral("glyphTable"));
    setHeaders(headers);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setHighlightSections(false);
    // No vertical bar is needed, because fitHeight makes the table as high as its rows.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setShowGrid(false);
    setAlternatingRowColors(true);
    setFrameShape(QFrame::NoFrame);
    verticalHeader()->setDefaultSectionSize(34);
    setItemDelegate(new GlyphCellDelegate(this));
    fitHeight();
}

void GlyphTable::setHeaders(const QStringList& headers)
{
    QStringList upper;
    for (const QString& h : headers)
        upper << h.toUpper();
    setHorizontalHeaderLabels(upper);
}

void GlyphTable::setRowCountAndFit(int rows)
{
    // Rows that remain would otherwise keep their old items: going from 5 rows to 3 would leave
    // three rows of former content.
    clearContents();
    setRowCount(rows);
    fitHeight();
}

void GlyphTable::setGlyphCell(int row, int column, const QList<GlyphRun>& runs, std::optional<double> size)
{
    setCell(row, column, GlyphCell::line(runs, GlyphRunStyle{size}));
}

void GlyphTable::setCell(int row, int column, const GlyphCell& cell)
{
    // The table takes ownership of the item and deletes the one it replaces, so a cell can be set
    // repeatedly.
    auto* item = new QTableWidgetItem();
    item->setData(GlyphCellDelegate::cellRole, QVariant::fromValue(cell));
    setItem(row, column, item);
}

void GlyphTable::setWidgetCell(int row, int column, QWidget* widget)
{
    // A cell widget is stretched over its whole cell; the holder takes that stretch and its layout
    // keeps the given widget centred at its own size. Ownership passes to the table through the
    // holder.
    auto* holder = new QWidget();
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(widget, 0, Qt::AlignCenter);
    setCellWidget(row, column, holder);
}

QString GlyphTable::cellText(int row, int column) const
{
    // A painted cell is read from its item. Otherwise the cell widget is searched, for a glyph
    // line first and then for labels, whose texts are joined: "a" and "b" give "a|b". An empty
    // cell gives an empty string.
    if (const QTableWidgetItem* it = item(row, column); it && it->data(GlyphCellDelegate::cellRole).isValid())
        return it->data(GlyphCellDelegate::cellRole).value<GlyphCell>().plainText();
    QWidget* holder = cellWidget(row, column);
    if (!holder)
        return {};
    if (auto* line = holder->findChild<GlyphLine*>())
        return line->plainText();
    QStringList texts;
    for (QLabel* l : holder->findChildren<QLabel*>())
        texts << l->text();
    return texts.join(QLatin1Char('|'));
}

void GlyphTable::fitHeight()
{
    // A header of 30 and three rows of 34 give 30 + 2 + 102 = 134 pixels.
    int h = horizontalHeader()->height() + 2;
    for (int r = 0; r < rowCount(); ++r)
        h += rowHeight(r);
    // A visible bar takes its height from the fixed total and would hide part of the last row.
    if (horizontalScrollBar()->isVisible())
        h += horizontalScrollBar()->height();
    setFixedHeight(h);
}

QList<PlanetInfoPtr> copiedPlanets(const QList<PlanetInfoPtr>& planets)
{
    QList<PlanetInfoPtr> copies;
    copies.reserve(planets.size());
    // Null entries stay null, so positions in the copy match those in the original.
    for (const PlanetInfoPtr& p : planets)
        copies << (p ? std::make_shared<PlanetInfo>(*p) : nullptr);
    return copies;
}

void FirstComputation::start(QWidget* page, WorkerThread*& worker, std::function<void(const WorkerMessage&)> onMessage,
                             const std::function<void()>& computeFirst)
{
    // The worker is set and connected before computeFirst runs, because that function posts to it
    // and its answer needs a receiver.
    worker = new WorkerThread(page);
    QObject::connect(worker, &WorkerThread::message, page, [page, onMessage = std::move(onMessage)](const WorkerMessage& m) {
        guarded(page, [&] { onMessage(m); });
    });
    guarded(page, computeFirst);
}

void FirstComputation::post(WorkerThread& worker, std::function<QVariant()> compute)
{
    worker.post(
        [compute = std::move(compute)](const WorkerThread::Job& job) {
            job.send({QStringLiteral("ready"), compute(), job.requestId()});
        },
        ++m_request);
}

FirstComputation::Answer FirstComputation::take(const WorkerMessage& message, QWidget* page, const QString& what)
{
    // Requests are numbered from 1. The test for 0 matters before the first post, when m_request
    // is 0 itself and would match an unnumbered message.
    if (message.requestId == 0 || message.requestId != m_request)
        return {};
    // After answer 4 is taken the number is 5, so a second message numbered 4 is refused and the
    // next post gets 6.
    ++m_request; // one answer per request
    if (message.id == QStringLiteral("ready"))
        return {true, message.value};
    // Any other message id with the newest number counts as a failure. It is returned as current
    // but without a value, which lets the page tell it from an outdated answer.
    qCWarning(lcUi).noquote() << what + QStringLiteral(" failed: ") + message.value.toString();
    Toast::error(page, message.value.toString());
    return {true, std::nullopt};
}

} // namespace orvelle::FrameSupport
