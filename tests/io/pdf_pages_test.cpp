// The printed chart pages: where the blocks land, what the blocks hold, and the PDFs read back
// with poppler (information fields, page size, texts).
#include "support/print_fixtures.h"

#include "core/num_extension.h"
#include "io/printing/pdf_blocks.h"
#include "io/printing/pdf_document.h"
#include "io/printing/pdf_pages.h"
#include "wheel/astrogram_controller.h"
#include "wheel/astrogram_synastry_painter.h"
#include "wheel/fonts.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Starts each test with a controller showing one radix chart. A test that prints another chart has
// to replace current, the controller's result and its type together, so that the wheel and the
// texts describe the same chart.
class PdfPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        App::setSettings(Settings());
        App::setCurrentLanguageCode(QStringLiteral("hu"));
        Texts::init();
        Fonts::load();
        chart = computedChart(QStringLiteral("Ágnes"), ChartDateTime(1980, 6, 26, 18, 30));
        current = chart;
        controller.setResult(chart->result);
        controller.setType(AstrogramType::radix);
    }
    void TearDown() override {}

    // Adds the partner as the outer wheel and switches the type last, once the paint mode and the
    // outer result are there. The inner chart stays the one from SetUp, and partner is kept
    // because the pair page takes both charts as arguments.
    void showPair(SynastryPaintMode mode)
    {
        partner = computedChart(QStringLiteral("Béla"), ChartDateTime(1978, 2, 3, 7, 15));
        controller.setSynastryPaintMode(mode);
        controller.setOuterResult(partner->result);
        controller.setType(AstrogramType::synastry);
    }

    // The lambda captures the fixture and reads current at the time of the call, so assigning a
    // new chart to current is enough and the controller need not be rebuilt.
    AstrogramController controller{[this] { return current; }};
    RadixHoroscopePtr chart;
    RadixHoroscopePtr partner;
    HoroscopePtr current;
};

// One line of text per printed line, so a test can search for a fragment or split at the breaks
// and compare whole lines.
QString lineTexts(const PdfTextColumn& column)
{
    QStringList out;
    for (const PdfLine& l : column.lines())
        out << l.text();
    return out.join(QLatin1Char('\n'));
}

} // namespace

