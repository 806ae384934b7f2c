/* Reference solar returns for the tests, computed independently of Orvelle's search: the Swiss
 * Ephemeris' own crossing search (swe_solcross_ut) from the birthday of the solar year two days early.
 * Built and run by make_solar_return_fixture.sh; the output is committed. */
#include <swephexp.h>
#include <stdio.h>

/* Prints one line per chart with the Julian days of birth and date, the coordinates and the moment
   the Sun comes back to its natal longitude. For each row the program finds the natal Sun, picks
   the calendar year in which the running solar year began, and searches forward from shortly
   before that birthday. The coordinates are only copied to the output and do not enter the
   calculation. The first failure ends the run with status 1, leaving the lines already printed, so
   the exit status tells whether the output is complete. */
struct moment { int year, month, day; double hour; }; /* UT, Gregorian */
struct chart { struct moment natal, date; double latitude, longitude; const char *note; };

static const struct chart charts[] = {
    {{1990, 1, 15, 16.5}, {2023, 2, 24, 0}, 47.4979, 19.0402, "Budapest"},
    {{1980, 2, 29, 11.0}, {2024, 1, 1, 0}, 51.5072, -0.1276, "London; leap-day birth, before the birthday"},
    {{1980, 2, 29, 11.0}, {2025, 3, 1, 0}, 51.5072, -0.1276, "London; leap-day birth, a year without 29 February"},
    {{1980, 2, 29, 11.0}, {2024, 2, 29, 0}, 51.5072, -0.1276, "London; leap-day birth, on the birthday"},
    {{2000, 1, 1, 12.0}, {2025, 1, 1, 0}, 0.0, 0.0, "the date on the birthday, before the birth hour"},
    {{2000, 1, 1, 12.0}, {2024, 12, 31, 23.9}, 0.0, 0.0, "the day before the birthday"},
    {{1950, 1, 1, 6.0}, {2009, 6, 24, 0}, -33.8688, 151.2093, "Sydney"},
    {{1899, 12, 31, 19.5}, {1968, 5, 23, 6}, 64.1466, -21.9426, "Reykjavik"},
    {{1800, 1, 1, 0.0}, {1831, 7, 10, 0}, 40.7128, -74.0060, "New York"},
    {{2050, 3, 20, 9.6}, {2052, 2, 19, 0}, 35.6762, 139.6503, "Tokyo; birth near the equinox"},
    {{2099, 12, 31, 2.4}, {2100, 11, 26, 0}, -22.9068, -43.1729, "Rio de Janeiro; the first solar year"},
    {{1700, 1, 1, 0.0}, {1701, 6, 14, 0}, 48.8566, 2.3522, "Paris"},
    {{2024, 6, 21, 14.4}, {2031, 6, 21, 23}, 55.7558, 37.6173, "Moscow; late on the birthday"},
    {{1975, 8, 9, 22.75}, {1990, 3, 3, 12}, 69.6496, 18.9560, "Tromso, above the polar circle"},
    {{-500, 6, 1, 12.0}, {-490, 8, 1, 0}, 37.9838, 23.7275, "Athens, astronomical year -500 (501 BC)"},
};

int main(void)
{
    char serr[AS_MAXCH];
    printf("# natal_jd date_jd latitude longitude expected_return_jd  (tools/make_solar_return_fixture.sh)\n");
    for (size_t i = 0; i < sizeof charts / sizeof *charts; ++i) {
        const struct chart *c = &charts[i];
        const double natal = swe_julday(c->natal.year, c->natal.month, c->natal.day, c->natal.hour, SE_GREG_CAL);
        const double date = swe_julday(c->date.year, c->date.month, c->date.day, c->date.hour, SE_GREG_CAL);
        double sun[6];
        if (swe_calc_ut(natal, SE_SUN, SEFLG_SWIEPH | SEFLG_SPEED, sun, serr) < 0) {
            fprintf(stderr, "%s\n", serr);
            return 1;
        }
        /* Only month and day are compared, not the hour. For a birth on 1 January 2000 at 12:00,
           the date 1 January 2025 0:00 gives 2025, while 31 December 2024 gives 2024. */
        const struct moment *n = &c->natal, *d = &c->date;
        /* The solar year begins on the birthday: a date before it belongs to the previous year. */
        const int year = (d->month > n->month || (d->month == n->month && d->day >= n->day)) ? d->year : d->year - 1;
        /* The return can fall before the birthday's birth hour, and a forward search starting
           there would find the next year's instead. A 29 February in a common year counts as 1
           March: birth on 29 February 1980 and date 1 January 2024 give year 2023 and a start on
           27 February 2023, 11:00. */
        const double start = swe_julday(year, n->month, n->day, n->hour, SE_GREG_CAL) - 2;
        const double jd = swe_solcross_ut(sun[0], start, SEFLG_SWIEPH, serr);
        /* The search only runs forward, so a result earlier than its start signals an error. */
        if (jd < start) {
            fprintf(stderr, "%s\n", serr);
            return 1;
        }
        printf("%.8f %.8f %.4f %.4f %.8f  # %s\n", natal, date, c->latitude, c->longitude, jd, c->note);
    }
    return 0;
}
