/*
 * Translates between the codes, letters and labels of house systems from one constant table. The
 * lookups scan it from the top and return the first match, or an empty optional when no row fits.
 * Codes and letters are each unique in the table, so both directions agree.
 */
#include "calc/house_systems.h"

namespace orvelle {

const QList<HouseSystem>& HouseSystems::all()
{
    // Built on the first call and then shared, so callers can keep the returned reference.
    static const QList<HouseSystem> table = {
        {66, 'B', QStringLiteral("Alcabitius")},
        {59, 'Y', QStringLiteral("APC")},
        {58, 'X', QStringLiteral("Axiális")},
        {72, 'H', QStringLiteral("Horizontális")},
        {67, 'C', QStringLiteral("Campanus")},
        {70, 'F', QStringLiteral("Carter")},
        {65, 'A', QStringLiteral("Egyenlő (Asc)")},
        {69, 'E', QString()},
        {68, 'D', QStringLiteral("Egyenlő (MC)")},
        {78, 'N', QStringLiteral("Egyenlő (Kos)")},
        {71, 'G', QString()},
        {73, 'I', QStringLiteral("Treindl")},
        {105, 'i', QStringLiteral("Makransky")},
        {75, 'K', QStringLiteral("Koch")},
        {85, 'U', QStringLiteral("Krusinski-Pisa-Goelzer")},
        {77, 'M', QStringLiteral("Morinus")},
        {80, 'P', QStringLiteral("Placidus")},
        {84, 'T', QStringLiteral("Page-Polich")},
        {79, 'O', QStringLiteral("Porphyrius")},
        {76, 'L', QStringLiteral("Pullen SD")},
        {81, 'Q', QStringLiteral("Pullen SR")},
        {82, 'R', QStringLiteral("Regiomontanus")},
        {83, 'S', QStringLiteral("Sripati")},
        {86, 'V', QStringLiteral("Vehlow")},
        {87, 'W', QStringLiteral("Egész jegyes")},
    };
    return table;
}

std::optional<HouseSystem> HouseSystems::byCode(int code)
{
    for (const HouseSystem& s : all())
        if (s.code == code)
            return s;
    return std::nullopt;
}

// Case matters: 'I' finds code 73 and 'i' finds 105.
std::optional<HouseSystem> HouseSystems::byLetter(char letter)
{
    for (const HouseSystem& s : all())
        if (s.letter == letter)
            return s;
    return std::nullopt;
}

// The Sun-based codes 1 to 3 have no row and come back empty like an unknown code, so
// houseSystemFallback tests isSunBased first.
std::optional<char> HouseSystems::letterOf(int code)
{
    for (const HouseSystem& s : all())
        if (s.code == code)
            return s.letter;
    return std::nullopt;
}

// The code has to come from the table: 'X' gives 58, while its character code 88 matches no row.
std::optional<int> HouseSystems::codeOf(char letter)
{
    if (auto s = byLetter(letter))
        return s->code;
    return std::nullopt;
}

} // namespace orvelle