// The expected corners follow from a content width of about 555.276. A block is placed together
// with its insets as one box: 550 wide with a left inset of -115 makes a box of 435, centred at
// 60.138, and the inset then moves the block to -54.862. A box wider than the area starts at the
// left edge instead of being centred, which is why 650 with -45 lands at exactly -45.
TEST(PdfLayout, BlocksLandWhereTheirInsetBoxesPutThem)
{
    const QSizeF area = PdfPageFormat::contentSize();
    struct Case {
        const char* what;
        QSizeF block;
        PdfPlace place;
        // Left, top, right, bottom. Negative values push the block out over the edge of the
        // content area, and right and bottom insets count from the far edges: 280 + 130 gives the
        // 410 of the compass halves.
        QMarginsF insets;
        QPointF topLeft;
    } cases[] = {
        {"radix wheel", {550, 550}, PdfPlace::topCenter, {}, {2.6378, 0}},
        {"separated royal transit", {550, 550}, PdfPlace::topCenter, {-115, 80, 0, 0}, {-54.8622, 80}},
        {"pair in one wheel", {650, 650}, PdfPlace::topCenter, {-45, -45, 0, 0}, {-45, -45}},
        {"pair side by side", {750, 468}, PdfPlace::topCenter, {-100, 80, 0, 0}, {-100, 80}},
        {"compass halves", {130, 40}, PdfPlace::bottomRight, {0, 0, 280, 190}, {area.width() - 410, area.height() - 230}},
        {"quarters", {130, 40}, PdfPlace::bottomRight, {0, 0, 140, 190}, {area.width() - 270, area.height() - 230}},
        {"seasons", {130, 40}, PdfPlace::bottomRight, {0, 0, 0, 190}, {area.width() - 130, area.height() - 230}},
        {"aspects", {197.6, 180}, PdfPlace::bottomLeft, {120, 0, 0, 0}, {120, area.height() - 180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRectF r = placeBlock(c.block, c.place, c.insets, area);
        // The expected centred positions are rounded to four decimals, so exact equality would
        // fail.
        EXPECT_NEAR(r.left(), c.topLeft.x(), 1e-3);
        EXPECT_NEAR(r.top(), c.topLeft.y(), 1e-3);
        EXPECT_EQ(r.size(), c.block);
    }
}

// A decan includes its upper bound: exactly 10 degrees is still in the first, and one arc second
// more is in the second. The third decan of Sagittarius at 265 degrees gives Leo. Negative
// longitudes wrap around, so -5 is 355, or 25 degrees of Pisces.
TEST(PdfBlocksValues, DecansAndAges)
{
    struct Decan {
        double longitude;
        Zodiac sign;
        Zodiac decan;
    } decans[] = {
        {10.0, Zodiac::ARIES, Zodiac::ARIES},
        {10.0 + 1 / 3600.0, Zodiac::ARIES, Zodiac::LEO},
        {240 + 25.0, Zodiac::SAGITTARIUS, Zodiac::LEO},
        {-5.0, Zodiac::PISCES, Zodiac::SCORPIO},
    };
    for (const Decan& d : decans) {
        SCOPED_TRACE(d.longitude);
        EXPECT_EQ(NumExtension::toZodiac(d.longitude), d.sign);
        EXPECT_EQ(NumExtension::toDecade(d.longitude), d.decan);
    }
    const ChartDateTime born(2000, 6, 15, 12, 0);
    // The year counts as completed on the birthday itself, not the day before.
    EXPECT_EQ(pdfAge(born, QDate(2024, 6, 14)), 23);
    EXPECT_EQ(pdfAge(born, QDate(2024, 6, 15)), 24);
    // The year difference is 0 and the birthday is still ahead, which takes one off. Ages before
    // birth are not clamped to zero.
    EXPECT_EQ(pdfAge(ChartDateTime(2030, 12, 31), QDate(2030, 1, 1)), -1);

    // Texts have to be initialised again after each change of language. There is no fixture here,
    // so the test ends by putting Hungarian back itself.
    App::setCurrentLanguageCode(QStringLiteral("en"));
    Texts::init();
    EXPECT_EQ(Texts::get()->lblAge(0), QStringLiteral("0 years"));
    EXPECT_EQ(Texts::get()->lblAge(1), QStringLiteral("1 year"));
    EXPECT_EQ(Texts::get()->lblAge(35), QStringLiteral("35 years"));
    App::setCurrentLanguageCode(QStringLiteral("hu"));
    Texts::init();
    EXPECT_EQ(Texts::get()->lblAge(35), QStringLiteral("35 év"));
}

TEST(PdfDocumentInfo, FieldsAndFileNames)
{
    // A blank name is kept as it is in the information fields, while the file name below falls
    // back to a fixed one.
    const PdfInfo info = pdfChartInfo(QStringLiteral("   "), QString(), QStringLiteral("1.2.3"));
    EXPECT_EQ(info.title, QStringLiteral("   "));
    EXPECT_EQ(info.subject, QStringLiteral("   "));
    EXPECT_EQ(info.creator, QStringLiteral("Orvelle v1.2.3"));
    EXPECT_EQ(info.producer, info.creator);
    EXPECT_EQ(pdfFileName(QStringLiteral("   ")), QStringLiteral("chart.pdf"));
    EXPECT_EQ(pdfFileName(QString()), QStringLiteral("chart.pdf"));
    // Slashes and the leading dots each turn into an underscore, so the name cannot climb out of a
    // folder. The dots further in are kept, and the length stays at seven characters before the
    // extension.
    EXPECT_EQ(pdfFileName(QStringLiteral("../../x")), QStringLiteral("___.._x.pdf"));
    // Spaces around the name are trimmed, which is also why a name of spaces counts as empty.
    EXPECT_EQ(pdfFileName(QStringLiteral(" Anna ")), QStringLiteral("Anna.pdf"));
}

// In a PDF literal string a closing bracket ends the text and a backslash starts an escape, so
// this name, written raw, would break off after Anna and go on as an Author key. The real Author
// is checked as well because that is the field such a slip would overwrite.
TEST(PdfDocumentInfo, NamesThatLookLikePdfSyntaxStayText)
{
    // A page without blocks is enough to carry the fields.
    const QString name = QStringLiteral("Anna) /Author (x\\ Őz");
    const PdfDocument doc(pdfChartInfo(name, QStringLiteral("Kovács Éva"), QStringLiteral("2.0")), PdfPage());
    const auto fields = pdfInfoFields(doc.save());
    EXPECT_EQ(fields.value(QStringLiteral("Title")), name);
    EXPECT_EQ(fields.value(QStringLiteral("Subject")), name);
    EXPECT_EQ(fields.value(QStringLiteral("Author")), QStringLiteral("Kovács Éva"));
    EXPECT_EQ(fields.value(QStringLiteral("Creator")), QStringLiteral("Orvelle v2.0"));
    EXPECT_EQ(fields.value(QStringLiteral("Producer")), QStringLiteral("Orvelle v2.0"));
    EXPECT_EQ(fields.value(QStringLiteral("Pages")), QStringLiteral("1"));
    // Qt 6.4 writes the media box in whole points.
    EXPECT_TRUE(fields.value(QStringLiteral("Page size")).endsWith(QStringLiteral("(A4)")))
        << fields.value(QStringLiteral("Page size")).toStdString();
}

// The tests rely on the order of the blocks: the wheel is at index 0, and 6 to 8 are the three
// blocks along the bottom right with the insets 280, 140 and 0.
TEST_F(PdfPages, RadixPageReadsBackWithItsTextsAndFields)
{
    const PdfPage page = buildPdfRadixPage(controller, kGlyphs);
    ASSERT_EQ(page.blocks.size(), 11);
    const auto* wheel = dynamic_cast<const PdfAstrogram*>(page.blocks.at(0).block.get());
    // The page holds its blocks through a base type, so the cast has to be confirmed before the
    // image is read.
    ASSERT_TRUE(wheel);
    // The 6000 pixels are printed over 550 points, nearly 11 pixels to a point, which keeps the
    // lines sharp on paper.
    EXPECT_EQ(wheel->image().size(), QSize(6000, 6000));
    EXPECT_FALSE(wheel->image().hasAlphaChannel()) << "embedded opaque, on white";
    EXPECT_EQ(wheel->image().pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(wheel->size(), QSizeF(550, 550));
    EXPECT_NEAR(page.rectOf(0).left(), 2.64, 0.01);
    EXPECT_EQ(page.rectOf(0).top(), 0);
    const double right = PdfPageFormat::contentSize().width();
    EXPECT_NEAR(right - page.rectOf(6).right(), 280, 1e-6);
    EXPECT_NEAR(right - page.rectOf(7).right(), 140, 1e-6);
    EXPECT_NEAR(right - page.rectOf(8).right(), 0, 1e-6);

    const PdfDocument doc(pdfChartInfo(chart->name(), QString(), QStringLiteral("1.0.0")), page);
    const QByteArray pdf = doc.save();
    keepPdf(QStringLiteral("radix.pdf"), pdf);
    const auto fields = pdfInfoFields(pdf);
    EXPECT_EQ(fields.value(QStringLiteral("Title")), QStringLiteral("Ágnes"));
    EXPECT_EQ(fields.value(QStringLiteral("Subject")), QStringLiteral("Ágnes"));
    // An absent key also gives an empty string here, so this holds whether the field is left out
    // or written empty.
    EXPECT_EQ(fields.value(QStringLiteral("Author")), QString());
    EXPECT_EQ(fields.value(QStringLiteral("Pages")), QStringLiteral("1"));

    // Reading the words back shows more than that they were drawn: the accented letters return
    // correctly only if the embedded fonts map their glyphs to Unicode.
    const QString text = popplerOutput(QStringLiteral("pdftotext"), pdf);
    for (const char* expected : {"Ágnes", "ŐSZ", "POZITÍV", "GMT: ", "Időeltolódás: ", "ARMC: ", "radix", "Budapest, Hungary",
                                 "KARDINÁLIS", "MEGPRÓBÁLTATÁS"}) {
        SCOPED_TRACE(expected);
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected)));
    }
}

