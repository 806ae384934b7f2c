#pragma once
// The monthly ephemeris as one A4 landscape page: a title row, then a table of the days with the
// sidereal time and the longitude of every ephemeris column. The page is painted in points on any
// painter, so the PDF, the printer and a print preview share one routine.
#include "calc/monthly_ephemeris.h"

#include <QByteArray>
#include <QRectF>
#include <QString>

class QPainter;
class QPrinter;

namespace orvelle {

class EphemerisPdf {
public:
    // A4 turned to landscape, in points.
    static constexpr double pageWidth = 841.89;
    static constexpr double pageHeight = 595.28;

    // "január" .. "december" or "January" .. "December".
    static QString monthName(int month);
    // "Efemerida táblázat március 2024" / "Ephemeris table March 2024".
    static QString title(int year, int month);
    // "ephemeris-2024-03.pdf", also the print job's name.
    static QString fileName(int year, int month);
    // The longitude as the sign glyph (run in the glyph font), a blank and "05°03'", with the
    // seconds "22\"" added when asked.
    static QString angleText(double longitude, bool withSeconds);

    // Paints the page onto `page` (in points, the whole sheet) with a painter scaled from points
    // to the device's dots (its resolution / 72). Throws Error when the fonts cannot be loaded.
    static void paint(QPainter& painter, const QRectF& page, int year, int month, const QList<EphemerisDay>& days);
    // The document as PDF bytes. Throws Error on failure.
    static QByteArray write(int year, int month, const QList<EphemerisDay>& days);
    // Sets the printer to the same sheet and paints the page on it; true when painted.
    static bool print(QPrinter& printer, int year, int month, const QList<EphemerisDay>& days);
};

} // namespace orvelle
