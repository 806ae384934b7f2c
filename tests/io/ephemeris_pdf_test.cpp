// The ephemeris PDF written and read back with poppler's tools.
#include "calc/monthly_ephemeris.h"
#include "core/text/texts.h"
#include "core/time/date_time_extension.h"
#include "io/exporters/ephemeris_pdf.h"
#include "wheel/fonts.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvelle;

namespace {

QString run(const QString& program, const QStringList& args)
{
    // The wait has no time limit. Standard error is dropped, and a tool that cannot start yields
    // an empty string, so the caller's checks on the text fail rather than the helper.
    QProcess p;
    p.start(program, args);
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(EphemerisPdf, OneLandscapeA4PageWithTheTitleTheMonthAndEveryDay)
{
    Fonts::load();
    const auto days = Ephemeris::calculateMonth(2024, 3);
    ASSERT_TRUE(days);
    EXPECT_EQ(EphemerisPdf::fileName(2024, 3), QStringLiteral("ephemeris-2024-03.pdf"));
    EXPECT_EQ(EphemerisPdf::fileName(2025, 1), QStringLiteral("ephemeris-2025-01.pdf"));
    const QByteArray bytes = EphemerisPdf::write(2024, 3, *days);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("e.pdf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Closing flushes the buffered bytes, which the separate poppler processes need in order to
    // read the whole file.
    f.close();

    const QString info = run(QStringLiteral("pdfinfo"), {path});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    // A4 on its side is 841.89 x 595.28 points; the pattern takes 841 or 842 with or without .89,
    // and any decimals after 595.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+84[12](\\.89)? x 595")))) << info.toStdString();
    EXPECT_TRUE(info.contains(EphemerisPdf::title(2024, 3))) << info.toStdString();

    // With -layout the values of one table row stay on one text line, which the search below
    // relies on; the final "-" sends the text to standard output.
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("2024. ") + EphemerisPdf::monthName(3))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("00:00 UT")));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const EphemerisDay& d : *days) {
        const QString sidereal = DoubleExtension::toTimeString(d.siderealTime);
        bool found = false;
        // The space after the day number keeps day 1 from matching the rows of days 10 to 19.
        // Sidereal time and day must stand on the same line.
        for (const QString& line : lines)
            if (line.contains(sidereal) && line.trimmed().startsWith(QString::number(d.day) + QLatin1Char(' ')))
                found = true;
        EXPECT_TRUE(found) << "day " << d.day;
    }
}
