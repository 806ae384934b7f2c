/*
 * Turns computed charts into blocks for a printed page. Text and table blocks do their work while
 * they are constructed: they read the calculation result, build lines of styled spans and hand
 * them to a text column or grid, so painting later consults neither the chart nor the settings.
 * Each block draws from its own origin, and whoever paints it moves the painter there first.
 * Signs, bodies and aspects are letters in a glyph font, so they need spans of their own beside
 * ordinary text. A chart without a result, or with too few bodies for an aspect grid, raises
 * std::runtime_error during construction.
 */
#include "io/printing/pdf_blocks.h"

#include "calc/calc.h"
#include "calc/chart_clock.h"
#include "core/app.h"
#include "core/num_extension.h"
#include "core/settings/settings.h"
#include "core/text/texts.h"
#include "core/time/date_time_extension.h"
#include "core/time/duration_extension.h"
#include "core/utils.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace orvelle {

namespace {

// Both literals are decoded as UTF-8, which the accented Hungarian ones need; Texts then decides
// which of the two is used.
QString pick(const char* hu, const char* en)
{
    return Texts::pick(QString::fromUtf8(hu), QString::fromUtf8(en));
}

QString ageText(int age)
{
    return Texts::get()->lblAge(age);
}

// The lines every chart column shares after the title: date and age, GMT and the time shift.
QList<PdfLine> dateLines(const RadixHoroscope& chart, const CalculationResult& result, int size, const QDate& today)
{
    const QFont font = pdfTextFont(size);
    // The reading the chart is cast for, as its header shows it: a clock time the zone skipped is
    // the reading past the gap, and the shift the offset in force at the instant.
    const ChartDateTime reading = ChartClock::shownReading(chart.dateTime, chart.timeZoneType, chart.location);
    QList<PdfLine> lines;
    // The age is counted from the same reading that is printed, not from the stored one, so the
    // two agree even if moving past a skipped hour changes the date.
    lines.append(PdfLine(DateTimeExtension::YYMMDDHHmmss(reading) + QStringLiteral(" (") +
                             ageText(pdfAge(reading, today)) + QStringLiteral(")"),
                         font));
    lines.append(PdfLine(QStringLiteral("GMT: ") + DateTimeExtension::YYMMDDHHmmss(result.gmt.time), font));
    if (chart.timeZoneType == TimeZoneType::ZONE) {
        // The shift is the printed reading minus GMT, in milliseconds. A reading of 14:30 against
        // GMT 12:30 gives 7,200,000, two hours ahead; a clock behind GMT gives a negative value.
        // Charts of the other time types print no shift line.
        const qint64 shift = reading.toMSecsSinceEpoch() - result.gmt.time.toMSecsSinceEpoch();
        lines.append(PdfLine(pick("Időeltolódás", "Time shift") + QStringLiteral(": ") +
                                 DurationExtension::toShortString(std::chrono::milliseconds(shift)),
                             font));
    }
    // A reading in the place's own sun time would otherwise pass for a zone's clock.
    if (chart.timeZoneType == TimeZoneType::LMT)
        lines.append(PdfLine(pick("Helyi középidő", "Local Mean Time"), font));
    else if (chart.timeZoneType == TimeZoneType::LAT)
        lines.append(PdfLine(pick("Helyi valódi idő", "Local Apparent Time"), font));
    return lines;
}

PdfLine armcLine(const CalculationResult& result, int size)
{
    return PdfLine(QStringLiteral("ARMC: ") + DoubleExtension::toTimeString(result.armc), pdfTextFont(size));
}

// Hidden ascendant and hidden house.
QList<PdfLine> hiddenLines(const CalculationResult& result, const QString& glyphFamily, int size, int glyphSize)
{
    const QFont font = pdfTextFont(size);
    // One scoring pass serves both lookups, so the hidden ascendant and the hidden house always
    // rest on the same scores. The result's ASC is dereferenced without a test and must be set.
    const ScoringMap scores = Calc::scoring(result.houses, result.planets);
    const std::optional<Zodiac> asc = Calc::hiddenAsc(NumExtension::toZodiac(result.ASC->longitude), scores);
    const std::optional<int> house = Calc::hiddenHouse(scores);
    const QString none = pick("nincs", "none");
    PdfLine ascLine(pick("Rejtett ASC", "Hidden ASC") + QStringLiteral(": "), font);
    // A found sign is a glyph letter and needs a second span in the glyph font. The word for
    // "none" is ordinary text, so it joins the first span; in the glyph font its letters would
    // come out as symbols.
    if (asc)
        ascLine.add(asc->value(), pdfGlyphFont(glyphFamily, glyphSize));
    else
        ascLine.spans.first().text += none;
    const QString houseText = house ? NumExtension::toHouseString(*house) + pick(". ház", ". house") : none;
    return {ascLine, PdfLine(pick("Rejtett ház", "Hidden house") + QStringLiteral(": ") + houseText, font)};
}

// Returns a reference into the chart, without a copy, so the chart must outlive its use. The
// constructors here call it before they build any line, so a chart that was never computed fails
// at once instead of printing a partial block.
const CalculationResult& resultOf(const RadixHoroscope& chart)
{
    if (!chart.result)
        throw std::runtime_error("The chart has no computed result");
    return *chart.result;
}

} // namespace