// Only a zone's clock has a time shift; a reading in the place's own sun time says which it is,
// in both chart columns.
TEST_F(PdfPages, TheTimeLinesSayWhichClockTheReadingIs)
{
    struct Case {
        TimeZoneType type;
        // Used only as present or null; the text looked for is chosen by language in the loop. A
        // null in any of these three means that such a line must not appear.
        const char* shift;
        const char* hungarian;
        const char* english;
    };
    const Case cases[] = {
        {TimeZoneType::ZONE, "Időeltolódás: +", nullptr, nullptr},
        {TimeZoneType::GMT, nullptr, nullptr, nullptr},
        {TimeZoneType::LMT, nullptr, "Helyi középidő", "Local Mean Time"},
        {TimeZoneType::LAT, nullptr, "Helyi valódi idő", "Local Apparent Time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.value());
        // Hides the fixture's chart, since the time zone type goes into the calculation and each
        // case needs its own.
        auto chart = computedChart(QStringLiteral("G"), ChartDateTime(1980, 6, 26, 18, 30), c.type);
        // The language is switched before the columns are built, because they take their wording
        // at that moment.
        for (const bool english : {false, true}) {
            App::setCurrentLanguageCode(english ? QStringLiteral("en") : QStringLiteral("hu"));
            Texts::init();
            for (const QString& lines : {lineTexts(PdfHoroscopeData(chart->name(), *chart, kGlyphs)),
                                         lineTexts(PdfSynastryHoroscopeData(*chart, kGlyphs, true))}) {
                EXPECT_TRUE(lines.contains(QStringLiteral("GMT: ")));
                EXPECT_EQ(lines.contains(english ? QStringLiteral("Time shift: +") : QStringLiteral("Időeltolódás: +")),
                          c.shift != nullptr);
                const char* said = english ? c.english : c.hungarian;
                // Goes through the names in both languages, so a wrong clock or a name in the
                // wrong language fails as well as a missing one. Whole lines are compared, not
                // fragments.
                for (const char* clock : {"Helyi középidő", "Helyi valódi idő", "Local Mean Time", "Local Apparent Time"})
                    EXPECT_EQ(lines.split(QLatin1Char('\n')).contains(QString::fromUtf8(clock)),
                              said && QString::fromUtf8(said) == QString::fromUtf8(clock))
                        << clock << "\n" << lines.toStdString();
            }
        }
    }
}

// A clock time the zone skipped prints as the header and the details show it: the reading past the
// gap (its date too when the day moves) and the offset in force at the instant, in both columns.
TEST_F(PdfPages, ASkippedClockTimePrintsAsTheReadingItIsCastFor)
{
    struct Case {
        GeoLocation place;
        ChartDateTime typed;
        const char* reading;
        const char* gmt;
        const char* shift;
        const char* typedText;
    };
    // The typed time is read with the offset before the gap, and the instant is then shown with
    // the one after it. Budapest: 2:30 at +1 is 1:30 GMT, which at +2 reads 3:30. Apia skipped 30
    // December entirely: 12:00 at -10 is 22:00 GMT, which at +14 reads 12:00 on the 31st.
    const Case cases[] = {
        {GeoLocation(QStringLiteral("Apia"), GeoPosition(-171.76, -13.83), QStringLiteral("Samoa"),
                     QStringLiteral("Pacific/Apia")),
         ChartDateTime(2011, 12, 30, 12, 0), "2011. 12. 31. 12:00:00", "GMT: 2011. 12. 30. 22:00:00", "+14:00:00",
         "2011. 12. 30. 12:00:00"},
        {GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("Hungary"),
                     QStringLiteral("Europe/Budapest")),
         ChartDateTime(1990, 3, 25, 2, 30), "1990. 03. 25. 03:30:00", "GMT: 1990. 03. 25. 01:30:00", "+2:00:00",
         "1990. 03. 25. 02:30:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reading);
        // Built by hand because each case brings its own place and time zone.
        RadixHoroscope::Options o;
        o.name = QStringLiteral("Gap");
        o.location = c.place;
        auto gap = std::make_shared<RadixHoroscope>(c.typed, o);
        gap->result = Calc::radixFromHoroscope(gap->chartFields());
        // The three assignments replace what SetUp put in; leaving one out would mix the old chart
        // into the page.
        current = gap;
        controller.setResult(gap->result);
        controller.setType(AstrogramType::radix);
        const PdfDocument doc(pdfChartInfo(gap->name(), QString(), QStringLiteral("1.0.0")),
                              buildPdfRadixPage(controller, kGlyphs));
        const QString text = popplerOutput(QStringLiteral("pdftotext"), doc.save());
        // Stops if the text could not be extracted, since the check below for an absent reading
        // would pass on empty output.
        ASSERT_TRUE(text.contains(QStringLiteral("ARMC: "))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.reading))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.gmt))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Időeltolódás: ") + QString::fromLatin1(c.shift))) << text.toStdString();
        EXPECT_FALSE(text.contains(QString::fromLatin1(c.typedText))) << "the typed reading never was";

        // The second column is checked from its lines directly, without going through a PDF.
        const QString column = lineTexts(PdfSynastryHoroscopeData(*gap, kGlyphs, true));
        EXPECT_TRUE(column.contains(QString::fromLatin1(c.reading))) << column.toStdString();
        EXPECT_TRUE(column.contains(QStringLiteral("Időeltolódás: ") + QString::fromLatin1(c.shift)));
    }
}

