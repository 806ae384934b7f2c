#pragma once
// What the technique frames share: the radix chart they work on, the present as a place's civil
// reading, a moment from a frame payload, the colours of their tables and a table of glyph
// cells that grows with its rows.
#include "calc/threads.h"
#include "core/enums.h"
#include "core/time/chart_date_time.h"
#include "storage/horoscope.h"
#include "ui/widgets/glyphs/glyph_text.h"

#include <QColor>
#include <QFont>
#include <QTableWidget>
#include <any>
#include <functional>
#include <optional>

namespace orvelle::FrameSupport {

// The current chart when it is a radix chart with a computed result; else null.
RadixHoroscopePtr currentRadix();
// Where the chart's owner stays now: the place set for the chart, else its birth place; the
// default place without a chart.
GeoLocation placeOfStay(const RadixHoroscopePtr& chart);
ChartDateTime presentUtc(const InstantClock& clock = {});
// The present as the civil reading (UTC-flagged, whole seconds) that the zone rule turns back
// into the present instant: the computer's own zone never stands for the place. A rule that
// cannot place it (an unknown zone name) gives the UTC reading.
ChartDateTime nowAt(TimeZoneType type, const GeoPosition& position, const QString& zoneName, int manualOffsetSeconds,
                    const InstantClock& clock = {});
// The present at the chart's own place under its zone rule; the settings' default place without
// a chart.
ChartDateTime nowAt(const RadixHoroscopePtr& chart, const InstantClock& clock = {});
// The present at a place by its zone (its name, else its coordinates).
ChartDateTime nowAtPlace(const GeoLocation& place, const InstantClock& clock = {});
// The moment a frame payload carries, if any.
std::optional<ChartDateTime> payloadDate(const std::any& payload);
// The aspect's colour of the settings, else the theme's primary colour.
QColor aspectColor(Aspect aspect);
// The aspect colour on tables: only when the settings colour tables, else none (text colour).
std::optional<QColor> tableAspectColor(Aspect aspect);

inline const QColor natalGreen = QColor(0x2E, 0x7D, 0x32);
inline const QColor transitRed = QColor(0xFF, 0x52, 0x52);

// The font grown or shrunk by points, whether it was set in points or in pixels.
QFont resized(QFont font, double points);

// Copies of a chart's planets, for a worker to read while the chart stays the UI thread's.
QList<PlanetInfoPtr> copiedPlanets(const QList<PlanetInfoPtr>& planets);

// A page's first computation, made on its worker so that the frame opens at once. Only the
// answer to the newest request counts: a computation on the UI thread meanwhile (a step, a
// change) drops the answer on its way.
class FirstComputation {
public:
    // The outcome of a message: whether it answers the newest request, and then its value, or
    // none for a failure (logged as "<what> failed: <error>" and shown).
    struct Answer {
        bool current = false;
        std::optional<QVariant> value;
    };

    // Makes the page's worker into `worker`, hands its messages to onMessage, then runs
    // computeFirst (which posts to it), each guarded; the worker is the page's child, for the
    // page to stop.
    template <class Page>
    static void start(Page* page, WorkerThread*& worker, void (Page::*onMessage)(const WorkerMessage&),
                      void (Page::*computeFirst)())
    {
        start(page, worker, [page, onMessage](const WorkerMessage& m) { (page->*onMessage)(m); },
              [page, computeFirst] { (page->*computeFirst)(); });
    }
    static void start(QWidget* page, WorkerThread*& worker, std::function<void(const WorkerMessage&)> onMessage,
                      const std::function<void()>& computeFirst);

    // Posts `compute` as the newest request. It runs on the worker, on copies the caller made;
    // its value answers "ready", and a failure answers the request as an error.
    void post(WorkerThread& worker, std::function<QVariant()> compute);
    // The page computed on the UI thread: an answer on its way is dropped.
    void supersede() { ++m_request; }
    // Changes with every request, answer taken and supersession: an answer shown on a later turn
    // is still the page's newest while this is unchanged.
    qint64 generation() const { return m_request; }
    Answer take(const WorkerMessage& message, QWidget* page, const QString& what);

private:
    qint64 m_request = 0;
};

// The "Király-tranzit"/"Royal transit" title in capitals.
QString royalTransitTitle();

// A table of centred painted cells that is as high as its rows (the page around it scrolls) and
// at least as wide as the frame less 20.
class GlyphTable : public QTableWidget {
    Q_OBJECT
public:
    GlyphTable(const QStringList& headers, QWidget* parent = nullptr);
    void setHeaders(const QStringList& headers);
    void setRowCountAndFit(int rows);
    void setGlyphCell(int row, int column, const QList<GlyphRun>& runs, std::optional<double> size = std::nullopt);
    void setCell(int row, int column, const GlyphCell& cell);
    // Only for a cell that answers input itself; a cell that only shows runs is painted.
    void setWidgetCell(int row, int column, QWidget* widget);
    // The runs of a cell, for tests and reading back.
    QString cellText(int row, int column) const;
    void fitHeight();
};

} // namespace orvelle::FrameSupport