// Subtracts the years, then takes one off if this year's birthday is still ahead. Born on 15 June
// 1990, a person is 33 on 14 June 2024 and 34 the next day. A birth on 29 February counts as
// reached on 1 March in a common year. A day before the birth gives a negative number.
int pdfAge(const ChartDateTime& birth, const QDate& today)
{
    int age = today.year() - birth.year();
    if (today.month() < birth.month() || (today.month() == birth.month() && today.day() < birth.day()))
        --age;
    return age;
}

PdfAstrogram::PdfAstrogram(QImage image, double width) : m_image(std::move(image))
{
    // A null image counts as square, which avoids a division by zero and still gives the block a
    // size. For 1000 x 700 pixels and a width of 333, the ratio is about 1.4286 and the height is
    // floor(233.1) = 233.
    const double ratio = m_image.isNull() || m_image.height() == 0 ? 1.0 : double(m_image.width()) / m_image.height();
    m_size = QSizeF(width, std::floor(width / ratio));
    if (m_image.hasAlphaChannel()) {
        QImage opaque(m_image.size(), QImage::Format_RGB32);
        // A new QImage holds uninitialised pixels, so the white fill must come before the drawing;
        // transparent parts of the wheel then show white. The painter has to end before the image
        // it paints on is handed over.
        opaque.fill(Qt::white);
        QPainter p(&opaque);
        p.drawImage(0, 0, m_image);
        p.end();
        m_image = opaque;
    }
}

void PdfAstrogram::paint(QPainter& painter) const
{
    if (m_image.isNull())
        return;
    // Rounding the height down leaves the box slightly off the image's proportions, so the image
    // is fitted again instead of stretched. In a 333 x 233 box, a 1000 x 700 image becomes about
    // 332.86 x 233 and is centred with some 0.07 left free on each side.
    QSizeF fitted = m_image.size().toSizeF().scaled(m_size, Qt::KeepAspectRatio);
    const QRectF target(QPointF((m_size.width() - fitted.width()) / 2, (m_size.height() - fitted.height()) / 2), fitted);
    painter.drawImage(target, m_image);
}

// The base class wants its finished list of lines, so a lambda builds the list and is called on
// the spot in the initialiser. It runs before the object exists and must use only the
// constructor's arguments, never a member.
PdfHoroscopeData::PdfHoroscopeData(const QString& name, const RadixHoroscope& chart, const QString& glyphFamily,
                                   const QDate& today)
    : PdfTextColumn(
          [&] {
              const CalculationResult& result = resultOf(chart);
              QList<PdfLine> lines{PdfLine(name, pdfTextFont(12, true))};
              lines += dateLines(chart, result, 10, today);
              lines.append(armcLine(result, 10));
              lines += hiddenLines(result, glyphFamily, 10, 10);
              return lines;
          }(),
          Qt::AlignLeft)
{
}

