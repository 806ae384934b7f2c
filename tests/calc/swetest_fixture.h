#pragma once
// Reader of the reference positions written by tools/make_swetest_fixture.sh.
#include "support/test_paths.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <map>
#include <vector>

namespace orvelle::test {

struct ReferenceChart {
    double jd = 0, longitude = 0, latitude = 0;
    // body -> longitude, latitude, speed, right ascension, declination
    std::map<int, std::vector<double>> planets;
    double siderealDegrees = 0;
    // letter -> cusps 1..12, asc, mc, armc, vertex, equatorial asc, co-asc Koch, co-asc Munkasey, polar asc
    std::map<char, std::vector<double>> houses;
    QString star;
    std::vector<double> starValues; // longitude, speed, right ascension, declination
};

inline std::vector<ReferenceChart> loadReferenceCharts()
{
    std::vector<ReferenceChart> charts;
    QFile file(sourceDir() + QStringLiteral("/tests/calc/fixtures/swetest_charts.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return charts;
    QTextStream in(&file);
    auto numbers = [](const QStringList& parts, int from) {
        std::vector<double> values;
        for (int i = from; i < parts.size(); ++i)
            values.push_back(parts[i].toDouble());
        return values;
    };
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(QLatin1Char('#')) || line.trimmed().isEmpty())
            continue;
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString kind = parts[0];
        if (kind == QLatin1String("chart")) {
            ReferenceChart c;
            c.jd = parts[1].toDouble();
            c.longitude = parts[2].toDouble();
            c.latitude = parts[3].toDouble();
            charts.push_back(c);
        } else if (kind == QLatin1String("planet")) {
            charts.back().planets[parts[1].toInt()] = numbers(parts, 2);
        } else if (kind == QLatin1String("sidtime")) {
            charts.back().siderealDegrees = parts[1].toDouble();
        } else if (kind == QLatin1String("houses")) {
            charts.back().houses[parts[1].at(0).toLatin1()] = numbers(parts, 2);
        } else if (kind == QLatin1String("star")) {
            charts.back().star = parts[1];
            charts.back().starValues = numbers(parts, 2);
        }
    }
    return charts;
}

// 0.01 arc-second in degrees.
constexpr double kArcsecHundredth = 0.01 / 3600.0;

// Difference of two angles in degrees, across the 0/360 seam.
inline double angleGap(double a, double b)
{
    double d = std::fmod(std::abs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

} // namespace orvelle::test
