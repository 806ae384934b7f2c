#include "calc/ephemeris.h"

#include "calc/house_systems.h"
#include "core/time/chart_date_time.h"
#include "core/errors.h"
#include "core/log.h"

#include <QHash>

#include <cmath>
#include <mutex>

// The library header defines OK, ERR, TRUE and FALSE: it is included here and nowhere else.
#include <swephexp.h>

namespace orvelle::eph {
namespace {

std::mutex g_pathMutex;
QString g_defaultPath = QStringLiteral(ORVELLE_SWE_EPHEDIR);

// The library keeps its state per thread (thread-local storage), so each thread sets its path once.
thread_local bool t_ready = false;
thread_local QString t_path;
// The folder chosen for this thread before its first call (empty: the default one).
thread_local QString t_chosen;
thread_local bool t_fellBack = false;
// Star names that only the slow sequential lookup accepted, mapped to the name the indexed one takes.
thread_local QHash<QByteArray, QByteArray> t_starNames;

// A thread that used the library closes it when it ends, so that a pool thread that expires leaves no
// data file open.
struct ThreadClose {
    ~ThreadClose()
    {
        if (t_ready)
            swe_close();
    }
};
thread_local ThreadClose t_close;

void applyPath(const QString& dir)
{
    (void)&t_close; // constructed on the thread's first set-up, so it runs at the thread's end
    const QByteArray bytes = dir.toLocal8Bit();
    swe_set_ephe_path(bytes.constData());
    t_starNames.clear();
    t_path = dir;
    t_ready = true;
}

inline void ensureThread()
{
    if (t_ready) [[likely]]
        return;
    applyPath(t_chosen.isEmpty() ? defaultDataPath() : t_chosen);
}

QString libraryMessage(const char* serr)
{
    return QString::fromLocal8Bit(serr).trimmed();
}

void requireFinite(double value, const char* what)
{
    if (!std::isfinite(value))
        throw Error(QStringLiteral("Ephemeris: %1 is not a finite number").arg(QLatin1String(what)));
}

[[noreturn]] void raise(double jdUt, const char* serr)
{
    const QString message = libraryMessage(serr);
    // A missing data file for a date means the moment is beyond the range the files cover.
    if (message.contains(QLatin1String("not found"))) {
        int year, month, day;
        double hour;
        revJulianDay(jdUt, CalendarType::Gregorian, year, month, day, hour);
        throw Error(QStringLiteral("Ephemeris: Julian day %1 (year %2) is outside the range of the ephemeris "
                                   "data files (%3)")
                        .arg(jdUt, 0, 'f', 5)
                        .arg(year)
                        .arg(message));
    }
    throw Error(QStringLiteral("Ephemeris: %1").arg(message.isEmpty() ? QStringLiteral("unknown error") : message));
}

// The library quietly switches to its analytical theory when a data file is missing; the positions are
// then less precise. That is worth one line in the log, not a failed chart.
template <class Describe>
void noteMethod(int32 returned, double jdUt, Describe what)
{
    if (returned & SEFLG_SWIEPH) [[likely]]
        return;
    if (!t_fellBack) {
        t_fellBack = true;
        qCWarning(lcCalc).noquote()
            << QStringLiteral("Ephemeris: data files do not cover %1 at Julian day %2 in %3; using the "
                              "analytical method")
                   .arg(what())
                   .arg(jdUt, 0, 'f', 5)
                   .arg(threadDataPath());
    }
}

Position toPosition(const double* xx)
{
    return Position{xx[0], xx[1], xx[2], xx[3], xx[4], xx[5]};
}

Houses toHouses(const double* cusps, const double* ascmc, const double* cuspSpeed, const double* ascmcSpeed)
{
    Houses h;
    for (int i = 1; i <= 12; ++i) {
        h.cusps[i] = cusps[i];
        h.cuspSpeeds[i] = cuspSpeed ? cuspSpeed[i] : 0.0;
    }
    h.ascendant = ascmc[SE_ASC];
    h.midheaven = ascmc[SE_MC];
    h.armc = ascmc[SE_ARMC];
    h.vertex = ascmc[SE_VERTEX];
    h.equatorialAscendant = ascmc[SE_EQUASC];
    h.coAscendantKoch = ascmc[SE_COASC1];
    h.coAscendantMunkasey = ascmc[SE_COASC2];
    h.polarAscendant = ascmc[SE_POLASC];
    if (ascmcSpeed) {
        h.ascendantSpeed = ascmcSpeed[SE_ASC];
        h.midheavenSpeed = ascmcSpeed[SE_MC];
        h.armcSpeed = ascmcSpeed[SE_ARMC];
        h.vertexSpeed = ascmcSpeed[SE_VERTEX];
    }
    return h;
}

void requireKnownHouseSystem(char system)
{
    if (!HouseSystems::byLetter(system))
        throw Error(QStringLiteral("Ephemeris: unknown house system '%1'").arg(QLatin1Char(system)));
}

} // namespace

void setDefaultDataPath(const QString& dir)
{
    {
        std::lock_guard lock(g_pathMutex);
        g_defaultPath = dir;
    }
    applyPath(dir);
}

QString defaultDataPath()
{
    std::lock_guard lock(g_pathMutex);
    return g_defaultPath;
}

void initThread(const QString& dir)
{
    const QString path = dir.isEmpty() ? defaultDataPath() : dir;
    if (t_ready && t_path == path)
        return;
    applyPath(path);
}

void closeThread()
{
    if (t_ready)
        swe_close();
    t_ready = false;
    t_starNames.clear();
    t_path.clear();
}

void chooseDataPath(const QString& dir)
{
    if (t_ready)
        initThread(dir);
    else
        t_chosen = dir;
}

QString threadDataPath()
{
    if (t_ready)
        return t_path;
    return t_chosen.isEmpty() ? defaultDataPath() : t_chosen;
}

Position calc(double jdUt, int body, Frame frame)
{
    requireFinite(jdUt, "the Julian day");
    if (body < SE_SUN || body > SE_TRUE_NODE)
        throw Error(QStringLiteral("Ephemeris: unknown body %1").arg(body));
    ensureThread();
    int32 flags = SEFLG_SWIEPH | SEFLG_SPEED;
    if (frame == Frame::Equatorial)
        flags |= SEFLG_EQUATORIAL;
    double xx[6] = {};
    char serr[AS_MAXCH] = {};
    const int32 returned = swe_calc_ut(jdUt, body, flags, xx, serr);
    if (returned < 0)
        raise(jdUt, serr);
    if (body != SE_MEAN_NODE) // the mean node is a formula; the library never reports a file for it
        noteMethod(returned, jdUt, [body] { return QStringLiteral("body %1").arg(body); });
    return toPosition(xx);
}

EclipticNutation eclipticNutation(double jdUt)
{
    requireFinite(jdUt, "the Julian day");
    ensureThread();
    double xx[6] = {};
    char serr[AS_MAXCH] = {};
    if (swe_calc_ut(jdUt, SE_ECL_NUT, SEFLG_SWIEPH, xx, serr) < 0)
        raise(jdUt, serr);
    return EclipticNutation{xx[0], xx[1], xx[2], xx[3]};
}

namespace {

template <class Crossing>
double crossing(Crossing search, double longitude, double jdUt)
{
    requireFinite(jdUt, "the Julian day");
    requireFinite(longitude, "the longitude");
    ensureThread();
    char serr[AS_MAXCH] = {};
    const double jd = search(longitude, jdUt, SEFLG_SWIEPH, serr);
    if (!(jd >= jdUt)) // the library reports a failure as a moment before the start
        raise(jdUt, serr);
    return jd;
}

} // namespace

double sunCrossing(double longitude, double jdUt)
{
    return crossing(swe_solcross_ut, longitude, jdUt);
}

double moonCrossing(double longitude, double jdUt)
{
    return crossing(swe_mooncross_ut, longitude, jdUt);
}

Houses houses(double jdUt, double latitude, double longitude, char system)
{
    requireFinite(jdUt, "the Julian day");
    requireFinite(latitude, "the latitude");
    requireFinite(longitude, "the longitude");
    requireKnownHouseSystem(system);
    ensureThread();
    double cusps[37] = {}; // the Gauquelin sectors fill 36
    double ascmc[10] = {};
    double cuspSpeed[37] = {};
    double ascmcSpeed[10] = {};
    char serr[AS_MAXCH] = {};
    const int rc = swe_houses_ex2(jdUt, SEFLG_SWIEPH | SEFLG_SPEED, latitude, longitude, system, cusps, ascmc,
                                  cuspSpeed, ascmcSpeed, serr);
    if (rc < 0) {
        const QString message = libraryMessage(serr);
        throw Error(QStringLiteral("Ephemeris: house system '%1' cannot be computed at latitude %2%3")
                        .arg(QLatin1Char(system))
                        .arg(latitude)
                        .arg(message.isEmpty() ? QString() : QStringLiteral(": ") + message));
    }
    return toHouses(cusps, ascmc, cuspSpeed, ascmcSpeed);
}

Houses housesFromArmc(double armcDegrees, double latitude, double obliquity, char system)
{
    requireFinite(armcDegrees, "the ARMC");
    requireFinite(latitude, "the latitude");
    requireFinite(obliquity, "the obliquity");
    requireKnownHouseSystem(system);
    ensureThread();
    double cusps[37] = {};
    double ascmc[10] = {};
    if (swe_houses_armc(armcDegrees, latitude, obliquity, system, cusps, ascmc) < 0)
        throw Error(QStringLiteral("Ephemeris: house system '%1' cannot be computed at latitude %2")
                        .arg(QLatin1Char(system))
                        .arg(latitude));
    return toHouses(cusps, ascmc, nullptr, nullptr);
}

std::array<double, 3> cotrans(const std::array<double, 3>& coords, double eps)
{
    double in[3] = {coords[0], coords[1], coords[2]};
    double out[3] = {};
    swe_cotrans(in, out, eps);
    return {out[0], out[1], out[2]};
}

double siderealTime(double jdUt)
{
    requireFinite(jdUt, "the Julian day");
    ensureThread();
    return swe_sidtime(jdUt);
}

double deltaT(double jdUt)
{
    requireFinite(jdUt, "the Julian day");
    ensureThread();
    return swe_deltat(jdUt);
}

double ayanamsa(double jdUt)
{
    requireFinite(jdUt, "the Julian day");
    ensureThread();
    return swe_get_ayanamsa_ut(jdUt);
}

StarPosition fixedStar(const QString& name, double jdUt, Frame frame)
{
    requireFinite(jdUt, "the Julian day");
    ensureThread();
    int32 flags = SEFLG_SWIEPH | SEFLG_SPEED;
    if (frame == Frame::Equatorial)
        flags |= SEFLG_EQUATORIAL;
    const QByteArray key = name.toLatin1();
    if (key.size() >= SE_MAX_STNAME)
        throw Error(QStringLiteral("Ephemeris: star name too long: %1").arg(name));

    // The library writes the full catalogue name back into the buffer.
    char star[SE_MAX_STNAME * 2 + 1] = {};
    double xx[6] = {};
    char serr[AS_MAXCH] = {};
    const auto known = t_starNames.constFind(key);
    qstrncpy(star, (known != t_starNames.cend() ? *known : key).constData(), sizeof star);
    int32 returned = swe_fixstar2_ut(star, jdUt, flags, xx, serr);
    if (returned < 0) {
        // The indexed lookup wants the exact catalogue name; the sequential one also takes a leading part
        // of it ("Praesepe" for "Praesepe Cluster"). One retry, then give up.
        qstrncpy(star, key.constData(), sizeof star);
        serr[0] = '\0';
        returned = swe_fixstar_ut(star, jdUt, flags, xx, serr);
        if (returned < 0) {
            const QString message = libraryMessage(serr);
            throw Error(QStringLiteral("Ephemeris: star \"%1\": %2")
                            .arg(name, message.isEmpty() ? QStringLiteral("not found") : message));
        }
        // Next time go straight to the indexed lookup with the name the catalogue gave back.
        const QByteArray full(star);
        const qsizetype comma = full.indexOf(',');
        const QByteArray traditional = comma < 0 ? full : full.left(comma);
        t_starNames.insert(key, traditional.isEmpty() ? full.mid(comma) : traditional);
    }
    noteMethod(returned, jdUt, [&name] { return QStringLiteral("star %1").arg(name); });
    return StarPosition{QString::fromLatin1(star), toPosition(xx)};
}

bool fellBackToAnalytical()
{
    return t_fellBack;
}

} // namespace orvelle::eph