// The house system is the caller's number, not one read from the result, so the caller must pass
// the one the chart was calculated with.
PdfLocationData::PdfLocationData(const CalculationResult& current, const QString& wheelTitle, int houseSystem)
    : PdfTextColumn({PdfLine(wheelTitle.toLower(), pdfTextFont(12, true)),
                     PdfLine(current.location.toString(), pdfTextFont(10)),
                     PdfLine(current.location.position.toString(), pdfTextFont(10)),
                     PdfLine(Utils::intToHouseSystem(houseSystem), pdfTextFont(10))},
                    Qt::AlignRight)
{
}

// Carries in one column what a single chart spreads over PdfHoroscopeData and PdfLocationData, in
// smaller type. A title in the result takes precedence over the chart's own name.
PdfSynastryHoroscopeData::PdfSynastryHoroscopeData(const RadixHoroscope& chart, const QString& glyphFamily,
                                                   bool rightHand, const QDate& today)
    : PdfTextColumn(
          [&] {
              const CalculationResult& result = resultOf(chart);
              QList<PdfLine> lines{PdfLine(result.title.value_or(chart.name()), pdfTextFont(12, true))};
              lines += dateLines(chart, result, 8, today);
              lines.append(PdfLine(result.location.toString(), pdfTextFont(8)));
              lines.append(PdfLine(result.location.position.toString(), pdfTextFont(8)));
              lines.append(armcLine(result, 8));
              lines += hiddenLines(result, glyphFamily, 8, 8);
              lines.append(PdfLine(Utils::intToHouseSystem(chart.houseSystem), pdfTextFont(8)));
              return lines;
          }(),
          rightHand ? Qt::AlignRight : Qt::AlignLeft)
{
}

namespace {

// Builds the three cells of one row: label, sign with angle, and decan. The last two are derived
// from the same longitude, so they can't drift apart. The retrograde mark is a smaller "r" in the
// glyph font, added to the label's line so that both are centred as one.
QList<PdfCell> positionRow(const QString& label, const QFont& labelFont, double longitude, const QString& glyphFamily,
                           bool retrograde)
{
    PdfCell head{PdfLine(label, labelFont, PdfColors::primary())};
    if (retrograde)
        head.line.add(QStringLiteral("r"), pdfGlyphFont(glyphFamily, 6, true), PdfColors::primary());
    PdfCell position;
    // Left alignment puts the signs of all rows under one another, however wide the angle after
    // them is.
    position.align = Qt::AlignLeft;
    position.line.add(NumExtension::toZodiac(longitude).value(), pdfGlyphFont(glyphFamily, 8));
    position.line.add(QStringLiteral(" ") + NumExtension::toZodiacAngle(longitude).toString(), pdfTextFont(8));
    PdfCell decan{PdfLine(NumExtension::toDecade(longitude).value(), pdfGlyphFont(glyphFamily, 8), PdfColors::green())};
    return {head, position, decan};
}

} // namespace

