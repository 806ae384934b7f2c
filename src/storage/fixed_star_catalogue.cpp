/*
 * Turns comma-separated star lines into one record per star, in the order a list shows them. A
 * first pass makes the records and gathers their names in a second list that runs parallel to
 * them; the names are then split into a main name and aliases. Sorting comes last, because the
 * lookup table and the name list refer to stars by their position before it.
 */
#include "storage/fixed_star_catalogue.h"

#include "core/log.h"
#include "storage/ephemeris_files.h"

#include <QFile>
#include <QHash>
#include <algorithm>

namespace orvelle {

namespace {

// An absent or unreadable column counts as 0, so a short line still gives a star.
double number(const QStringList& fields, int i)
{
    if (i >= fields.size())
        return 0;
    bool ok = false;
    const double v = fields[i].trimmed().toDouble(&ok);
    return ok ? v : 0;
}

} // namespace

QList<CatalogueStar> parseFixedStarCatalogue(const QString& text)
{
    QList<CatalogueStar> stars;
    QHash<QString, int> byKey;
    QList<QStringList> names;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char(','));
        const QString name = f[0].trimmed();
        const QString nomenclature = f.size() >= 2 ? f[1].trimmed() : QString();
        if (name.isEmpty() && nomenclature.isEmpty())
            continue;
        const QString key = nomenclature.isEmpty() ? name : nomenclature;
        // A later line of a known star adds its name and nothing else; position and magnitude stay
        // those of the first line. Lines "A,x" and "B,x" give one star named A with the alias B.
        if (const auto it = byKey.constFind(key); it != byKey.constEnd()) {
            QStringList& list = names[*it];
            if (!name.isEmpty() && !list.contains(name))
                list.append(name);
            continue;
        }
        CatalogueStar s;
        s.nomenclature = nomenclature;
        s.rightAscension = number(f, 3) + number(f, 4) / 60 + number(f, 5) / 3600;
        // The sign is read from the text: "-00" degrees is still south.
        const bool south = f.size() > 6 && f[6].trimmed().startsWith(QLatin1Char('-'));
        // The size is added up before the sign is applied: -16, 42, 58 gives 16 + 0.7 + 0.0161, so
        // -16.7161. Adding the minutes to -16 directly would give -15.2839.
        const double dec = std::abs(number(f, 6)) + number(f, 7) / 60 + number(f, 8) / 3600;
        s.declination = south ? -dec : dec;
        s.magnitude = number(f, 13);
        // The size before the append is the index the new star is about to get; stars and names
        // must grow together for it to fit both.
        byKey.insert(key, int(stars.size()));
        stars.append(s);
        names.append(name.isEmpty() ? QStringList() : QStringList{name});
    }
    for (int i = 0; i < stars.size(); ++i) {
        if (!names[i].isEmpty()) {
            stars[i].name = names[i].first();
            stars[i].aliases = names[i].mid(1);
        }
    }
    std::stable_sort(stars.begin(), stars.end(), [](const CatalogueStar& a, const CatalogueStar& b) {
        // Past this test both stars are named or both are unnamed, so the same kind of text is
        // compared.
        if (a.name.isEmpty() != b.name.isEmpty())
            return !a.name.isEmpty();
        const QString x = a.name.isEmpty() ? a.nomenclature.toLower() : a.name.toLower();
        const QString y = b.name.isEmpty() ? b.nomenclature.toLower() : b.name.toLower();
        return x < y; // code units, no locale
    });
    return stars;
}

QList<CatalogueStar> readFixedStarCatalogue(const QString& file)
{
    const QString path = file.isEmpty() ? EphemerisFiles::packagedFolder() + QStringLiteral("/sefstars.txt") : file;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        qCWarning(lcStorage).noquote() << QStringLiteral("Cannot read the star catalogue %1: %2").arg(path, in.errorString());
        return {};
    }
    return parseFixedStarCatalogue(QString::fromUtf8(in.readAll()));
}

} // namespace orvelle