TEST_F(PdfPages, HiddenAscendantAndHouseLines)
{
    // Days of a year until one chart lacks a hidden ascendant and one has house 4.
    bool sawNoAsc = false;
    bool sawFourth = false;
    // Ends as soon as both cases have turned up. The two flags checked at the end make the test
    // fail if a year of charts contains neither or just one.
    for (int day = 0; day < 365 && !(sawNoAsc && sawFourth); ++day) {
        auto c = computedChart(QStringLiteral("x"), ChartDateTime(1990, 1, 1, 6, 0).addDays(day));
        const ScoringMap scores = Calc::scoring(c->result->houses, c->result->planets);
        const bool noAsc = !Calc::hiddenAsc(NumExtension::toZodiac(c->result->ASC->longitude), scores);
        const bool fourth = Calc::hiddenHouse(scores) == 4;
        // The column is built only for a day that brings a case not yet seen.
        if ((noAsc && !sawNoAsc) || (fourth && !sawFourth)) {
            const PdfHoroscopeData data(c->name(), *c, kGlyphs);
            // Positions 5 and 6 of the column are the hidden ascendant and the hidden house, so a
            // line inserted above them shifts both checks.
            const PdfLine& ascLine = data.lines().at(5);
            if (noAsc) {
                sawNoAsc = true;
                EXPECT_EQ(ascLine.text(), QStringLiteral("Rejtett ASC: nincs"));
                // Without a sign to show, the line is plain text in a single span.
                EXPECT_EQ(ascLine.spans.size(), 1);
            }
            if (fourth) {
                sawFourth = true;
                EXPECT_EQ(data.lines().at(6).text(), QStringLiteral("Rejtett ház: IV. ház"));
            }
        }
    }
    EXPECT_TRUE(sawNoAsc);
    EXPECT_TRUE(sawFourth);
}