PdfPositionsTable::PdfPositionsTable(const CalculationResult& result, const QString& glyphFamily, const QString& heading)
    : m_grid(
          [] {
              PdfGridStyle s;
              // The widths add up to 115, the width that size() reports; a change here has to be
              // made there too.
              s.columns = {25, 65, 25};
              s.padding = QMarginsF(4, 2, 4, 2);
              s.innerLines = 0.5;
              s.outerLines = 0.5;
              return s;
          }(),
          [&] {
              QList<QList<PdfCell>> rows;
              // These are list positions, not house numbers: 0 to 2 are the first three cusps and
              // 9 to 11 the last three. The result must therefore hold twelve cusps. The printed
              // number comes from the cusp itself.
              for (int i : {0, 1, 2, 9, 10, 11}) {
                  const HouseCuspInfoPtr& cusp = result.houses.at(i);
                  rows.append(positionRow(NumExtension::toHouseString(cusp->house), pdfTextFont(8, true), cusp->longitude,
                                          glyphFamily, false));
              }
              const bool trueNode = App::settings().moonNodeType == MoonNodeType::TRUE;
              for (const PlanetInfoPtr& p : result.planets) {
                  // The descending node lies exactly opposite the ascending one, so its position
                  // follows from that row and it gets none of its own.
                  if (p->planet == Planet::MOON_DESC_NODE)
                      continue;
                  // With the true node chosen in the settings, the ascending node is shown by
                  // another letter of the glyph font. The setting is read here once, so changing
                  // it later doesn't alter a table already built.
                  const QString glyph = p->planet == Planet::MOON_ASC_NODE && trueNode ? QStringLiteral("y") : p->planet.value();
                  rows.append(positionRow(glyph, pdfGlyphFont(glyphFamily, 8, true), p->longitude, glyphFamily, p->retrograde));
              }
              return rows;
          }())
{
    if (!heading.isEmpty())
        m_heading = PdfLine(heading, pdfTextFont(10));
}

QSizeF PdfPositionsTable::size() const
{
    // The 6 points are the gap between heading and grid. paint() starts the grid at the same
    // offset, so both must change together, or the block would be placed by a height it doesn't
    // have.
    const QSizeF g = m_grid.size();
    return QSizeF(115, g.height() + (m_heading ? m_heading->height() + 6 : 0));
}

void PdfPositionsTable::paint(QPainter& painter) const
{
    double y = 0;
    const double w = size().width();
    if (m_heading) {
        m_heading->paint(painter, (w - m_heading->width()) / 2, 0);
        y = m_heading->height() + 6;
    }
    // The shift to the grid's place is undone afterwards, so the caller's painter gets its
    // position back.
    painter.save();
    painter.translate((w - m_grid.size().width()) / 2, y);
    m_grid.paint(painter);
    painter.restore();
}

// Draws at the painter's origin, so the painter must already stand at the cell's top-left corner,
// as PdfGrid arranges before it calls a cell's `under` function.
void paintPdfCorner(QPainter& painter)
{
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(6, 0);
    path.lineTo(0, 6);
    path.closeSubpath();
    painter.fillPath(path, PdfColors::corner());
}

namespace {

// An aspect with no colour in the settings is drawn black.
QColor aspectColor(Aspect aspect)
{
    return App::settings().colors.aspects.value(aspect, Qt::black);
}

// Prepares the frame and background of a cell; the caller adds the text. A null aspect is allowed
// and gives a plain cell with a thin frame. Within one degree the frame is 2 wide instead of 0.5,
// and an approaching aspect gets the corner mark beneath its glyph.
PdfCell aspectFrame(const AspectInfoPtr& aspect)
{
    PdfCell cell;
    cell.frame = aspect && aspect->withinOneDegree ? 2 : 0.5;
    if (aspect && aspect->direction == AspectDirection::APPROACHING)
        cell.under = [](QPainter& p, const QRectF&) { paintPdfCorner(p); };
    return cell;
}

PdfLine gridLabel(const QString& glyph, bool retrograde, const QString& glyphFamily, const QColor& color)
{
    PdfLine line(glyph, pdfGlyphFont(glyphFamily, 6, true), color);
    if (retrograde)
        line.add(QStringLiteral("r"), pdfGlyphFont(glyphFamily, 4, true), color);
    return line;
}

PdfGridStyle gridStyle(double columnWidth, int columns)
{
    PdfGridStyle s;
    s.columns = QList<double>(columns, columnWidth);
    // A fixed height overrides the one worked out from the text, so empty cells and cells with
    // small glyphs give rows of equal height.
    s.rowHeight = 15.2;
    return s;
}

} // namespace

