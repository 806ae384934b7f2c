#pragma once
// Charts for the printed pages and the readers of the PDFs they give (poppler's pdfinfo and
// pdftotext, run on a real file).
#include "calc/calc.h"
#include "core/app.h"
#include "core/settings/settings.h"
#include "core/text/texts.h"
#include "storage/horoscope.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

namespace orvelle::test {

// The glyph font's family, the one the printed blocks are given.
inline const QString kGlyphs = QStringLiteral("Orvel");

inline RadixHoroscopePtr computedChart(const QString& name, const ChartDateTime& when,
                                       TimeZoneType zoneType = TimeZoneType::ZONE)
{
    RadixHoroscope::Options o;
    o.name = name;
    o.location = GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("Hungary"),
                             QStringLiteral("Europe/Budapest"), 3600);
    o.timeZoneType = zoneType;
    auto chart = std::make_shared<RadixHoroscope>(when, o);
    chart->result = Calc::radixFromHoroscope(chart->chartFields());
    return chart;
}

// Keeps a copy of a PDF for looking at when ORVELLE_KEEP_PDF names a folder.
inline void keepPdf(const QString& name, const QByteArray& pdf)
{
    const QString folder = qEnvironmentVariable("ORVELLE_KEEP_PDF");
    if (folder.isEmpty())
        return;
    QFile f(folder + QLatin1Char('/') + name);
    if (f.open(QIODevice::WriteOnly))
        f.write(pdf);
}

// Runs a poppler tool on the bytes written to a file; its standard output.
inline QString popplerOutput(const QString& tool, const QByteArray& pdf, QStringList arguments = {})
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.pdf"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size())
        return {};
    f.close();
    QProcess p;
    arguments << path;
    if (tool == QStringLiteral("pdftotext"))
        arguments << QStringLiteral("-");
    p.start(tool, arguments);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// "Title:   Anna" lines of pdfinfo as a map (a field poppler leaves out reads as empty).
inline QMap<QString, QString> pdfInfoFields(const QByteArray& pdf)
{
    QMap<QString, QString> fields;
    const QString out = popplerOutput(QStringLiteral("pdfinfo"), pdf);
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0)
            fields.insert(line.left(colon), line.mid(colon + 1).trimmed());
    }
    return fields;
}

} // namespace orvelle::test