// The height follows from the width and is cut to whole points: 375 * 750 / 600 = 468.75 becomes
// 468.
TEST(PdfAstrogramBlock, TransparentImagesGoOnWhiteAndKeepTheirProportions)
{
    QImage clear(600, 375, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    const PdfAstrogram block(clear, 750);
    EXPECT_EQ(block.size(), QSizeF(750, 468));
    EXPECT_FALSE(block.image().hasAlphaChannel());
    EXPECT_EQ(block.image().pixelColor(10, 10), QColor(Qt::white));
}

TEST_F(PdfPages, WheelRenderingGivesThePainterBackItsThemeAndDisc)
{
    const AstrogramPainterPtr painter = controller.painter();
    const ThemeData dark = DarkTheme::of().themeData;
    // The painter belongs to the controller and lives on after printing. Starting from the dark
    // theme makes a light one left behind by the rendering visible.
    painter->setTheme(dark);
    renderPdfWheel(*painter);
    EXPECT_EQ(painter->themeData.brightness(), Brightness::dark);
    EXPECT_TRUE(painter->drawBackground);
}

// The wheel is 650 wide in one mode and 750 in the other, both too wide to be centred with their
// insets, so its left edge is simply the inset.
TEST_F(PdfPages, PairPagesPlaceTheWheelByPaintMode)
{
    struct Case {
        SynastryPaintMode mode;
        QSizeF size;
        QPointF topLeft;
    } cases[] = {
        {SynastryPaintMode::innerOuter, {650, 650}, {-45, -45}},
        {SynastryPaintMode::separated, {750, 468}, {-100, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode.name().toStdString());
        showPair(c.mode);
        const PdfPage page = buildPdfSynastryPage(controller, *chart, *partner, kGlyphs);
        // The last block is read at index 5, so a shorter page has to stop the test here.
        ASSERT_EQ(page.blocks.size(), 6);
        EXPECT_EQ(page.blocks.at(0).block->size(), c.size);
        EXPECT_NEAR(page.rectOf(0).left(), c.topLeft.x(), 1e-6);
        EXPECT_NEAR(page.rectOf(0).top(), c.topLeft.y(), 1e-6);
        EXPECT_NEAR(page.rectOf(5).left(), 130, 1e-6);
    }
    // The controller still has the separated mode from the last case, so that is the layout in
    // this PDF.
    const QByteArray pdf = PdfDocument(pdfChartInfo(QStringLiteral("pair"), {}, QStringLiteral("1")),
                                       buildPdfSynastryPage(controller, *chart, *partner, kGlyphs))
                               .save();
    keepPdf(QStringLiteral("pair.pdf"), pdf);
    const QString text = popplerOutput(QStringLiteral("pdftotext"), pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Ágnes")));
    EXPECT_TRUE(text.contains(QStringLiteral("Béla")));
}

TEST_F(PdfPages, RoyalTransitWheelLeftSeparatedMovesLeftAndDown)
{
    showPair(SynastryPaintMode::separated);
    // Has to follow showPair, which ends by setting the synastry type. The page then comes from
    // the radix builder although the painter draws two charts.
    controller.setType(AstrogramType::royalTransit);
    ASSERT_TRUE(isTwoChartPainter(*controller.painter()));
    const PdfPage page = buildPdfRadixPage(controller, kGlyphs);
    EXPECT_EQ(page.blocks.at(0).block->size(), QSizeF(550, 550));
    // The inset of -115 makes the box 435 wide; centred it starts at 60.14, which leaves the wheel
    // at -54.86.
    EXPECT_NEAR(page.rectOf(0).left(), -54.86, 0.01);
    EXPECT_NEAR(page.rectOf(0).top(), 80, 1e-6);
}
