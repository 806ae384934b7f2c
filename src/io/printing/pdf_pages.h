#pragma once
// The two printed chart pages: a chart with its wheel, data, positions, aspects and scores, and
// a pair with both charts' data and positions and the aspects between them.
#include "io/printing/pdf_layout.h"
#include "storage/horoscope.h"
#include "wheel/astrogram_controller.h"

#include <QImage>
#include <QDate>

namespace orvelle {

// Renders the wheel 6000 pixels wide (6000 x floor(6000 h / w)) in the light theme without its
// background disc, framed as the saved wheel image, on white. The painter gets its own theme
// and disc back however the rendering ends.
QImage renderPdfWheel(AstrogramPainter& painter);

// The wheel block's width: 750 for side-by-side charts, 650 for two charts in one wheel, else
// 550 (the royal-transit wheel is printed as one chart).
double pdfAstrogramWidth(const AstrogramPainter& painter, AstrogramType type, SynastryPaintMode mode);

// Whether the painter draws two charts, and whether as separate wheels.
bool isTwoChartPainter(const AstrogramPainter& painter);
bool isSeparatedPainter(const AstrogramPainter& painter, SynastryPaintMode mode);

// The page of the controller's current chart. Throws when the wheel has no painter or result.
PdfPage buildPdfRadixPage(AstrogramController& controller, const QString& glyphFamily,
                          const QDate& today = QDate::currentDate());

// The page of two charts, each with its computed chart.
PdfPage buildPdfSynastryPage(AstrogramController& controller, const RadixHoroscope& inner, const RadixHoroscope& outer,
                             const QString& glyphFamily, const QDate& today = QDate::currentDate());

} // namespace orvelle
