/*
 * Turns the table printed by the external mdb-export command into charts. parseFile runs the
 * command and passes its output to parseTable, which decodes the CSV, finds the columns by the
 * header row and sends each further row through the date and coordinate parsers to the chart
 * factory. A failed run, an empty table or a missing column throws and ends the file. A failure
 * inside a row only adds a problem line, and the next row is read.
 */
#include "io/import/formats/urano_millenium/urano_millenium_importer.h"

#include "io/import/format_value_parser.h"
#include "io/import/import_error.h"
#include "io/import/import_file_utils.h"
#include "io/import/imported_chart_factory.h"
#include "io/import/legacy_csv_reader.h"
#include "io/import/legacy_text_decoder.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <cmath>

namespace orvelle {

namespace {

// Error output past this size is still read, so the command is not held up by a full pipe, but it
// is thrown away.
constexpr qint64 kMaxErrorBytes = 64 * 1024;

// Runs the export with the path as one argument, never through a shell; the output is capped
// and the run bounded in time, and only this process is ever killed.
std::pair<int, std::pair<QByteArray, QByteArray>> runExport(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("mdb-export"), {path, QStringLiteral("Horoskope")}, QIODevice::ReadOnly);
    // FailedToStart means the program is missing or cannot be run, so that case alone names the
    // tool to install. Any other failure keeps Qt's own text.
    if (!process.waitForStarted(-1)) {
        if (process.error() == QProcess::FailedToStart)
            failFormat("Az Urano Millenium .MDB importálásához az MDB Tools mdb-export parancsa szükséges.");
        throw Error(process.errorString());
    }
    QByteArray out, err;
    QElapsedTimer clock;
    clock.start();
    // Waits after the kill so that the process has ended before the exception destroys the
    // QProcess. failFormat does not return, so the loop needs no break after a call to stop.
    auto stop = [&](const char* message) {
        process.kill();
        process.waitForFinished(-1);
        failFormat(message);
    };
    while (true) {
        // The state is taken before the reads: the pass that finds the process ended still
        // collects what is left in both channels, and only then leaves the loop.
        const bool running = process.state() != QProcess::NotRunning;
        out += process.readAllStandardOutput();
        const QByteArray more = process.readAllStandardError();
        // With 65000 bytes kept and 1000 new ones, only 536 are added, which fills the 65536
        // exactly.
        if (err.size() < kMaxErrorBytes)
            err += more.left(kMaxErrorBytes - err.size());
        // Tested after the append, so the buffer can pass the limit by one read before the run is
        // stopped.
        if (out.size() > UranoMilleniumHoroscopeImporter::kMaxOutputBytes)
            stop("Az mdb-export kimenete túl nagy.");
        if (!running)
            break;
        // Waits last 500 ms at most, or less near the end: at 119800 ms elapsed only 200 remain.
        // The short slices bring the loop back to drain the error channel and check the time even
        // when standard output is silent.
        const qint64 left = UranoMilleniumHoroscopeImporter::kTimeoutMs - clock.elapsed();
        if (left <= 0)
            stop("Az mdb-export nem fejeződött be időben.");
        // A false result means a timeout or an ended process. The zero wait lets QProcess notice
        // the exit without blocking, so the next pass sees NotRunning.
        if (!process.waitForReadyRead(int(std::min<qint64>(left, 500))))
            process.waitForFinished(0);
    }
    // After a crash the exit code means nothing, so it is not returned. A normal exit with a
    // nonzero code is left to parseFile.
    if (process.exitStatus() != QProcess::NormalExit)
        throw Error(process.errorString());
    return {process.exitCode(), {out, err}};
}

} // namespace

