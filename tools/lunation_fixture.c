/* Reference moments for the synodic lunations and the solar ingress, computed independently of
 * Orvelle's searches. Lunations: the returns of a natal phase (Moon - Sun) within a calendar year, found
 * by a fine walk of an eighth of a day and halving down to a microsecond. Ingress: the solar return that
 * opens the solar year of a date, from the library's own crossing search (swe_solcross_ut) started two
 * days before that year's birthday. Built and run by make_lunation_fixture.sh; the output is committed. */
#include <swephexp.h>
#include <math.h>
#include <stdlib.h>
#include <stdio.h>

static char serr[AS_MAXCH];

static double lon(double jd, int body)
{
    double x[6];
    if (swe_calc_ut(jd, body, SEFLG_SWIEPH | SEFLG_SPEED, x, serr) < 0) {
        fprintf(stderr, "%s\n", serr);
        exit(1);
    }
    return x[0];
}

/* Moon - Sun - phase in (-180, 180]. */
static double diff(double jd, double phase)
{
    double d = fmod(lon(jd, SE_MOON) - lon(jd, SE_SUN) - phase, 360.0);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

struct lunation { int year; double moon, sun; };
static const struct lunation lunations[] = {
    {1903, 10.0, 10.0},     /* new moons */
    {1962, 200.0, 20.0},    /* full moons */
    {1987, 123.456, 33.3},
    {2001, 5.5, 300.25},
    {2026, 359.99, 0.01},
    {2049, 77.0, 250.0},
    {1777, 301.2, 14.7},
    {2250, 180.0, 90.0},
    {-300, 45.0, 10.0},     /* 301 BC counted historically: astronomical -299 */
};

struct ingress { int natal[3]; double hour; int date[3]; double latitude, longitude; };
static const struct ingress ingresses[] = {
    {{1971, 9, 2}, 5.25, {2019, 8, 30}, 47.4979, 19.0402},
    {{1948, 12, 31}, 23.9, {2021, 1, 15}, -34.6037, -58.3816},
    {{1996, 2, 29}, 14.0, {2027, 2, 28}, 60.1699, 24.9384},
    {{1884, 7, 4}, 0.5, {1920, 12, 24}, 41.9028, 12.4964},
    {{2033, 3, 20}, 18.0, {2061, 3, 21}, 1.3521, 103.8198},
};

int main(void)
{
    printf("# Reference moments (tools/make_lunation_fixture.sh)\n");
    printf("# lunation year natal_moon natal_sun count jd...\n");
    for (size_t i = 0; i < sizeof lunations / sizeof *lunations; ++i) {
        const struct lunation *l = &lunations[i];
        const int y = l->year < 0 ? l->year + 1 : l->year;
        const double a = swe_julday(y, 1, 1, 0.0, SE_GREG_CAL);
        const double b = swe_julday(y + 1, 1, 1, 0.0, SE_GREG_CAL);
        double phase = fmod(l->moon - l->sun, 360.0);
        if (phase < 0) phase += 360;
        double found[20];
        int n = 0;
        const double step = 0.125;
        double t = a - 1, f = diff(t, phase);
        for (int k = 1; t < b + 1; ++k) {
            const double u = a - 1 + k * step;
            const double g = diff(u, phase);
            if (f <= 0 && g > 0 && fabs(f) < 90 && fabs(g) < 90) {
                double lo = t, hi = u;
                while (hi - lo > 1e-6 / 86400 * 1e3) { /* a millisecond */
                    const double m = (lo + hi) / 2;
                    if (diff(m, phase) > 0) hi = m; else lo = m;
                }
                const double r = (lo + hi) / 2;
                if (r >= a && r <= b) found[n++] = r;
            }
            t = u;
            f = g;
        }
        printf("lunation %d %.6f %.6f %d", l->year, l->moon, l->sun, n);
        for (int j = 0; j < n; ++j) printf(" %.8f", found[j]);
        printf("\n");
    }
    printf("# ingress natal_jd date_jd latitude longitude return_jd\n");
    for (size_t i = 0; i < sizeof ingresses / sizeof *ingresses; ++i) {
        const struct ingress *c = &ingresses[i];
        const double natal = swe_julday(c->natal[0], c->natal[1], c->natal[2], c->hour, SE_GREG_CAL);
        const double date = swe_julday(c->date[0], c->date[1], c->date[2], 0.0, SE_GREG_CAL);
        const int on = c->date[1] > c->natal[1] || (c->date[1] == c->natal[1] && c->date[2] >= c->natal[2]);
        const int year = on ? c->date[0] : c->date[0] - 1;
        const double start = swe_julday(year, c->natal[1], c->natal[2], c->hour, SE_GREG_CAL) - 2;
        const double jd = swe_solcross_ut(lon(natal, SE_SUN), start, SEFLG_SWIEPH, serr);
        if (jd < start) {
            fprintf(stderr, "%s\n", serr);
            return 1;
        }
        printf("ingress %.8f %.8f %.4f %.4f %.8f\n", natal, date, c->latitude, c->longitude, jd);
    }
    return 0;
}
