#pragma once
// The blocks of the printed chart pages: the wheel image, the chart data columns, the positions
// table, the aspect grids and the scoring tables.
#include "calc/chart_analyses.h"
#include "core/chart/calculation_result.h"
#include "io/printing/pdf_layout.h"
#include "storage/horoscope.h"

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <optional>

namespace orvelle {

namespace PdfColors {
inline QColor primary() { return QColor(0x59, 0xB6, 0xF2); }
inline QColor green() { return QColor(0x2E, 0x7D, 0x32); }
inline QColor red() { return QColor(0xFF, 0x52, 0x52); }
inline QColor grey() { return QColor(0xBD, 0xBD, 0xBD); }
inline QColor corner() { return QColor(0xF1, 0xC4, 0x0F); }
} // namespace PdfColors

// Whole years from a birth reading to a day: one less before the birthday.
int pdfAge(const ChartDateTime& birth, const QDate& today);

// The wheel image, opaque on white: a PDF writer embeds that several times faster than one
// with an alpha channel, and on paper the two look the same. The box is `width` wide and
// floor(width / aspect) high; the image is fitted into it, centred.
class PdfAstrogram : public PdfBlock {
public:
    PdfAstrogram(QImage image, double width);
    QSizeF size() const override { return m_size; }
    void paint(QPainter& painter) const override;
    const QImage& image() const { return m_image; }

private:
    QImage m_image;
    QSizeF m_size;
};

// Name, date and age, GMT, time shift, ARMC, hidden ascendant and hidden house of the chart.
class PdfHoroscopeData : public PdfTextColumn {
public:
    PdfHoroscopeData(const QString& name, const RadixHoroscope& chart, const QString& glyphFamily,
                     const QDate& today = QDate::currentDate());
};

// The wheel title, the place, its coordinates and the house system.
class PdfLocationData : public PdfTextColumn {
public:
    PdfLocationData(const CalculationResult& current, const QString& wheelTitle, int houseSystem);
};

// One chart of the pair, left- or right-aligned.
class PdfSynastryHoroscopeData : public PdfTextColumn {
public:
    PdfSynastryHoroscopeData(const RadixHoroscope& chart, const QString& glyphFamily, bool rightHand,
                             const QDate& today = QDate::currentDate());
};

// Cusps of houses 1-3 and 10-12 and the bodies with sign, position and decan; optional heading.
class PdfPositionsTable : public PdfBlock {
public:
    PdfPositionsTable(const CalculationResult& result, const QString& glyphFamily, const QString& heading = {});
    QSizeF size() const override;
    void paint(QPainter& painter) const override;
    const PdfGrid& grid() const { return m_grid; }

private:
    std::optional<PdfLine> m_heading;
    PdfGrid m_grid;
};

// The applying-aspect mark: a 6 x 6 triangle over the top-left half of a cell.
void paintPdfCorner(QPainter& painter);

// The triangular aspect grid of one chart.
class PdfAspects : public PdfGrid {
public:
    PdfAspects(const CalculationResult& result, const QString& glyphFamily);
    // The one aspect between the two glyphs, or null when none or more than one.
    static AspectInfoPtr findAspect(const CalculationResult& result, const QString& a, const QString& b);
};

// The square grid of aspects between two charts, names along its top and its left side.
class PdfSynastryAspects : public PdfBlock {
public:
    PdfSynastryAspects(const RadixHoroscope& rowChart, const RadixHoroscope& columnChart, const QString& glyphFamily);
    QSizeF size() const override { return QSizeF(296.64, 228); }
    void paint(QPainter& painter) const override;
    // Row point r against column point c (ascendant, midheaven, Sun .. ascending node).
    const QList<QList<AspectInfoPtr>>& aspects() const { return m_aspects; }
    const PdfGrid& grid() const { return m_grid; }

private:
    QList<QList<AspectInfoPtr>> m_aspects;
    PdfGrid m_grid;
    PdfLine m_columnName;
    PdfLine m_rowName;
};

// A list of labelled buckets: label, object glyphs, "score / score2".
class PdfScoringShortTable : public PdfGrid {
public:
    PdfScoringShortTable(const QStringList& labels, const QList<ScoringItem>& items, const QString& glyphFamily);
};

// A matrix of buckets with row and column totals.
class PdfScoringWideTable : public PdfGrid {
public:
    PdfScoringWideTable(const QStringList& columnLabels, const QStringList& rowLabels,
                        const QList<QList<ScoringItem>>& rows, const QString& glyphFamily);
    static AstroObjectScore sumRow(const QList<QList<ScoringItem>>& rows, int row);
    static AstroObjectScore sumColumn(const QList<QList<ScoringItem>>& rows, int column);
};

// The letters of a bucket's objects, in order.
QString pdfObjectGlyphs(const ScoringItem& item);

} // namespace orvelle