// Accepts "5.3.1950 14:30" and "1950-03-05T14:30", both with optional seconds; the time itself is
// required. The groups are reordered so that both give year, month, day. Only the shape is checked
// here, so a month of 13 gets through.
UranoMilleniumHoroscopeImporter::DateFields UranoMilleniumHoroscopeImporter::parseDate(const QString& text)
{
    static const QRegularExpression dayFirst(QStringLiteral(
        "\\A *([0-9]{1,2})\\.([0-9]{1,2})\\. *(-?[0-9]+) +([0-9]{1,2}):([0-9]{2})(?:[:.]([0-9]{2}))? *\\z"));
    static const QRegularExpression yearFirst(QStringLiteral(
        "\\A *(-?[0-9]+)-([0-9]{1,2})-([0-9]{1,2})[ T]([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))? *\\z"));
    auto n = [](const QRegularExpressionMatch& m, int i) { return FormatValueParser::number(m.captured(i)); };
    // A year beyond 64 bits reads as 0, which the factory refuses.
    if (const auto m = dayFirst.match(text); m.hasMatch())
        return {n(m, 3), n(m, 2), n(m, 1), n(m, 4), n(m, 5), n(m, 6)};
    if (const auto m = yearFirst.match(text); m.hasMatch())
        return {n(m, 1), n(m, 2), n(m, 3), n(m, 4), n(m, 5), n(m, 6)};
    failFormat("Érvénytelen Urano Millenium dátum.");
}

// The hemisphere letter splits the text: degrees before it, and after it the digits alone, two for
// minutes and two for seconds. "19ö05'30" gives the digits 0530 and so 19 + 5/60 + 30/3600, about
// 19.0917. West and south become negative.
double UranoMilleniumHoroscopeImporter::parseCoordinate(const QString& text, bool isLongitude)
{
    const QString t = FormatValueParser::trim(text).toLower();
    const QChar positive = isLongitude ? QChar(0x00F6) : QChar(u'n');
    const QChar negative = isLongitude ? QChar(u'w') : QChar(u's');
    // When the positive letter is absent the negative one is assumed; the index test below then
    // catches a text with neither, and one with no degrees before the letter.
    const QChar letter = t.contains(positive) ? positive : negative;
    const qsizetype at = t.indexOf(letter);
    if (at <= 0)
        failFormat("Érvénytelen Urano Millenium koordináta.");
    bool ok = false;
    const qint64 degrees = FormatValueParser::trim(t.left(at)).toLongLong(&ok);
    QString digits;
    for (const QChar c : QStringView(t).mid(at + 1))
        if (c >= u'0' && c <= u'9')
            digits += c;
    if (!ok || digits.isEmpty())
        failFormat("Érvénytelen Urano Millenium koordináta.");
    const int minutes = digits.left(2).toInt();
    const int seconds = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
    const qint64 limit = isLongitude ? 180 : 90;
    // The limit itself is allowed only without minutes or seconds: 180 degrees passes, 180 degrees
    // and 1 second does not. Signed degrees are refused because the letter alone gives the sign.
    if (minutes > 59 || seconds > 59 || degrees < 0 || degrees > limit
        || (degrees == limit && (minutes > 0 || seconds > 0)))
        failFormat("Érvénytelen Urano Millenium koordináta.");
    const double value = double(degrees) + minutes / 60.0 + seconds / 3600.0;
    return letter == negative ? -value : value;
}

QList<ImportedChart> UranoMilleniumHoroscopeImporter::parseFile(const QString& file, const QStringList&,
                                                                QStringList& problems,
                                                                const ImportContext& context) const
{
    // An absolute path does not begin with a dash, so the command cannot mistake a file name for
    // an option.
    const auto [exitCode, streams] = runExport(QFileInfo(file).absoluteFilePath());
    if (exitCode != 0) {
        const QString detail = FormatValueParser::trim(QString::fromUtf8(streams.second));
        throw FormatError(QStringLiteral("Az mdb-export nem tudta kiolvasni a Horoskope táblát.")
                          + (detail.isEmpty() ? QString() : u' ' + detail));
    }
    return parseTable(streams.first, file, problems, context.zoneLookup);
}

