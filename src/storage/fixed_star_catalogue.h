#pragma once
// The star catalogue the ephemeris ships ("sefstars.txt"), read for the fixed-star choice:
// one record per designation, the names of its lines as name and aliases.
#include <QList>
#include <QString>
#include <QStringList>

namespace orvelle {

struct CatalogueStar {
    QString name; // empty: no traditional name
    QStringList aliases;
    QString nomenclature;
    double rightAscension = 0; // hours
    double declination = 0;    // degrees, negative south
    double magnitude = 0;

    // The key of the star in the choice: its name, or ", " and its designation.
    QString key() const { return name.isEmpty() ? QStringLiteral(", ") + nomenclature : name; }
};

// Parses the catalogue text: comments and blank lines skipped, lines grouped by designation
// (or name), named stars first by lower-cased name, then the others by designation.
QList<CatalogueStar> parseFixedStarCatalogue(const QString& text);
// Reads the shipped catalogue; an unreadable file logs one line and gives none.
QList<CatalogueStar> readFixedStarCatalogue(const QString& file = QString());

} // namespace orvelle
