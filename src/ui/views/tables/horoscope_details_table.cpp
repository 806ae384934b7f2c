/*
 * Shows a chart's derived details in three label-and-value grids: summary, time and other.
 * calculate() stores the evaluated values in members, and rebuild() turns them, together with the
 * current result, into rows; calculate() therefore has to run first. Both run at construction,
 * after the two followed events and after a gender is picked. While no injured model could be
 * determined, two gender buttons float over that row of the summary. They are outside any layout
 * of the grid, so placePrompt() positions them by hand after each rebuild and each resize.
 */
#include "ui/views/tables/horoscope_details_table.h"

#include "calc/calc.h"
#include "calc/house_fallback.h"
#include "calc/house_systems.h"
#include "core/log.h"
#include "core/num_extension.h"
#include "core/text/texts.h"
#include "core/time/date_time_extension.h"
#include "core/time/duration_extension.h"
#include "storage/events.h"
#include "storage/horoscope_manager.h"
#include "ui/editing/edit_horoscope_page.h"
#include "ui/widgets/glyphs/glyph_text.h"
#include "ui/widgets/overlays/guarded.h"
#include "wheel/fonts.h"
#include "wheel/themes.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <charconv>
#include <variant>

namespace orvelle {

using namespace tables;

namespace {

// The index of the injured-model row in summaryRows(), after hidden ASC, hidden house, Hyleg and
// Anareta (0 to 3). It must follow any change in the order of those rows, or the buttons land on
// another one.
constexpr int kInjuredRow = 4;
// Also the font size of the blank line that keeps room for the buttons in the cell.
constexpr int kButtonSize = 36;

QString noneText()
{
    return Texts::pick(QStringLiteral("nincs"), QStringLiteral("none"));
}

// Stands in for a house number where the strongest house, and with it the house of fate, is -1.
QString assessed()
{
    return Texts::pick(QStringLiteral("egyedileg  kiértékelendő"), QStringLiteral("individually assessed"));
}

QString houseText(int house)
{
    return NumExtension::toHouseString(house) + Texts::pick(QStringLiteral(". ház"), QStringLiteral(". house"));
}

Cell value(const QString& text)
{
    return Cell::text(text, Qt::AlignLeft | Qt::AlignVCenter, 500);
}

Cell glyphValue(const QString& glyph)
{
    return Cell({Line{Run::glyphs(glyph)}});
}

QList<Cell> row(const QString& label, const Cell& content)
{
    return {Cell::text(label + QLatin1Char(':')), content};
}

Cell position(double longitude)
{
    Line line;
    for (const GlyphRun& run : AstroObjectPosition::runsFor(longitude, true, false))
        line << Run{run.text, run.glyph};
    return Cell({line});
}

QString houseSystemName(int code)
{
    for (const HouseSystemEntry& e : houseSystemEntries())
        if (e.code == code)
            return Texts::pick(QString::fromUtf8(e.label), QString::fromUtf8(e.english));
    // A code that is not in the list is shown as its number.
    return QString::number(code);
}

// The house system the houses were computed in; when the chart's own could not be, which one that
// was and why, so that nobody takes Porphyry's houses for the chart's.
Cell houseSystemCell(const std::optional<CalculationResult>& r)
{
    // The result gives the moment and place, the chart the house system asked for; without either
    // one there is nothing to name.
    const RadixHoroscopePtr chart = chartInUse();
    if (!r || !chart)
        return value(QStringLiteral("-"));
    const double latitude = r->location.position.latitude;
    const std::optional<HouseSystemFallback> fallback =
        houseSystemFallback(chart->houseSystem, r->julianDay, latitude, r->location.position.longitude);
    // No fallback means the houses were computed in the system the chart asks for.
    if (!fallback)
        return value(houseSystemName(chart->houseSystem));
    // The first line names the system really used; the reason follows as a second line in the
    // error colour.
    Cell cell = value(houseSystemName(HouseSystems::Porphyry));
    // The equator counts as north. The letter carries the sign, so the note prints the absolute
    // latitude.
    const QString hemisphere = latitude >= 0 ? Texts::pick(QStringLiteral("É"), QStringLiteral("N"))
                                             : Texts::pick(QStringLiteral("D"), QStringLiteral("S"));
    // An unknown system is given by its bare code, as it has no name to show. A known one is named
    // together with the latitude at which it fails.
    const QString note =
        fallback->unknown
            ? Texts::pick(QStringLiteral("a képlet ismeretlen házrendszere (%1) helyett"),
                          QStringLiteral("instead of the chart's unknown house system (%1)"))
                  .arg(fallback->asked)
            : Texts::pick(QStringLiteral("%1 helyett, amely %2\u00A0%3 szélességen nem számolható"),
                          QStringLiteral("instead of %1, which cannot be computed at latitude %2\u00A0%3"))
                  .arg(houseSystemName(fallback->asked), hemisphere,
                       // The latitude is not broken over two lines.
                       DoubleExtension::toAngleString(std::abs(latitude)).replace(QLatin1Char(' '), QChar(0x00A0)));
    Run why = Run::plain(note);
    why.color = ThemeData::current().colorScheme.error;
    why.weight = 400;
    cell.lines.append(Line{why});
    return cell;
}

PaintedGrid* detailsGrid(const char* name)
{
    auto* grid = new PaintedGrid;
    grid->setObjectName(QLatin1String(name));
    grid->setColumns({{1}, {1}});
    // placePrompt() subtracts the same 8 from the bottom of the cell; change both together.
    grid->setPadding(8);
    return grid;
}

} // namespace

int HoroscopeDetailsTable::fateHouseOf(int strongest)
{
    // -1 means that no single strongest house was found and is passed on as it is.
    if (strongest == -1)
        return -1;
    // Four houses further on, wrapping after the twelfth: 5 gives 9, 8 gives 12, 9 gives 1 and 12
    // gives 4.
    return strongest > 8 ? strongest + 4 - 12 : strongest + 4;
}

QString HoroscopeDetailsTable::shortestDecimal(double v)
{
    char buffer[64];
    // Without a precision, to_chars writes the fewest digits that read back as the same double,
    // independent of the locale. That is far shorter than the buffer, so the error code is not
    // looked at.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    QString text = QString::fromLatin1(buffer, int(end - buffer));
    // A whole number gets ".0" so that it still reads as a decimal: 2451545 becomes "2451545.0".
    // Text with an exponent, infinity and NaN stay as they are.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1String("inf")) &&
        !text.contains(QLatin1String("nan")))
        text += QStringLiteral(".0");
    return text;
}