QList<ImportedChart> UranoMilleniumHoroscopeImporter::parseTable(const QByteArray& output, const QString& path,
                                                                 QStringList& problems, const ZoneLookup& zoneLookup)
{
    const QList<QStringList> rows = LegacyCsvReader::parse(LegacyTextDecoder::decodeUtf8OrLegacyFile(output));
    if (rows.isEmpty())
        failFormat("Az MDB fájl Horoskope táblája üres.");
    // Names are matched trimmed and in lower case. If a name occurs twice, the later column
    // replaces the earlier one.
    QHash<QString, qsizetype> columns;
    for (qsizetype i = 0; i < rows[0].size(); ++i)
        columns.insert(FormatValueParser::trim(rows[0][i]).toLower(), i);
    static const char* const required[] = {"name",  "geschlecht", "gregflag", "datum",      "zeitzone",
                                           "gmtzeitkorrektur", "land", "ort", "laenge", "breite",
                                           "quelle", "stichworte", "kommentar"};
    // All missing names are collected for one message. The lookups below depend on this check: for
    // an unknown name the hash would return 0 and the first column would be read instead.
    QStringList missing;
    for (const char* name : required)
        if (!columns.contains(QLatin1String(name)))
            missing << QLatin1String(name);
    if (!missing.isEmpty())
        throw FormatError(QStringLiteral("A Horoskope tábla hiányzó oszlopai: ") + missing.join(QStringLiteral(", "))
                          + u'.');

    const QString file = ImportFileUtils::baseName(path);
    QList<ImportedChart> charts;
    // Row 0 is the header, so r is also the record number shown in problem lines.
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const QStringList& row = rows[r];
        auto value = [&](const char* name) {
            // A row shorter than the header gives empty text for its missing cells. That rejects
            // the record for a date, offset or coordinate, but not for a name or note.
            const qsizetype i = columns.value(QLatin1String(name));
            return i < row.size() ? FormatValueParser::trim(row[i]) : QString();
        };
        try {
            const DateFields date = parseDate(value("datum"));
            bool ok = false;
            const double hours = value("gmtzeitkorrektur").replace(u',', u'.').toDouble(&ok);
            if (!ok || !std::isfinite(hours))
                failFormat("Érvénytelen Urano Millenium számadat.");
            const double longitude = parseCoordinate(value("laenge"), true);
            const double latitude = parseCoordinate(value("breite"), false);
            // parseCoordinate has already bounded both angles, so the limit that matters here is
            // 24 hours either way.
            if (std::abs(longitude) > 180 || std::abs(latitude) > 90 || std::abs(hours) > 24)
                failFormat("Érvénytelen Urano Millenium koordináta vagy időzóna.");

            const QString sex = value("geschlecht").toLower();
            QStringList notes;
            for (const char* name : {"quelle", "stichworte", "kommentar"})
                if (!value(name).isEmpty())
                    notes << value(name);
            QString description = notes.join(u'\n');
            const QString source = QStringLiteral("Forrás: Urano Millenium import\nÚtvonal: ") + path;
            description = description.isEmpty() ? source : description + QStringLiteral("\n\n") + source;
            const QString gregorian = value("gregflag").toUpper();

            ImportedChartFactory::Input in;
            in.year = date.year;
            in.month = date.month;
            in.day = date.day;
            in.hour = date.hour;
            in.minute = date.minute;
            in.second = date.second;
            in.name = value("name");
            in.sourcePath = path;
            in.formatTag = QStringLiteral("urano_millenium");
            // Hours become seconds: 1.5 gives 5400.
            in.zoneOffset = FormatValueParser::toInt(hours * 3600.0);
            in.genderId = sex == QLatin1String("m") ? 1 : sex == QLatin1String("w") ? 2 : 0;
            in.description = description;
            in.city = value("ort");
            in.country = value("land");
            in.position = GeoPosition(longitude, latitude, 0.0);
            in.timeZoneType = value("zeitzone").toUpper() == QLatin1String("GMT") ? TimeZoneType::GMT
                                                                                   : TimeZoneType::MANUAL;
            // Any other value, an empty one included, selects the Julian calendar.
            in.calendarType = (gregorian == QLatin1String("TRUE") || gregorian == QLatin1String("YES")
                               || gregorian == QLatin1String("1") || gregorian == QLatin1String("-1"))
                ? CalendarType::Gregorian
                : CalendarType::Julian;
            charts.append(ImportedChartFactory::create(in, zoneLookup));
        } catch (const std::exception& error) {
            problems.append(file + QStringLiteral(" \u00B7 ") + QString::number(r) + QStringLiteral(". rekord: ")
                            + shortImportError(error));
        }
    }
    return charts;
}

} // namespace orvelle
