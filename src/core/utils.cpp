/*
 * Gathers small helpers that share almost no state: lookups in the table of identity groups, the
 * year in which a solar year began, house-system names, a platform test and the check of a numeric
 * field's edits. The groups are written once in identityGroups(); identityConverter() turns them
 * on first use into an index from value to group number, and identityConverterAll() calls it for
 * each value. The rest are functions of their arguments alone, or of the formatter's two bounds.
 */
#include "core/utils.h"

#include <array>

namespace orvelle {

namespace {
const QList<QList<Analogy>>& identityGroups()
{
    using Z = Zodiac;
    using P = Planet;
    // Each sign and each house 1 to 12 stands in exactly one group. The index keeps a single group
    // number for each value, so one entered in two groups would be found only in the later.
    static const QList<QList<Analogy>> groups = {
        {Z(Z::ARIES), 1, P(P::MARS), Z(Z::SCORPIO), 8, P(P::PLUTO)},
        {Z(Z::TAURUS), 2, P(P::VENUS), Z(Z::LIBRA), 7},
        {Z(Z::GEMINI), 3, P(P::MERCURY), Z(Z::VIRGO), 6},
        {Z(Z::CANCER), 4, P(P::MOON)},
        {Z(Z::LEO), 5, P(P::SUN)},
        {Z(Z::SAGITTARIUS), 9, P(P::JUPITER), Z(Z::PISCES), 12, P(P::NEPTUNE)},
        {Z(Z::CAPRICORN), 10, P(P::SATURN), Z(Z::AQUARIUS), 11, P(P::URANUS)},
    };
    return groups;
}
} // namespace

const QList<Analogy>& Utils::identityConverter(const Analogy& value)
{
    // Returned by reference like the groups, so it must outlive the call as they do.
    static const QList<Analogy> none;
    // The group of each sign, house and planet, looked up directly: the mundane correction asks thousands of
    // times per chart search.
    struct Index {
        std::array<qint8, 12> sign;
        // Thirteen slots let a house number serve as its own index; slot 0 stays at -1 and answers
        // the empty list.
        std::array<qint8, 13> house;
        std::array<qint8, 16> planet;
    };
    // Built on the first call and only read afterwards. -1 marks a value without a group, and the
    // filling relies on the table's values fitting the arrays, while the lookups below check their
    // range.
    static const Index index = [] {
        Index ix;
        ix.sign.fill(-1);
        ix.house.fill(-1);
        ix.planet.fill(-1);
        const auto& groups = identityGroups();
        for (qsizetype g = 0; g < groups.size(); ++g) {
            for (const Analogy& a : groups[g]) {
                if (const auto* z = std::get_if<Zodiac>(&a))
                    ix.sign[size_t(z->index())] = qint8(g);
                else if (const auto* h = std::get_if<int>(&a))
                    ix.house[size_t(*h)] = qint8(g);
                else if (const auto* p = std::get_if<Planet>(&a))
                    ix.planet[size_t(p->index())] = qint8(g);
            }
        }
        return ix;
    }();
    int group = -1;
    if (const auto* z = std::get_if<Zodiac>(&value)) {
        if (z->index() >= 0 && z->index() < int(index.sign.size()))
            group = index.sign[size_t(z->index())];
    } else if (const auto* h = std::get_if<int>(&value)) {
        if (*h >= 0 && *h < int(index.house.size()))
            group = index.house[size_t(*h)];
    } else if (const auto* p = std::get_if<Planet>(&value)) {
        if (p->index() >= 0 && p->index() < int(index.planet.size()))
            group = index.planet[size_t(p->index())];
    }
    return group < 0 ? none : identityGroups()[group];
}

QList<Analogy> Utils::identityConverterAll(const QList<Analogy>& values)
{
    // Overlapping values repeat their group: Aries and house 1 together give the same six members
    // twice, twelve entries in all.
    QList<Analogy> out;
    for (const Analogy& value : values)
        out.append(identityConverter(value));
    return out;
}

int Utils::whichSolarYear(const ChartDateTime& birth, const ChartDateTime& date)
{
    // Only month and day are compared, never the hour. For a birth on 15 March, 15 March 2024
    // gives 2024 and 14 March 2024 gives 2023.
    const bool onOrAfter = date.month() > birth.month() || (date.month() == birth.month() && date.day() >= birth.day());
    // Historical years: the year before AD 1 is 1 BC (-1).
    return onOrAfter ? date.year() : historicalYear(astronomicalYear(date.year()) - 1);
}

QString Utils::intToHouseSystem(int code)
{
    switch (code) {
    case 66: return QStringLiteral("Alcabitius");
    case 59: return QStringLiteral("APC");
    case 58: return QStringLiteral("Axiális");
    case 67: return QStringLiteral("Campanus");
    case 70: return QStringLiteral("Carter");
    case 87: return QStringLiteral("Egész jegyes");
    case 65: return QStringLiteral("Egyenlő (Asc)");
    case 68: return QStringLiteral("Egyenlő (MC)");
    case 78: return QStringLiteral("Egyenlő (Kos)");
    case 72: return QStringLiteral("Horizontális");
    case 85: return QStringLiteral("Krusinski-Pisa-Goelzer");
    case 75: return QStringLiteral("Koch");
    case 105: return QStringLiteral("Makransky");
    case 77: return QStringLiteral("Morinus");
    case 1: return QStringLiteral("Napház (Asc)");
    case 2: return QStringLiteral("Napház (Egész jegyes)");
    case 3: return QStringLiteral("Napház (I. ház közepe)");
    case 84: return QStringLiteral("Page-Polich");
    case 80: return QStringLiteral("Placidus");
    case 79: return QStringLiteral("Porphyrius");
    case 76: return QStringLiteral("Pullen SD");
    case 81: return QStringLiteral("Pullen SR");
    case 82: return QStringLiteral("Regiomontanus");
    case 83: return QStringLiteral("Sripati");
    case 73: return QStringLiteral("Treindl");
    case 86: return QStringLiteral("Vehlow");
    default: return QStringLiteral("Ismeretlen");
    }
}

bool BuildContextExtension::isDesktop()
{
#if defined(Q_OS_WIN) || defined(Q_OS_LINUX) || defined(Q_OS_MACOS)
    // Settled when the program is built, not while it runs.
    return true;
#else
    return false;
#endif
}

TextEditingValue NumericRangeFormatter::formatEditUpdate(const TextEditingValue& oldValue,
                                                         const TextEditingValue& newValue) const
{
    // Must come before the parse, which fails on an empty text and would make the field impossible
    // to clear.
    if (newValue.text.isEmpty())
        return newValue;
    bool ok = false;
    const qint64 v = newValue.text.toLongLong(&ok);
    if (!ok)
        return oldValue;
    // With a range of 10 to 99, typing 5 puts 10 in the field, while 100 brings back the earlier
    // value. The replacement carries no selection or composing range; both stay at -1.
    if (v < m_minimum)
        return TextEditingValue{QString::number(m_minimum)};
    if (v > m_maximum)
        return oldValue;
    // The accepted text is kept as typed, not rewritten from the parsed number, so leading zeros
    // and the selection remain.
    return newValue;
}

} // namespace orvelle