AspectInfoPtr PdfAspects::findAspect(const CalculationResult& result, const QString& a, const QString& b)
{
    AspectInfoPtr found;
    for (const AspectInfoPtr& aspect : result.aspects) {
        if (!aspect->isBetweenByGlyph(a, b))
            continue;
        // The search can't stop at the first match, because a second one for the same pair makes
        // the answer null.
        if (found)
            return nullptr;
        found = aspect;
    }
    return found;
}

// Builds a staircase. The first row holds two labels; each later row holds one aspect cell for
// every label so far and ends with its own body's label, which then heads the column beneath it.
// Row i has i + 2 aspect cells and one label: 3 cells for i = 0 and 13 for i = 10, which is why
// the grid has 13 columns.
PdfAspects::PdfAspects(const CalculationResult& result, const QString& glyphFamily)
    : PdfGrid(gridStyle(15.2, 13), [&] {
          // Checked first because the loop below reads the bodies at positions 0 to 10.
          if (result.planets.size() < 11)
              throw std::runtime_error("The chart has fewer than eleven bodies");
          QList<QList<PdfCell>> rows;
          rows.append({PdfCell{gridLabel(QStringLiteral("n"), false, glyphFamily, PdfColors::primary())},
                       PdfCell{gridLabel(QStringLiteral("o"), false, glyphFamily, PdfColors::primary())}});
          QStringList columns{QStringLiteral("n"), QStringLiteral("o")};
          for (int i = 0; i < 11; ++i) {
              // The glyph comes from the index and the retrograde flag from the list position, so
              // the result must list its bodies in the order of Planet's indexes. Otherwise the
              // mark would land on the wrong body.
              const QString glyph = Planet::fromIndex(i).value();
              QList<PdfCell> row;
              for (const QString& column : columns) {
                  const AspectInfoPtr aspect = findAspect(result, column, glyph);
                  PdfCell cell = aspectFrame(aspect);
                  if (aspect)
                      cell.line = PdfLine(aspect->aspectType.value(), pdfGlyphFont(glyphFamily, 6), aspectColor(aspect->aspectType));
                  row.append(cell);
              }
              row.append(PdfCell{gridLabel(glyph, result.planets.at(i)->retrograde, glyphFamily, PdfColors::primary())});
              rows.append(row);
              // Added only after the row is complete, so a body is never compared with itself and
              // each pair appears once.
              columns.append(glyph);
          }
          return rows;
      }())
{
}

namespace {

// Fixes the order of both rows and columns: ascendant, midheaven, then eleven bodies, 13 points in
// all. The aspects() matrix is indexed in this order.
QList<AstroObjectPtr> gridPoints(const CalculationResult& result)
{
    if (result.planets.size() < 11)
        throw std::runtime_error("The chart has fewer than eleven bodies");
    QList<AstroObjectPtr> points{result.ASC, result.MC};
    for (int i = 0; i < 11; ++i)
        points.append(result.planets.at(i));
    return points;
}

// A point that isn't a PlanetInfo has no such flag; the cast then gives null and the answer is
// false.
bool isRetrograde(const AstroObjectPtr& point)
{
    const auto* planet = dynamic_cast<const PlanetInfo*>(point.get());
    return planet && planet->retrograde;
}

} // namespace

