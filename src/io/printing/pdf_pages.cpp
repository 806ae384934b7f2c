/*
 * Builds the two printable chart pages by rendering the controller's wheel to a large image and
 * placing data, position, aspect and score blocks around it. Both builders check what they need
 * and throw before any rendering, load the fonts, and then add the wheel first, so that later
 * blocks are drawn over it. The rendering borrows the controller's own painter: background drawing
 * is settled first, the light theme is set, the wheel is recorded as drawing commands and replayed
 * onto an image, and a guard restores the painter. Offsets are insets in points from a corner of
 * the content area.
 */
#include "io/printing/pdf_pages.h"

#include "calc/calc.h"
#include "core/text/texts.h"
#include "io/printing/pdf_blocks.h"
#include "wheel/astrogram_synastry_painter.h"
#include "wheel/fonts.h"
#include "wheel/themes.h"
#include "wheel/wheel_renderer.h"

#include <QPainter>
#include <QPicture>

#include <cmath>

namespace orvelle {

namespace {

// Gives the painter back its theme and disc on every way out of the rendering.
class PainterThemeGuard {
public:
    // The theme is copied here, so the guard must be built before the painter is given another
    // one.
    explicit PainterThemeGuard(AstrogramPainter& painter) : m_painter(painter), m_theme(painter.themeData) {}
    ~PainterThemeGuard()
    {
        m_painter.setTheme(m_theme);
        m_painter.drawBackground = true;
    }
    // A copy would reset the painter a second time, when the copy went away.
    PainterThemeGuard(const PainterThemeGuard&) = delete;
    PainterThemeGuard& operator=(const PainterThemeGuard&) = delete;

private:
    AstrogramPainter& m_painter;
    ThemeData m_theme;
};

// Keeps the order given, as labels and scores are matched by position alone. The literals hold
// accented letters, hence the UTF-8 decoding before the upper-casing.
QStringList upper(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    QStringList out;
    for (const auto& [hu, en] : pairs)
        out << Texts::pick(QString::fromUtf8(hu), QString::fromUtf8(en)).toUpper();
    return out;
}

QList<ScoringItem> items(const ScoringMap& scores, std::initializer_list<const char*> keys)
{
    QList<ScoringItem> out;
    for (const char* k : keys)
        out.append(scores.at(QString::fromLatin1(k)));
    return out;
}

// One inner list per row, each score found under row, underscore, column: "fire" and "cardinal"
// read "fire_cardinal".
QList<QList<ScoringItem>> matrix(const ScoringMap& scores, const QStringList& rows, const QStringList& columns)
{
    QList<QList<ScoringItem>> out;
    for (const QString& r : rows) {
        QList<ScoringItem> row;
        for (const QString& c : columns)
            row.append(scores.at(r + QLatin1Char('_') + c));
        out.append(row);
    }
    return out;
}

// The image keeps its 6000 pixels whatever the printed width, so at 550 points it has about 785
// pixels to the inch.
std::shared_ptr<PdfAstrogram> wheelBlock(AstrogramController& controller)
{
    const AstrogramPainterPtr painter = controller.painter();
    if (!painter)
        throw std::runtime_error("The wheel has no painter");
    const double width = pdfAstrogramWidth(*painter, controller.type(), controller.synastryPaintMode());
    return std::make_shared<PdfAstrogram>(renderPdfWheel(*painter), width);
}

} // namespace

bool isTwoChartPainter(const AstrogramPainter& painter)
{
    return dynamic_cast<const AstrogramSynastryPainter*>(&painter) != nullptr;
}

bool isSeparatedPainter(const AstrogramPainter& painter, SynastryPaintMode mode)
{
    // The mode alone does not decide: it may say separated while the painter draws a single chart.
    return isTwoChartPainter(painter) && mode == SynastryPaintMode::separated;
}

double pdfAstrogramWidth(const AstrogramPainter& painter, AstrogramType type, SynastryPaintMode mode)
{
    if (!isTwoChartPainter(painter) || type == AstrogramType::royalTransit)
        return 550;
    return mode == SynastryPaintMode::separated ? 750 : 650;
}

QImage renderPdfWheel(AstrogramPainter& painter)
{
    const double w = painter.width();
    const double h = painter.height();
    const double W = 6000;
    // A painter of 1000 by 500 gives 6000 by 3000. Both sizes are divisors here and below, so
    // neither may be zero.
    const double H = std::floor(W / (w / h));
    // The window's wheel may be drawing this painter in the background.
    WheelRenderer::settle();
    // Stands after the settling and before the first change, so the painter is also restored when
    // the allocation below throws.
    PainterThemeGuard guard(painter);
    painter.setTheme(LightTheme::of().themeData);
    painter.drawBackground = false;
    // Straight onto white: an opaque image is what the page embeds, and the PNG round trip
    // of 36 million pixels cost more than the rendering itself.
    QImage image(int(W), int(H), QImage::Format_RGB32);
    // Four bytes a pixel make a square wheel about 144 MB, and Qt reports a failed allocation only
    // as a null image.
    if (image.isNull())
        throw std::runtime_error("The wheel image could not be allocated");
    // A new QImage has undefined pixels, and with the disc off the wheel does not cover them.
    image.fill(Qt::white);
    // The framing of the saved wheel image: margins of w / 2 and h / 2 output pixels.
    const double k = std::min((W - w) / w, (H - h) / h);
    // For 1000 by 500, k is 5 and the origin moves to (500, 250), so the wheel fills 500 to 5500
    // of the 6000 pixels. The inner scope ends the recorder, which completes the picture before it
    // is replayed.
    QPicture picture;
    {
        QPainter recorder(&picture);
        recorder.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        recorder.translate(w / 2 + (W - w - w * k) / 2, h / 2 + (H - h - h * k) / 2);
        recorder.scale(k, k);
        painter.paint(recorder, QSizeF(w, h));
    }
    // The lambda holds the image and picture by reference, so the work has to be over when this
    // call returns. The canvas ends inside it, before the image is handed out.
    WheelRenderer::runRasterWork([&] {
        QPainter canvas(&image);
        canvas.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        canvas.drawPicture(0, 0, picture);
    });
    return image;
}

PdfPage buildPdfRadixPage(AstrogramController& controller, const QString& glyphFamily, const QDate& today)
{
    const AstrogramPainterPtr painter = controller.painter();
    if (!painter)
        throw std::runtime_error("The wheel has no painter");
    const bool separated = isSeparatedPainter(*painter, controller.synastryPaintMode());
    const std::optional<CalculationResult> current = controller.currentResult();
    if (!current)
        throw std::runtime_error("The wheel has no chart");
    const HoroscopePtr open = controller.currentChart();
    // The chart in use depends on the paint mode and may differ from the open one: the page takes
    // the name from the open chart, and the house system and other chart data from this one.
    const RadixHoroscopePtr chart = RadixHoroscope::inUse(open, controller.synastryPaintMode());
    if (!open || !chart)
        throw std::runtime_error("No chart is open");
    const ScoringMap scores = Calc::scoring(current->houses, current->planets);
    Fonts::load();

    PdfPage page;
    // The separated wheel is 750 points wide on a content area of about 555, so the left inset of
    // -115 lets it run over both sides, where the page clips it.
    page.add(wheelBlock(controller), PdfPlace::topCenter, separated ? QMarginsF(-115, 80, 0, 0) : QMarginsF());
    page.add(std::make_shared<PdfHoroscopeData>(open->name(), *chart, glyphFamily, today), PdfPlace::topLeft);
    page.add(std::make_shared<PdfLocationData>(*current, controller.title(), chart->houseSystem), PdfPlace::topRight);
    page.add(std::make_shared<PdfPositionsTable>(*current, glyphFamily), PdfPlace::bottomLeft);
    // Shares its corner with the positions table; the 120 points move it to the right of that
    // table.
    page.add(std::make_shared<PdfAspects>(*current, glyphFamily), PdfPlace::bottomLeft, QMarginsF(120, 0, 0, 0));

    auto shortTable = [&](QStringList labels, QList<ScoringItem> buckets) {
        return std::make_shared<PdfScoringShortTable>(labels, buckets, glyphFamily);
    };
    // The score tables stack up from the bottom right corner by their bottom insets: 10, 100, 190
    // and 255.
    page.add(shortTable(upper({{"Pozitív", "Positive"}, {"Negatív", "Negative"}}), items(scores, {"positive", "negative"})),
             PdfPlace::bottomRight, QMarginsF(0, 0, 0, 255));
    // This table and the next two form one row at 190, set 140 points apart by right insets of
    // 280, 140 and 0.
    page.add(shortTable(upper({{"Dél", "South"}, {"Észak", "North"}, {"Kelet", "East"}, {"Nyugat", "West"}}),
                        items(scores, {"south", "north", "east", "west"})),
             PdfPlace::bottomRight, QMarginsF(0, 0, 280, 190));
    page.add(shortTable(upper({{"I. negyed", "I. quarter"}, {"II. negyed", "II. quarter"}, {"III. negyed", "III. quarter"},
                               {"IV. negyed", "IV. quarter"}}),
                        items(scores, {"quarter_I", "quarter_II", "quarter_III", "quarter_IV"})),
             PdfPlace::bottomRight, QMarginsF(0, 0, 140, 190));
    page.add(shortTable(upper({{"Tavasz", "Spring"}, {"Nyár", "Summer"}, {"Ősz", "Autumn"}, {"Tél", "Winter"}}),
                        items(scores, {"spring", "summer", "autumn", "winter"})),
             PdfPlace::bottomRight, QMarginsF(0, 0, 0, 190));

    const QStringList modalities{QStringLiteral("cardinal"), QStringLiteral("fixed"), QStringLiteral("mutable")};
    const QStringList elements{QStringLiteral("fire"), QStringLiteral("earth"), QStringLiteral("air"), QStringLiteral("water")};
    // The first labels name the matrix's three columns and the second its four rows, while matrix
    // itself takes rows first. Reordering a label list means reordering its keys too.
    page.add(std::make_shared<PdfScoringWideTable>(
                 upper({{"Kardinális", "Cardinal"}, {"Szilárd", "Fixed"}, {"Változó", "Mutable"}}),
                 upper({{"Tűz", "Fire"}, {"Föld", "Earth"}, {"Levegő", "Air"}, {"Víz", "Water"}}),
                 matrix(scores, elements, modalities), glyphFamily),
             PdfPlace::bottomRight, QMarginsF(0, 0, 0, 100));
    const QStringList kinds{QStringLiteral("heel"), QStringLiteral("follower"), QStringLiteral("declining")};
    const QStringList areas{QStringLiteral("life"), QStringLiteral("activity"), QStringLiteral("contact"), QStringLiteral("trial")};
    page.add(std::make_shared<PdfScoringWideTable>(
                 upper({{"Sarok", "Heel"}, {"Követő", "Follower"}, {"Hanyatló", "Declining"}}),
                 upper({{"Élet", "Life"}, {"Cselekvés", "Activity"}, {"Kapcsolat", "Contact"}, {"Megpróbáltatás", "Trial"}}),
                 matrix(scores, areas, kinds), glyphFamily),
             PdfPlace::bottomRight, QMarginsF(0, 0, 0, 10));
    return page;
}

// The wheel comes from the controller and everything else from inner and outer, so the caller must
// pass the pair that the wheel shows.
PdfPage buildPdfSynastryPage(AstrogramController& controller, const RadixHoroscope& inner, const RadixHoroscope& outer,
                             const QString& glyphFamily, const QDate& today)
{
    const AstrogramPainterPtr painter = controller.painter();
    if (!painter)
        throw std::runtime_error("The wheel has no painter");
    if (!inner.result || !outer.result)
        throw std::runtime_error("A chart of the pair has no computed result");
    const bool twoCharts = isTwoChartPainter(*painter);
    const bool separated = isSeparatedPainter(*painter, controller.synastryPaintMode());
    Fonts::load();

    PdfPage page;
    // Two charts in one wheel are 650 points wide: -45 spreads the overhang almost evenly over the
    // sides and also raises the wheel by 45.
    const QMarginsF wheelInsets = separated ? QMarginsF(-100, 80, 0, 0) : twoCharts ? QMarginsF(-45, -45, 0, 0) : QMarginsF();
    page.add(wheelBlock(controller), PdfPlace::topCenter, wheelInsets);
    page.add(std::make_shared<PdfSynastryHoroscopeData>(inner, glyphFamily, false, today), PdfPlace::topLeft);
    page.add(std::make_shared<PdfSynastryHoroscopeData>(outer, glyphFamily, true, today), PdfPlace::topRight);
    page.add(std::make_shared<PdfPositionsTable>(*inner.result, glyphFamily, inner.name()), PdfPlace::bottomLeft);
    page.add(std::make_shared<PdfPositionsTable>(*outer.result, glyphFamily, outer.name()), PdfPlace::bottomRight);
    page.add(std::make_shared<PdfSynastryAspects>(outer, inner, glyphFamily), PdfPlace::bottomLeft, QMarginsF(130, 0, 0, 0));
    return page;
}

} // namespace orvelle