HoroscopeDetailsTable::HoroscopeDetailsTable(QWidget* parent) : TableView(parent)
{
    setObjectName(QStringLiteral("horoscopeDetailsTable"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
    m_summary = detailsGrid("summaryGrid");
    m_time = detailsGrid("timeGrid");
    m_other = detailsGrid("otherGrid");

    auto* right = new QWidget;
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(0);
    rightColumn->addWidget(headedCard(Tr{QStringLiteral("Idő"), QStringLiteral("Time")}, m_time));
    rightColumn->addWidget(headedCard(Tr{QStringLiteral("Egyéb"), QStringLiteral("Other")}, m_other));
    m_pair = new ResponsivePair(headedCard(Tr{QStringLiteral("Áttekintő"), QStringLiteral("Summary")}, m_summary),
                                right, kSideBySide, true);
    m_column->addWidget(m_pair);

    // The gender buttons stand over the injured-model cell, below its prompt.
    m_prompt = new QWidget(m_summary);
    m_prompt->setObjectName(QStringLiteral("genderButtons"));
    auto* buttons = new QHBoxLayout(m_prompt);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    // The male and female signs are the glyphs of Mars and Venus.
    m_male = new QPushButton(Planet(Planet::MARS).value(), m_prompt);
    m_male->setObjectName(QStringLiteral("maleButton"));
    m_female = new QPushButton(Planet(Planet::VENUS).value(), m_prompt);
    m_female->setObjectName(QStringLiteral("femaleButton"));
    for (QPushButton* b : {m_male, m_female}) {
        b->setFixedSize(kButtonSize, kButtonSize);
        b->setCursor(Qt::PointingHandCursor);
        // The application's style sheet sets the buttons' font; these draw glyphs.
        b->setStyleSheet(QStringLiteral("font-family: '%1'; font-size: 20px; padding: 0;").arg(Fonts::glyphFamily()));
    }
    buttons->addStretch();
    buttons->addWidget(m_male);
    buttons->addWidget(m_female);
    buttons->addStretch();
    // Hidden until rebuild() finds that the gender is needed.
    m_prompt->hide();
    // The codes passed here, 1 for male and 2 for female, are stored in the chart as its gender.
    connect(m_male, &QPushButton::clicked, this, [this] { guarded(this, [&] { setGender(1); }); });
    connect(m_female, &QPushButton::clicked, this, [this] { guarded(this, [&] { setGender(2); }); });
    // When the grid is resized its cells move, and the buttons have to be moved after them.
    m_summary->installEventFilter(this);

    // The callback holds a guarded pointer instead of this, so an event that arrives after the
    // widget is gone is ignored.
    QPointer<HoroscopeDetailsTable> self(this);
    m_onEvent = Events::on([self](const Event& e) {
        if (!self || (e.name != QLatin1String("astrogram.changed") && e.name != QLatin1String("frame.closed")))
            return;
        guarded(self, [&] {
            // The order matters: rebuild() shows what calculate() has stored.
            self->calculate();
            self->rebuild();
        });
    });
    // Runs once the grids, the buttons and the column exist, as rebuild() uses them all.
    guarded(this, [&] {
        calculate();
        rebuild();
    });
}

void HoroscopeDetailsTable::calculate()
{
    const std::optional<CalculationResult> result = currentTableResult();
    // Without a result the earlier values stay, and so does m_calculated, which is still false if
    // nothing was ever computed.
    if (!result)
        return;
    m_calculated = true;
    // Comes first because the hidden ascendant, the hidden house and the seasonal divisions are
    // all derived from this scoring.
    m_scoring = Calc::scoring(result->houses, result->planets);
    m_hiddenAsc = Calc::hiddenAsc(NumExtension::toZodiac(result->ASC->longitude), m_scoring);
    m_hiddenHouse = Calc::hiddenHouse(m_scoring);
    // Needed before the next step, which dereferences it.
    m_hyleg = Calc::hyleg(result->planets);
    m_anareta = Calc::anareta(*m_hyleg, result->aspects);
    const RadixHoroscopePtr chart = chartInUse();
    // Depends on the gender stored in the chart. When it is empty, summaryRows() writes the prompt
    // and rebuild() shows the buttons.
    m_injuredModel = chart ? Calc::injuredModel(chart->genderId, result->planets, result->aspects) : std::nullopt;
    m_strongestHouse = Calc::strongestHouse(result->houses);
    m_fateHouse = fateHouseOf(m_strongestHouse);
    m_fateType = Calc::fateType(result->planets, result->houses, result->aspects);
    m_seasonalDivisions = Calc::seasonalDivision(m_scoring);
}

void HoroscopeDetailsTable::setGender(int genderId)
{
    const RadixHoroscopePtr chart = chartInUse();
    if (!chart)
        return;
    // Written into the shared chart object itself, where calculate() reads it back below.
    chart->genderId = genderId;
    // The chart now differs from its stored form; the change stream and "horoscope.changed"
    // tell the window (the save button, the wheel) so.
    chart->isModified = true;
    if (const HoroscopePtr current = HoroscopeManager::current())
        HoroscopeManager::triggerChanged(current);
    // Done here directly, because the event handler of this table does not react to
    // "horoscope.changed".
    calculate();
    rebuild();
}

QList<QList<Cell>> HoroscopeDetailsTable::summaryRows() const
{
    QList<QList<Cell>> rows;
    // Before the first computation the summary is empty; placePrompt() checks the row count for
    // this reason.
    if (!m_calculated)
        return rows;
    rows << row(Texts::pick(QStringLiteral("Rejtett ASC"), QStringLiteral("Hidden ASC")),
                m_hiddenAsc ? glyphValue(m_hiddenAsc->value()) : value(noneText()));
    rows << row(Texts::pick(QStringLiteral("Rejtett ház"), QStringLiteral("Hidden house")),
                value(m_hiddenHouse ? houseText(*m_hiddenHouse) : noneText()));
    // The Hyleg can be one of several types; the visitor only needs each of them to have value().
    // An empty one gives a cell without a glyph.
    rows << row(QStringLiteral("Hyleg"),
                glyphValue(m_hyleg ? std::visit([](const auto& v) { return v.value(); }, *m_hyleg) : QString()));
    rows << row(Texts::pick(QStringLiteral("Anaréta"), QStringLiteral("Anareta")),
                m_anareta ? glyphValue(m_anareta->value()) : value(noneText()));

    Cell injured;
    if (!m_injuredModel) {
        Run prompt = Run::plain(
            Texts::pick(QStringLiteral("A meghatározáshoz adja meg a nemét:"), QStringLiteral("Specify the gender for the identification:")));
        prompt.size = 14;
        prompt.weight = 500;
        prompt.color = primaryColor();
        // A blank as tall as a button makes the row high enough for the buttons that placePrompt()
        // lays over it.
        Run room = Run::plain(QStringLiteral(" "));
        room.size = kButtonSize;
        injured = Cell({Line{prompt}, Line{room}});
    } else {
        const InjuredModelResult& m = *m_injuredModel;
        Line line;
        // Adds a sign and a glyph for one of the two lights, or nothing when neither flag is set.
        // If both are set, favoured wins. With the Sun favoured and the Moon injured the line
        // holds "+", "A", "-", "B".
        const auto part = [&](bool favoured, bool hurt, const char* glyph) {
            if (!favoured && !hurt)
                return;
            Run sign = Run::plain(favoured ? QStringLiteral("+") : QStringLiteral("-"));
            sign.weight = 500;
            sign.letterSpacing = 2;
            Run body = Run::glyphs(QLatin1String(glyph));
            body.letterSpacing = 2;
            line << sign << body;
        };
        part(m.sunFavoured, m.sunInjured, "A");
        part(m.moonFavoured, m.moonInjured, "B");
        // A model was determined but concerns neither light: this reads "none" and is not the same
        // as the missing model above.
        injured = line.isEmpty() ? value(noneText()) : Cell({line});
    }
    rows << row(Texts::pick(QStringLiteral("Sérült modell"), QStringLiteral("Injured model")), injured);
    rows << row(Texts::pick(QStringLiteral("Legerősebb ház"), QStringLiteral("Strongest house")),
                value(m_strongestHouse == -1 ? assessed() : houseText(m_strongestHouse)));
    rows << row(Texts::pick(QStringLiteral("Itt dől el a sorsa"), QStringLiteral("House of fate")),
                value(m_fateHouse == -1 ? assessed() : houseText(m_fateHouse)));

    // Stays an empty cell when no type of fate was found, so the row and its label remain.
    Cell fate;
    if (m_fateType) {
        Run label = Run::plain(m_fateType->label);
        label.weight = 500;
        Line explanation;
        for (const TextRun& t : m_fateType->explanation) {
            // Carries the style over run by run: glyph text changes the font, light text the
            // weight, and other text keeps the defaults.
            Run r{t.text, t.style == TextRun::Style::Glyph};
            if (t.style == TextRun::Style::Light)
                r.weight = 300;
            explanation << r;
        }
        fate = Cell({Line{label}, explanation});
    }
    rows << row(Texts::pick(QStringLiteral("Sorstípus"), QStringLiteral("Type of fate")), fate);

    // The glyphs of the planets behind the type of fate, joined into one run so that a single
    // letter spacing applies; empty without a type.
    QString personality;
    if (m_fateType)
        for (const Planet& p : m_fateType->planets)
            personality += p.value();
    Run letters = Run::glyphs(personality);
    letters.letterSpacing = 3;
    rows << row(Texts::pick(QStringLiteral("Személyiség"), QStringLiteral("Personality")), Cell({Line{letters}}));

    // One line per division, with the sign's glyph in front of its seasons.
    QList<Line> seasons;
    for (const SeasonalDivision& d : m_seasonalDivisions) {
        Run sign = Run::glyphs(d.zodiac.value() + QLatin1Char(' '));
        Run text = Run::plain(d.seasons);
        seasons << Line{sign, text};
    }
    Cell seasonsCell(seasons);
    // Set on the cell, so that it covers all the lines at once.
    seasonsCell.weight = 500;
    rows << row(Texts::pick(QStringLiteral("Évszak-felosztás"), QStringLiteral("Seasonal divisions")), seasonsCell);
    return rows;
}

QList<QList<Cell>> HoroscopeDetailsTable::timeRows(const std::optional<CalculationResult>& r) const
{
    const QString dash = QStringLiteral("-");
    QString shift = dash;
    if (r) {
        // The shift the chart was cast with: its reading less the instant shown beside it, so
        // that the two add up under every rule (the sundial's equation of time included), to the
        // second shown. A clock time the zone skipped is cast for the reading past the gap, so
        // the shift is the offset in force at the instant.
        const qint64 seconds = r->dateTime.toSecsSinceEpoch() - r->gmt.time.toSecsSinceEpoch();
        shift = DurationExtension::toShortString(std::chrono::seconds(seconds));
    }
    // Every value falls back to the dash when there is no result, so the grid keeps the same rows
    // in either case.
    return {
        row(Texts::pick(QStringLiteral("Julián nap"), QStringLiteral("Julian day")),
            value(r ? shortestDecimal(r->julianDay) : dash)),
        row(QStringLiteral("GMT"), value(r ? DateTimeExtension::YYMMDDHHmmss(r->gmt.time) : dash)),
        row(Texts::pick(QStringLiteral("Időeltolódás"), QStringLiteral("Time shift")), value(shift)),
        row(Texts::pick(QStringLiteral("Nyári időszámítás"), QStringLiteral("Daylight saving time")),
            value(!r ? dash : r->gmt.isDST ? Texts::pick(QStringLiteral("Igen"), QStringLiteral("Yes"))
                                           : Texts::pick(QStringLiteral("Nem"), QStringLiteral("No")))),
        row(Texts::pick(QStringLiteral("Csillagidő"), QStringLiteral("Sidereal time")),
            value(r ? DoubleExtension::toTimeString(r->siderialTime) : dash)),
        row(QStringLiteral("ARMC"), value(r ? DoubleExtension::toTimeString(r->armc) : dash)),
    };
}

QList<QList<Cell>> HoroscopeDetailsTable::otherRows(const std::optional<CalculationResult>& r) const
{
    const QString dash = QStringLiteral("-");
    // Angles are written as text, while the Vertex and the three ascendants are longitudes and go
    // through position(), which draws them with glyphs. The house system cell deals with a missing
    // result itself.
    return {
        row(Texts::pick(QStringLiteral("Efemerisz időkorrekció (ΔT)"), QStringLiteral("Ephemeris correction (ΔT)")),
            Cell::text(r ? shortestDecimal(r->deltaT) : dash)),
        row(Texts::pick(QStringLiteral("Ekleptika elhajlása"), QStringLiteral("Ecliptic inclination")),
            value(r ? DoubleExtension::toAngleString(r->epsTrue) : dash)),
        row(Texts::pick(QStringLiteral("Nutáció"), QStringLiteral("Nutation")),
            value(r ? DoubleExtension::toAngleString(r->nutation) : dash)),
        row(QStringLiteral("Ayanamsa"), Cell::text(r ? DoubleExtension::toAngleString(r->ayanamsa) : dash)),
        row(QStringLiteral("Vertex"), position(r ? r->vertex : 0)),
        row(Texts::pick(QStringLiteral("Egyenlítői ASC"), QStringLiteral("Equatorial ASC")), position(r ? r->equatorialAsc : 0)),
        row(QStringLiteral("Co-ASC"), position(r ? r->coAsc : 0)),
        row(Texts::pick(QStringLiteral("Poláris ASC"), QStringLiteral("Polar ASC")), position(r ? r->polarAsc : 0)),
        row(Texts::pick(QStringLiteral("Házrendszer"), QStringLiteral("House system")), houseSystemCell(r)),
    };
}

void HoroscopeDetailsTable::rebuild()
{
    placeSwitcher(m_column);
    // Serves only the time and other grids; the summary is built from the members that calculate()
    // filled.
    const std::optional<CalculationResult> result = currentTableResult();
    m_summary->setRows(summaryRows());
    m_time->setRows(timeRows(result));
    m_other->setRows(otherRows(result));
    // The same condition under which summaryRows() writes the prompt, so text and buttons appear
    // and vanish together.
    m_prompt->setVisible(m_calculated && !m_injuredModel);
    // Comes after the rows and the visibility are set: it reads the new cell's rectangle and
    // returns early while the buttons are hidden.
    placePrompt();
}

void HoroscopeDetailsTable::placePrompt()
{
    // isHidden() is true only for an explicit hide. Buttons that are merely not on screen yet,
    // because the window is not shown, are still placed.
    if (!m_prompt->isVisible() && m_prompt->isHidden())
        return;
    // The row does not exist while the summary is empty.
    if (m_summary->rowCount() <= kInjuredRow)
        return;
    const QRect cell = m_summary->cellRect(kInjuredRow, 1);
    // Puts the buttons at the bottom of the cell, above its padding: a cell ending at 200 gives a
    // top of 200 - 8 - 36 = 156. They take the full cell width, and the stretches on both sides
    // centre them.
    m_prompt->setGeometry(cell.left(), cell.bottom() - 8 - kButtonSize, cell.width(), kButtonSize);
    m_prompt->raise();
}

bool HoroscopeDetailsTable::eventFilter(QObject* watched, QEvent* event)
{
    // Only reacts to the resize and does not consume it; the event goes on to the base class
    // below.
    if (watched == m_summary && event->type() == QEvent::Resize)
        guarded(this, [&] { placePrompt(); });
    return TableView::eventFilter(watched, event);
}

} // namespace orvelle