PdfSynastryAspects::PdfSynastryAspects(const RadixHoroscope& rowChart, const RadixHoroscope& columnChart,
                                       const QString& glyphFamily)
    : m_grid(gridStyle(276.64 / 14, 14), {})
{
    const QList<AstroObjectPtr> rowPoints = gridPoints(resultOf(rowChart));
    const QList<AstroObjectPtr> columnPoints = gridPoints(resultOf(columnChart));
    QList<QList<PdfCell>> rows;
    QList<PdfCell> header{PdfCell{}};
    for (const AstroObjectPtr& c : columnPoints)
        header.append(PdfCell{gridLabel(c->glyph, isRetrograde(c), glyphFamily, PdfColors::green())});
    rows.append(header);
    for (const AstroObjectPtr& r : rowPoints) {
        QList<AspectInfoPtr> results;
        QList<PdfCell> row{PdfCell{gridLabel(r->glyph, isRetrograde(r), glyphFamily, PdfColors::red())}};
        for (const AstroObjectPtr& c : columnPoints) {
            AspectInfoPtr aspect = Calc::aspect(r, c, 0.5);
            // An aspect of type NONE is turned into null before it is stored, so the frame, the
            // text and readers of aspects() have a single case for "no aspect".
            if (aspect && aspect->aspectType == Aspect::NONE)
                aspect = nullptr;
            results.append(aspect);
            PdfCell cell = aspectFrame(aspect);
            if (aspect) {
                // The comparison is by address, not by glyph, because the same body appears in
                // both charts with the same glyph. It decides which chart's colour the small
                // leading glyph takes.
                const bool rowFirst = aspect->earlier.get() == r.get();
                // The offset moves this glyph 1 to the left and 1.5 up, while the aspect glyph
                // after it stays where it would be without the offset.
                cell.line.add(aspect->earlier->glyph, pdfGlyphFont(glyphFamily, 4), rowFirst ? PdfColors::red() : PdfColors::green(),
                              QPointF(-1, -1.5));
                cell.line.add(aspect->aspectType.value(), pdfGlyphFont(glyphFamily, 6), aspectColor(aspect->aspectType));
            }
            row.append(cell);
        }
        m_aspects.append(results);
        rows.append(row);
    }
    m_grid = PdfGrid(gridStyle(276.64 / 14, 14), rows);
    m_columnName = PdfLine(columnChart.name(), pdfTextFont(10));
    m_rowName = PdfLine(rowChart.name(), pdfTextFont(10));
}

void PdfSynastryAspects::paint(QPainter& painter) const
{
    const QSizeF box = size();
    painter.save();
    // A name longer than its side is cut off at the block's edge instead of running into a
    // neighbour. Intersecting keeps the clip already set by the page; the default operation would
    // replace it.
    painter.setClipRect(QRectF(QPointF(0, 0), box), Qt::IntersectClip);
    const double column = 276.64;
    // The left 20 points are kept for the row chart's name, and 20 + 276.64 is the width that
    // size() reports. The column name is centred over the grid alone.
    m_columnName.paint(painter, 20 + (column - m_columnName.width()) / 2, 0);
    painter.save();
    painter.translate(20, m_columnName.height());
    m_grid.paint(painter);
    painter.restore();
    // The row chart's name reads upwards along the left side.
    painter.save();
    // The origin moves to the middle of the left strip before the turn, so the rotation pivots
    // there. Drawing from minus half the width and height then centres the name on that point.
    painter.translate(10, box.height() / 2);
    painter.rotate(-90);
    m_rowName.paint(painter, -m_rowName.width() / 2, -m_rowName.height() / 2);
    painter.restore();
    painter.restore();
}

QString pdfObjectGlyphs(const ScoringItem& item)
{
    QString text;
    // A score point is a variant; the generic lambda works for each kind it can hold as long as
    // that kind has a value() returning its letter.
    for (const ScorePoint& p : item.objects)
        text += std::visit([](const auto& v) { return v.value(); }, p);
    return text;
}

namespace {

QString scorePair(int a, int b)
{
    return QString::number(a) + QStringLiteral(" / ") + QString::number(b);
}

} // namespace

PdfScoringShortTable::PdfScoringShortTable(const QStringList& labels, const QList<ScoringItem>& items,
                                           const QString& glyphFamily)
    : PdfGrid(
          [] {
              PdfGridStyle s;
              s.columns = {40, 60, 30};
              s.padding = QMarginsF(2, 2, 2, 2);
              // Cells start at the top, so label, glyphs and scores begin level even if their
              // fonts differ in height.
              s.centerVertically = false;
              s.innerLines = 0.5;
              return s;
          }(),
          [&] {
              QList<QList<PdfCell>> rows;
              // Stops at the end of the shorter list, so a surplus label or item is left out.
              for (int i = 0; i < labels.size() && i < items.size(); ++i) {
                  const ScoringItem& item = items.at(i);
                  rows.append({PdfCell{PdfLine(labels.at(i), pdfTextFont(6, true)), Qt::AlignRight},
                               PdfCell{PdfLine(pdfObjectGlyphs(item), pdfGlyphFont(glyphFamily, 6))},
                               PdfCell{PdfLine(scorePair(item.score, item.score2), pdfTextFont(6, true))}});
              }
              return rows;
          }())
{
}

// The two scores are added up separately and never mixed. The row must be a valid index.
AstroObjectScore PdfScoringWideTable::sumRow(const QList<QList<ScoringItem>>& rows, int row)
{
    AstroObjectScore s;
    for (const ScoringItem& item : rows.at(row)) {
        s.score += item.score;
        s.score2 += item.score2;
    }
    return s;
}

AstroObjectScore PdfScoringWideTable::sumColumn(const QList<QList<ScoringItem>>& rows, int column)
{
    AstroObjectScore s;
    for (const QList<ScoringItem>& row : rows) {
        // Rows may differ in length; one that doesn't reach this column adds nothing to its total.
        if (column < row.size()) {
            s.score += row.at(column).score;
            s.score2 += row.at(column).score2;
        }
    }
    return s;
}

PdfScoringWideTable::PdfScoringWideTable(const QStringList& columnLabels, const QStringList& rowLabels,
                                         const QList<QList<ScoringItem>>& rows, const QString& glyphFamily)
    : PdfGrid(
          [] {
              PdfGridStyle s;
              // Five columns: row label, three buckets sharing 160 equally, and the row total. The
              // grid paints no cell beyond its last column, so the layout suits exactly three
              // column labels and three items a row.
              s.columns = {60, 160.0 / 3, 160.0 / 3, 160.0 / 3, 30};
              s.padding = QMarginsF(2, 2, 2, 2);
              s.innerLines = 0.5;
              return s;
          }(),
          [&] {
              QList<QList<PdfCell>> out;
              QList<PdfCell> header{PdfCell{}};
              for (const QString& label : columnLabels)
                  header.append(PdfCell{PdfLine(label, pdfTextFont(6, true))});
              header.append(PdfCell{});
              out.append(header);
              for (int r = 0; r < rowLabels.size() && r < rows.size(); ++r) {
                  QList<PdfCell> row{PdfCell{PdfLine(rowLabels.at(r), pdfTextFont(6, true)), Qt::AlignRight}};
                  for (const ScoringItem& item : rows.at(r)) {
                      PdfCell cell;
                      // A bucket without objects stays blank, but its cell is still added, or the
                      // cells after it would slip one column to the left. Its scores count in the
                      // totals all the same. A filled cell shows only the first score; the totals
                      // show both.
                      if (!item.objects.isEmpty()) {
                          cell.line.add(pdfObjectGlyphs(item), pdfGlyphFont(glyphFamily, 6));
                          cell.line.add(QStringLiteral(" (") + QString::number(item.score) + QStringLiteral(")"), pdfTextFont(6));
                      }
                      row.append(cell);
                  }
                  const AstroObjectScore total = sumRow(rows, r);
                  row.append(PdfCell{PdfLine(scorePair(total.score, total.score2), pdfTextFont(6, true))});
                  out.append(row);
              }
              // The empty cells at both ends stand under the row labels and the row totals, so the
              // column sums line up with their buckets. No grand total is printed.
              QList<PdfCell> totals{PdfCell{}};
              for (int c = 0; c < columnLabels.size(); ++c) {
                  const AstroObjectScore total = sumColumn(rows, c);
                  totals.append(PdfCell{PdfLine(scorePair(total.score, total.score2), pdfTextFont(6, true))});
              }
              totals.append(PdfCell{});
              out.append(totals);
              return out;
          }())
{
}

} // namespace orvelle
