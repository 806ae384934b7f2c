#include "calc/ephemeris.h"
#include "calc/ephemeris_repair.h"

#include "calc/house_systems.h"
#include "core/time/chart_date_time.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/vector_state.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

// The library header defines OK, ERR, TRUE and FALSE: it is included here and nowhere else.
#include <swephexp.h>

namespace orvelle::eph {
namespace {

std::mutex g_pathMutex;
QString g_defaultPath = QStringLiteral(ORVELLE_SWE_EPHEDIR);
// While the files of an announced folder are still being put in place, a thread's set-up waits.
std::condition_variable g_pathSettled;
bool g_pathPending = false;
// The folder announced last; a thread that chose it is sent to the default one if that changed since.
QString g_announcedPath;

// The library keeps its state per thread (thread-local storage), so each thread sets its path once.
thread_local bool t_ready = false;
thread_local QString t_path;
// The folder this thread asked for when it set up (t_path unless it was sent elsewhere).
thread_local QString t_requested;
// The folder chosen for this thread before its first call (empty: the default one).
thread_local QString t_chosen;
thread_local bool t_fellBack = false;
// Star names that only the slow sequential lookup accepted, mapped to the name the indexed one takes.
thread_local QHash<QByteArray, QByteArray> t_starNames;

constexpr double kJ2000 = 2451545.0;
constexpr double kArcsec = M_PI / 648000.0;
constexpr double kAuKm = 149597870.700;
// The speed of light in AU per day, and the Sun's Schwarzschild radius in AU (2GM/c^2).
constexpr double kLightAuPerDay = 299792.458 * 86400.0 / kAuKm;
constexpr double kSunSchwarzschildAu = 2.0 * 1.32712440017987e20 / (299792458.0 * 299792458.0) / (kAuKm * 1000.0);
// Within this angle of the Sun the library bends the light by a model of its own; such a star is left to it.
const double kNearSunCos = std::cos(1.0 * M_PI / 180.0);
// The interval of the star's speed, as a difference of two reduced positions.
constexpr double kSpeedInterval = 0.01;
// How close the shared reduction must come to the library's answer for a star to be taken (degrees).
constexpr double kAcceptGap = 0.0005 / 3600.0;

// One record of the star list, in the units the shared reduction works in.
struct CatalogueStar {
    QByteArray traditional; // trimmed
    QByteArray nomenclature;
    QString name;           // "traditional,nomenclature", as the library writes it back
    // The shared reduction takes the ICRS records; those of another equinox (FK5 2000, FK4 1950) go to the
    // library, which turns them into the ICRS its own way.
    bool icrs = true;
    // Barycentric position (AU) and velocity (AU per day) at J2000.0 in the ICRS.
    std::array<double, 3> position{}, velocity{};
};
using Catalogue = std::vector<CatalogueStar>;

// The star list of this thread's folder, read once per folder and shared by the threads using it.
thread_local std::shared_ptr<const Catalogue> t_catalogue;
// The catalogue record of each name this thread has asked for; -1: the name goes to the library each time.
thread_local QHash<QString, int> t_starRecords;
// Counts the changes of t_starRecords, so that the records of a list of names can be kept while it stands.
thread_local quint64 t_starRecordsChanges = 0;
// The records of the names asked for last: a chart asks for the same selection every time.
struct RecordsOfNames {
    QStringList names;
    quint64 changes = 0;
    std::vector<int> records;
};
thread_local RecordsOfNames t_lastRecords;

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

// The folder to set up on in place of `dir`, once the default folder is settled.
QString settledPath(const QString& dir)
{
    std::unique_lock lock(g_pathMutex);
    g_pathSettled.wait(lock, [] { return !g_pathPending; });
    if (!g_announcedPath.isEmpty() && dir == g_announcedPath)
        return g_defaultPath;
    return dir;
}

void applyPath(const QString& requested)
{
    (void)&t_close; // constructed on the thread's first set-up, so it runs at the thread's end
    const QString dir = settledPath(requested);
    const QByteArray bytes = dir.toLocal8Bit();
    swe_set_ephe_path(bytes.constData());
    t_starNames.clear();
    t_starRecords.clear();
    ++t_starRecordsChanges;
    t_catalogue.reset();
    t_path = dir;
    t_requested = requested;
    t_ready = true;
}

inline void ensureThread()
{
    clearUpperVectorState();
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

// The copy's repair, set once at start-up; a copy is read again at most once per thread after it.
std::mutex g_repairMutex;
std::function<bool(const QString&, const QString&)> g_repair;
thread_local QSet<QString> t_reread;

// A data file was renewed after the library found it damaged: the call is made once more.
class Renewed : public Error {
public:
    using Error::Error;
};

// When the library names a damaged data file, the repair checks that copy against what was
// shipped and renews it; the thread then opens its files anew. True when the call should be
// made again.
bool renewDamaged(const QString& message)
{
    static const QRegularExpression damage(
        QStringLiteral("damaged|invalid format|mutilated|corrupt|coefficients instead"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression file(QStringLiteral("([^\\s/\\\\()']+\\.(?:se1|txt))"));
    if (!message.contains(damage))
        return false;
    const QRegularExpressionMatch named = file.match(message);
    if (!named.hasMatch())
        return false;
    const QString name = named.captured(1);
    if (t_reread.contains(name))
        return false;
    std::function<bool(const QString&, const QString&)> repair;
    {
        std::lock_guard lock(g_repairMutex);
        repair = g_repair;
    }
    if (!repair || !repair(t_path, name))
        return false;
    t_reread.insert(name);
    // The library keeps the damaged file open: close it and set up on the folder again.
    const QString requested = t_requested;
    swe_close();
    t_ready = false;
    applyPath(requested);
    return true;
}

// Runs call, and once more when it failed on a data file that was renewed meanwhile.
template <class Call>
auto rereading(Call call) -> decltype(call())
{
    try {
        return call();
    } catch (const Renewed&) {
        return call();
    }
}

[[noreturn]] void raise(double jdUt, const char* serr)
{
    const QString message = libraryMessage(serr);
    if (renewDamaged(message))
        throw Renewed(QStringLiteral("Ephemeris: %1 (the file was copied again)").arg(message));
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

// The library's refusal of a house system for a place, with its own words where it gave any.
Error housesRefused(char system, double latitude, const QString& libraryText = QString())
{
    return Error(QStringLiteral("Ephemeris: house system '%1' cannot be computed at latitude %2%3")
                     .arg(QLatin1Char(system))
                     .arg(latitude)
                     .arg(libraryText.isEmpty() ? QString() : QStringLiteral(": ") + libraryText));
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
        g_pathPending = false;
    }
    g_pathSettled.notify_all();
    applyPath(dir);
}

void announceDefaultDataPath(const QString& dir)
{
    std::lock_guard lock(g_pathMutex);
    g_defaultPath = dir;
    g_announcedPath = dir;
    g_pathPending = true;
}

void settleDefaultDataPath(const QString& dir)
{
    {
        std::lock_guard lock(g_pathMutex);
        g_defaultPath = dir;
        g_pathPending = false;
    }
    g_pathSettled.notify_all();
}

QString defaultDataPath()
{
    std::lock_guard lock(g_pathMutex);
    return g_defaultPath;
}

void setDamagedFileRepair(std::function<bool(const QString& folder, const QString& fileName)> repair)
{
    std::lock_guard lock(g_repairMutex);
    g_repair = std::move(repair);
}

void initThread(const QString& dir)
{
    const QString path = dir.isEmpty() ? defaultDataPath() : dir;
    if (t_ready && (t_path == path || t_requested == path))
        return;
    applyPath(path);
}

void closeThread()
{
    if (t_ready)
        swe_close();
    t_ready = false;
    t_starNames.clear();
    t_starRecords.clear();
    ++t_starRecordsChanges;
    t_catalogue.reset();
    t_path.clear();
    t_requested.clear();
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

namespace {

// The library's flags for a body in a frame, once the body is known to it.
int32 bodyFlags(int body, Frame frame)
{
    if (body < SE_SUN || body > SE_TRUE_NODE)
        throw Error(QStringLiteral("Ephemeris: unknown body %1").arg(body));
    ensureThread();
    int32 flags = SEFLG_SWIEPH | SEFLG_SPEED;
    if (frame == Frame::Equatorial)
        flags |= SEFLG_EQUATORIAL;
    return flags;
}

} // namespace

Position calc(double jdUt, int body, Frame frame)
{
    return rereading([&] {
        requireFinite(jdUt, "the Julian day");
        const int32 flags = bodyFlags(body, frame);
        double xx[6] = {};
        char serr[AS_MAXCH] = {};
        const int32 returned = swe_calc_ut(jdUt, body, flags, xx, serr);
        if (returned < 0)
            raise(jdUt, serr);
        if (body != SE_MEAN_NODE) // the mean node is a formula; the library never reports a file for it
            noteMethod(returned, jdUt, [body] { return QStringLiteral("body %1").arg(body); });
        return toPosition(xx);
    });
}

Moment moment(double jdUt)
{
    requireFinite(jdUt, "the Julian day");
    ensureThread();
    char serr[AS_MAXCH] = {};
    return Moment{jdUt, jdUt + swe_deltat_ex(jdUt, SEFLG_SWIEPH, serr)};
}

Position calc(const Moment& at, int body, Frame frame)
{
    const int32 flags = bodyFlags(body, frame);
    double xx[6];
    char serr[AS_MAXCH];
    serr[0] = '\0';
    const int32 returned = swe_calc(at.et, body, flags, xx, serr);
    // Another method than the data files takes its own delta T: the UT call knows which.
    if (returned < 0 || !(returned & SEFLG_SWIEPH)) [[unlikely]]
        return calc(at.ut, body, frame);
    return toPosition(xx);
}

double eclipticLongitude(double jdUt, int body)
{
    return rereading([&] {
        requireFinite(jdUt, "the Julian day");
        if (body < SE_SUN || body > SE_TRUE_NODE)
            throw Error(QStringLiteral("Ephemeris: unknown body %1").arg(body));
        ensureThread();
        double xx[6] = {};
        char serr[AS_MAXCH] = {};
        const int32 returned = swe_calc_ut(jdUt, body, SEFLG_SWIEPH, xx, serr);
        if (returned < 0)
            raise(jdUt, serr);
        if (body != SE_MEAN_NODE)
            noteMethod(returned, jdUt, [body] { return QStringLiteral("body %1").arg(body); });
        return xx[0];
    });
}

double eclipticLongitude(const Moment& at, int body)
{
    if (body < SE_SUN || body > SE_TRUE_NODE)
        throw Error(QStringLiteral("Ephemeris: unknown body %1").arg(body));
    ensureThread();
    double xx[6];
    char serr[AS_MAXCH];
    serr[0] = '\0';
    const int32 returned = swe_calc(at.et, body, SEFLG_SWIEPH, xx, serr);
    // Another method than the data files takes its own delta T: the UT call knows which.
    if (returned < 0 || !(returned & SEFLG_SWIEPH)) [[unlikely]]
        return eclipticLongitude(at.ut, body);
    return xx[0];
}

EclipticNutation eclipticNutation(double jdUt)
{
    return rereading([&] {
        requireFinite(jdUt, "the Julian day");
        ensureThread();
        double xx[6] = {};
        char serr[AS_MAXCH] = {};
        if (swe_calc_ut(jdUt, SE_ECL_NUT, SEFLG_SWIEPH, xx, serr) < 0)
            raise(jdUt, serr);
        return EclipticNutation{xx[0], xx[1], xx[2], xx[3]};
    });
}

EclipticNutation eclipticNutation(const Moment& at)
{
    ensureThread();
    double xx[6] = {};
    char serr[AS_MAXCH];
    serr[0] = '\0';
    const int32 returned = swe_calc(at.et, SE_ECL_NUT, SEFLG_SWIEPH, xx, serr);
    if (returned < 0 || !(returned & SEFLG_SWIEPH)) [[unlikely]]
        return eclipticNutation(at.ut);
    return EclipticNutation{xx[0], xx[1], xx[2], xx[3]};
}

EclipticNutation eclipticNutationForSpeeds(const Moment& at)
{
    ensureThread();
    double xx[6] = {};
    char serr[AS_MAXCH];
    serr[0] = '\0';
    const int32 returned = swe_calc(at.et, SE_ECL_NUT, SEFLG_SWIEPH | SEFLG_SPEED, xx, serr);
    if (returned < 0 || !(returned & SEFLG_SWIEPH)) [[unlikely]]
        return eclipticNutation(at.ut);
    return EclipticNutation{xx[0], xx[1], xx[2], xx[3]};
}

namespace {

template <class Crossing>
double crossing(Crossing search, double longitude, double jdUt)
{
    return rereading([&] {
        requireFinite(jdUt, "the Julian day");
        requireFinite(longitude, "the longitude");
        ensureThread();
        char serr[AS_MAXCH] = {};
        const double jd = search(longitude, jdUt, SEFLG_SWIEPH, serr);
        if (!(jd >= jdUt)) // the library reports a failure as a moment before the start
            raise(jdUt, serr);
        return jd;
    });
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
    return rereading([&] {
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
            if (renewDamaged(message))
                throw Renewed(QStringLiteral("Ephemeris: %1 (the file was copied again)").arg(message));
            throw housesRefused(system, latitude, message);
        }
        return toHouses(cusps, ascmc, cuspSpeed, ascmcSpeed);
    });
}

Houses houses(const Moment& at, double latitude, double longitude, char system, const EclipticNutation& nutation,
              std::optional<double> siderealTimeHours)
{
    // The Sunshine systems read the Sun's declination, which only the library's own call supplies.
    if (system == 'I' || system == 'i')
        return houses(at.ut, latitude, longitude, system);
    requireFinite(latitude, "the latitude");
    requireFinite(longitude, "the longitude");
    requireKnownHouseSystem(system);
    ensureThread();
    // swe_houses_ex2 is this, with the nutation computed afresh: its obliquity is the sum of these two.
    const double eps = nutation.meanObliquity + nutation.nutationObliquity;
    const double sidereal = siderealTimeHours && eps == nutation.trueObliquity
        ? *siderealTimeHours
        : swe_sidtime0(at.ut, eps, nutation.nutationLongitude);
    const double armc = swe_degnorm(sidereal * 15 + longitude);
    double cusps[37] = {};
    double ascmc[10] = {};
    double cuspSpeed[37] = {};
    double ascmcSpeed[10] = {};
    char serr[AS_MAXCH] = {};
    if (swe_houses_armc_ex2(armc, latitude, eps, system, cusps, ascmc, cuspSpeed, ascmcSpeed, serr) < 0) {
        throw housesRefused(system, latitude, libraryMessage(serr));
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
        throw housesRefused(system, latitude);
    return toHouses(cusps, ascmc, nullptr, nullptr);
}

std::array<double, 3> cotrans(const std::array<double, 3>& coords, double eps)
{
    double in[3] = {coords[0], coords[1], coords[2]};
    double out[3] = {};
    swe_cotrans(in, out, eps);
    return {out[0], out[1], out[2]};
}

EquatorialTurn::EquatorialTurn(double obliquity)
    : m_cos(std::cos(obliquity * M_PI / 180.0)), m_sin(std::sin(obliquity * M_PI / 180.0))
{
}

std::array<double, 2> EquatorialTurn::operator()(double longitude, double latitude) const
{
    constexpr double rad = M_PI / 180.0;
    const double cb = std::cos(latitude * rad);
    const double x = cb * std::cos(longitude * rad);
    const double y = cb * std::sin(longitude * rad);
    const double z = std::sin(latitude * rad);
    const double y2 = m_cos * y - m_sin * z;
    const double z2 = m_sin * y + m_cos * z;
    double ra = std::atan2(y2, x) / rad;
    if (ra < 0)
        ra += 360.0;
    if (ra >= 360.0)
        ra -= 360.0;
    return {ra, std::atan2(z2, std::sqrt(x * x + y2 * y2)) / rad};
}

double siderealTime(double jdUt)
{
    requireFinite(jdUt, "the Julian day");
    ensureThread();
    return swe_sidtime(jdUt);
}

double siderealTime(double jdUt, const EclipticNutation& nutation)
{
    requireFinite(jdUt, "the Julian day");
    ensureThread();
    // swe_sidtime is this with the nutation it computes afresh for the moment.
    return swe_sidtime0(jdUt, nutation.trueObliquity, nutation.nutationLongitude);
}

double deltaT(double jdUt)
{
    requireFinite(jdUt, "the Julian day");
    ensureThread();
    return swe_deltat(jdUt);
}

namespace {

// The library's sundial conversions share one shape: a Julian day of the local clock in, the
// other clock's out.
double sundialConversion(int32 (*convert)(double, double, double*, char*), double jd, double longitude)
{
    return rereading([&] {
        requireFinite(jd, "the Julian day");
        requireFinite(longitude, "the longitude");
        ensureThread();
        double out = 0;
        char serr[AS_MAXCH] = {};
        if (convert(jd, longitude, &out, serr) < 0)
            raise(jd, serr);
        return out;
    });
}

} // namespace

double apparentToMeanTime(double jdApparent, double longitude)
{
    return sundialConversion(swe_lat_to_lmt, jdApparent, longitude);
}

double meanToApparentTime(double jdMean, double longitude)
{
    return sundialConversion(swe_lmt_to_lat, jdMean, longitude);
}

double ayanamsa(double jdUt)
{
    requireFinite(jdUt, "the Julian day");
    ensureThread();
    return swe_get_ayanamsa_ut(jdUt);
}

StarPosition fixedStar(const QString& name, double jdUt, Frame frame)
{
    return rereading([&] {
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
                if (renewDamaged(message))
                    throw Renewed(QStringLiteral("Ephemeris: %1 (the file was copied again)").arg(message));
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
    });
}

namespace {

using Vec = std::array<double, 3>;
using Mat = std::array<Vec, 3>;

inline double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline Vec cross(const Vec& a, const Vec& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline Vec scaled(const Vec& a, double f) { return {a[0] * f, a[1] * f, a[2] * f}; }
inline Vec unit(const Vec& a) { return scaled(a, 1.0 / std::sqrt(dot(a, a))); }
inline Vec minus(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

inline bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view trimmedView(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A plain decimal is read in place; anything else (a sign before a sign, an exponent's odd forms,
// an infinity) goes to Qt's reading, which decides as it always did.
double parseField(std::string_view field, bool* ok)
{
    std::string_view s = trimmedView(field);
    if (s.size() > 1 && s.front() == '+' && s[1] != '-' && s[1] != '+')
        s.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error == std::errc() && end == s.data() + s.size() && std::isfinite(value)) {
        *ok = true;
        return value;
    }
    return QByteArray(field.data(), qsizetype(field.size())).trimmed().toDouble(ok);
}

std::shared_ptr<const Catalogue> readCatalogue(const QString& dir)
{
    auto catalogue = std::make_shared<Catalogue>();
    QFile file(dir + QStringLiteral("/sefstars.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return catalogue; // every star then goes to the library, which reports the missing file
    // Read whole and cut in place, without a copy per line and field: the list has some 1,500
    // records, read in a turn of the thread that first reduces a star.
    const QByteArray bytes = file.readAll();
    const std::string_view text(bytes.constData(), size_t(bytes.size()));
    auto* stars = catalogue.get();
    stars->reserve(size_t(std::count(text.begin(), text.end(), '\n')) + 1);
    std::array<std::string_view, 13> f;
    for (size_t at = 0; at < text.size();) {
        const size_t newline = text.find('\n', at);
        const size_t next = newline == std::string_view::npos ? text.size() : newline + 1;
        const std::string_view line = text.substr(at, next - at);
        at = next;
        if (line.front() == '#' || trimmedView(line).empty())
            continue;
        size_t fields = 0;
        for (size_t from = 0; fields < f.size();) {
            const size_t comma = line.find(',', from);
            if (comma == std::string_view::npos) {
                f[fields++] = line.substr(from);
                break;
            }
            f[fields++] = line.substr(from, comma - from);
            from = comma + 1;
        }
        if (fields < 13)
            continue;
        bool ok = true, all = true;
        auto num = [&](int i) {
            const double v = parseField(f[size_t(i)], &ok);
            all = all && ok;
            return v;
        };
        CatalogueStar star;
        const std::string_view traditional = trimmedView(f[0]), nomenclature = trimmedView(f[1]);
        star.traditional = QByteArray(traditional.data(), qsizetype(traditional.size()));
        star.nomenclature = QByteArray(nomenclature.data(), qsizetype(nomenclature.size()));
        star.name = QString::fromLatin1(star.traditional + ',' + star.nomenclature);
        star.icrs = trimmedView(f[2]) == "ICRS";
        const double raHours = num(3) + num(4) / 60.0 + num(5) / 3600.0;
        const double decDegrees = std::fabs(num(6)) + num(7) / 60.0 + num(8) / 3600.0;
        const bool south = trimmedView(f[6]).substr(0, 1) == "-";
        const double ra = raHours * 15.0 * M_PI / 180.0;
        const double dec = (south ? -decDegrees : decDegrees) * M_PI / 180.0;
        // Proper motions in 0.001" a year, the right ascension's multiplied by cos(declination).
        const double perDay = kArcsec / 1000.0 / 365.25;
        const double pmRa = num(9) * perDay / std::cos(dec);
        const double pmDec = num(10) * perDay;
        const double dr = num(11) * 86400.0 / kAuKm;
        // A star without a parallax stands, as the library places it, a billion AU away.
        const double parallax = num(12);
        const double r = parallax > 0 ? 1.0 / (parallax / 1000.0 * kArcsec) : 1e9;
        const double cr = std::cos(ra), sr = std::sin(ra), cd = std::cos(dec), sd = std::sin(dec);
        star.position = {r * cd * cr, r * cd * sr, r * sd};
        star.velocity = {dr * cd * cr - r * sd * cr * pmDec - r * cd * sr * pmRa,
                         dr * cd * sr - r * sd * sr * pmDec + r * cd * cr * pmRa, dr * sd + r * cd * pmDec};
        if (all)
            stars->push_back(std::move(star));
    }
    return catalogue;
}

std::shared_ptr<const Catalogue> catalogue()
{
    if (t_catalogue)
        return t_catalogue;
    static std::mutex mutex;
    static QHash<QString, std::shared_ptr<const Catalogue>> byFolder;
    std::lock_guard lock(mutex);
    auto& shared = byFolder[t_path];
    if (!shared)
        shared = readCatalogue(t_path);
    t_catalogue = shared;
    return shared;
}

// What every star of one moment shares.
struct StarMoment {
    double tEt = 0;
    Vec earth{}, earthSpeed{}; // barycentric, ICRS, AU and AU per day
    Vec sun{};                 // barycentric, ICRS
    Mat toEcliptic{};          // ICRS to the true ecliptic and equinox of the date
    double obliquity = 0;      // true, degrees
    double cosObliquity = 1, sinObliquity = 0;
    // Derived for the reduction: the unit vector from the Sun to the Earth and their distance, the Earth's
    // velocity in units of the speed of light and sqrt(1 - beta^2).
    Vec sunToEarth{};
    double sunDistance = 0;
    Vec beta{};
    double betaRoot = 1;
};

Vec bodyVector(double tEt, int body, int32 flags, double jdUt, Vec* speed = nullptr)
{
    double xx[6] = {};
    char serr[AS_MAXCH] = {};
    const int32 returned = swe_calc(tEt, body, flags | SEFLG_SWIEPH | SEFLG_XYZ | SEFLG_TRUEPOS | SEFLG_NOABERR
                                                   | SEFLG_NOGDEFL | (speed ? SEFLG_SPEED : 0),
                                    xx, serr);
    if (returned < 0)
        raise(jdUt, serr);
    noteMethod(returned, jdUt, [body] { return QStringLiteral("body %1").arg(body); });
    if (speed)
        *speed = {xx[3], xx[4], xx[5]};
    return {xx[0], xx[1], xx[2]};
}

// An orthonormal frame from two directions, as the rows of a matrix.
Mat frameOf(const Vec& a, const Vec& b)
{
    const Vec e1 = unit(a);
    const Vec e2 = unit(cross(a, b));
    return {e1, e2, cross(e2, e1)};
}

// With `obliquity`, the rotation ends on the ecliptic of that obliquity instead of the moment's own.
// The rotation R with R a = a2 and R b = b2 (a and b not parallel).
Mat rotationBetween(const Vec& a, const Vec& b, const Vec& a2, const Vec& b2)
{
    const Mat from = frameOf(a, b);
    const Mat to = frameOf(a2, b2);
    Mat r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = to[0][i] * from[0][j] + to[1][i] * from[1][j] + to[2][i] * from[2][j];
    return r;
}

StarMoment starMoment(double tEt, double jdUt, std::optional<double> obliquity = std::nullopt)
{
    constexpr int32 icrs = SEFLG_BARYCTR | SEFLG_J2000 | SEFLG_ICRS | SEFLG_EQUATORIAL;
    constexpr int32 ofDate = SEFLG_BARYCTR;
    StarMoment m;
    m.tEt = tEt;
    m.earth = bodyVector(tEt, SE_EARTH, icrs, jdUt, &m.earthSpeed);
    m.sun = bodyVector(tEt, SE_SUN, icrs, jdUt);
    // The library's own rotations from the ICRS, read off two bodies it gives in both frames: the Earth and
    // whichever of the Sun and the Moon stands further from the Earth's direction. To the ecliptic of date:
    // frame bias, precession, nutation and the true obliquity.
    int other = SE_SUN;
    Vec otherIcrs = m.sun;
    const Vec c = cross(unit(m.earth), unit(m.sun));
    if (dot(c, c) < 0.25) {
        other = SE_MOON;
        otherIcrs = bodyVector(tEt, SE_MOON, icrs & ~SEFLG_BARYCTR, jdUt);
    }
    const int32 origin = other == SE_MOON ? ~SEFLG_BARYCTR : ~0;
    m.toEcliptic = rotationBetween(m.earth, otherIcrs, bodyVector(tEt, SE_EARTH, ofDate, jdUt),
                                   bodyVector(tEt, other, ofDate & origin, jdUt));
    const Vec e = minus(m.earth, m.sun);
    m.sunDistance = std::sqrt(dot(e, e));
    m.sunToEarth = scaled(e, 1.0 / m.sunDistance);
    m.beta = scaled(m.earthSpeed, 1.0 / kLightAuPerDay);
    m.betaRoot = std::sqrt(1.0 - dot(m.beta, m.beta));
    double xx[6] = {};
    char serr[AS_MAXCH] = {};
    if (swe_calc(tEt, SE_ECL_NUT, SEFLG_SWIEPH, xx, serr) < 0)
        raise(jdUt, serr);
    m.obliquity = xx[0];
    m.cosObliquity = std::cos(m.obliquity * M_PI / 180.0);
    m.sinObliquity = std::sin(m.obliquity * M_PI / 180.0);
    if (obliquity) {
        // Turn about the equinox from this moment's obliquity to the given one.
        const double d = (*obliquity - m.obliquity) * M_PI / 180.0;
        const double c = std::cos(d), s = std::sin(d);
        const Vec y = m.toEcliptic[1], z = m.toEcliptic[2];
        for (int j = 0; j < 3; ++j) {
            m.toEcliptic[1][j] = c * y[j] + s * z[j];
            m.toEcliptic[2][j] = -s * y[j] + c * z[j];
        }
    }
    return m;
}

// The apparent position of a catalogue star at a moment, geocentric, cartesian, on the ecliptic of the
// moment's rotation; nothing when the star stands too close to the Sun for the shared reduction.
std::optional<Vec> apparent(const CatalogueStar& s, const StarMoment& m)
{
    // Space motion from the catalogue epoch, straight in space; then seen from the Earth.
    const Vec& x0 = s.position;
    const Vec& v = s.velocity;
    const double dt = m.tEt - kJ2000;
    Vec x{x0[0] + dt * v[0] - m.earth[0], x0[1] + dt * v[1] - m.earth[1], x0[2] + dt * v[2] - m.earth[2]};

    // Light bent by the Sun.
    const double xLength = std::sqrt(dot(x, x));
    const Vec uh = scaled(x, 1.0 / xLength);
    const double eu = dot(m.sunToEarth, uh);
    if (-eu > kNearSunCos)
        return std::nullopt;
    const Vec qh = unit({x[0] + m.sunToEarth[0] * m.sunDistance, x[1] + m.sunToEarth[1] * m.sunDistance,
                         x[2] + m.sunToEarth[2] * m.sunDistance}); // the star seen from the Sun
    const double g = kSunSchwarzschildAu / m.sunDistance / (1.0 + dot(qh, m.sunToEarth));
    const double uq = dot(uh, qh);
    for (int i = 0; i < 3; ++i)
        x[i] = xLength * (uh[i] + g * (uq * m.sunToEarth[i] - eu * qh[i]));

    // Annual aberration, relativistic.
    const double ru = std::sqrt(dot(x, x));
    const double f1 = dot(x, m.beta) / ru;
    const double f2 = 1.0 + f1 / (1.0 + m.betaRoot);
    for (int i = 0; i < 3; ++i)
        x[i] = (m.betaRoot * x[i] + f2 * ru * m.beta[i]) / (1.0 + f1);

    const Mat& rot = m.toEcliptic;
    return Vec{dot(rot[0], x), dot(rot[1], x), dot(rot[2], x)};
}

#if defined(__SSE2__)
// Two moments side by side, one in each lane of a register.
struct MomentPair {
    __m128d dt, sunDistance, betaRoot;
    __m128d earth[3], sunToEarth[3], beta[3];
    __m128d toEcliptic[3][3];
};

MomentPair pairOf(const StarMoment& first, const StarMoment& second)
{
    const auto both = [](double a, double b) { return _mm_set_pd(b, a); };
    MomentPair m;
    m.dt = both(first.tEt - kJ2000, second.tEt - kJ2000);
    m.sunDistance = both(first.sunDistance, second.sunDistance);
    m.betaRoot = both(first.betaRoot, second.betaRoot);
    for (size_t i = 0; i < 3; ++i) {
        m.earth[i] = both(first.earth[i], second.earth[i]);
        m.sunToEarth[i] = both(first.sunToEarth[i], second.sunToEarth[i]);
        m.beta[i] = both(first.beta[i], second.beta[i]);
        for (size_t j = 0; j < 3; ++j)
            m.toEcliptic[i][j] = both(first.toEcliptic[i][j], second.toEcliptic[i][j]);
    }
    return m;
}

// apparent for two stars at the two moments of a pair at once (star s at the first, t at the second): each lane
// goes through apparent's operations in apparent's order, so it holds exactly what apparent gives for its star
// and moment. False when either stands too close to the Sun.
bool apparentPair(const CatalogueStar& s, const CatalogueStar& t, const MomentPair& m, Vec& first, Vec& second)
{
    using V = __m128d[3];
    const auto dot = [](const __m128d* a, const __m128d* b) {
        return _mm_add_pd(_mm_add_pd(_mm_mul_pd(a[0], b[0]), _mm_mul_pd(a[1], b[1])), _mm_mul_pd(a[2], b[2]));
    };
    const __m128d one = _mm_set1_pd(1.0);
    V x;
    for (size_t i = 0; i < 3; ++i)
        x[i] = _mm_sub_pd(_mm_add_pd(_mm_set_pd(t.position[i], s.position[i]),
                                     _mm_mul_pd(m.dt, _mm_set_pd(t.velocity[i], s.velocity[i]))),
                          m.earth[i]);

    const __m128d xLength = _mm_sqrt_pd(dot(x, x));
    const __m128d inverse = _mm_div_pd(one, xLength);
    V uh;
    for (size_t i = 0; i < 3; ++i)
        uh[i] = _mm_mul_pd(x[i], inverse);
    const __m128d eu = dot(m.sunToEarth, uh);
    const __m128d minusEu = _mm_xor_pd(eu, _mm_set1_pd(-0.0));
    if (_mm_movemask_pd(_mm_cmpgt_pd(minusEu, _mm_set1_pd(kNearSunCos))) != 0)
        return false;
    V q;
    for (size_t i = 0; i < 3; ++i)
        q[i] = _mm_add_pd(x[i], _mm_mul_pd(m.sunToEarth[i], m.sunDistance));
    const __m128d qInverse = _mm_div_pd(one, _mm_sqrt_pd(dot(q, q)));
    V qh;
    for (size_t i = 0; i < 3; ++i)
        qh[i] = _mm_mul_pd(q[i], qInverse);
    const __m128d g = _mm_div_pd(_mm_div_pd(_mm_set1_pd(kSunSchwarzschildAu), m.sunDistance),
                                 _mm_add_pd(one, dot(qh, m.sunToEarth)));
    const __m128d uq = dot(uh, qh);
    for (size_t i = 0; i < 3; ++i)
        x[i] = _mm_mul_pd(xLength,
                          _mm_add_pd(uh[i], _mm_mul_pd(g, _mm_sub_pd(_mm_mul_pd(uq, m.sunToEarth[i]),
                                                                     _mm_mul_pd(eu, qh[i])))));

    const __m128d ru = _mm_sqrt_pd(dot(x, x));
    const __m128d f1 = _mm_div_pd(dot(x, m.beta), ru);
    const __m128d f2 = _mm_add_pd(one, _mm_div_pd(f1, _mm_add_pd(one, m.betaRoot)));
    const __m128d scale = _mm_add_pd(one, f1);
    for (size_t i = 0; i < 3; ++i)
        x[i] = _mm_div_pd(_mm_add_pd(_mm_mul_pd(m.betaRoot, x[i]), _mm_mul_pd(_mm_mul_pd(f2, ru), m.beta[i])),
                          scale);

    for (size_t k = 0; k < 3; ++k) {
        const __m128d y = dot(m.toEcliptic[k], x);
        _mm_storel_pd(&first[k], y);
        _mm_storeh_pd(&second[k], y);
    }
    return true;
}
#else
struct MomentPair {
    const StarMoment* first = nullptr;
    const StarMoment* second = nullptr;
};

MomentPair pairOf(const StarMoment& first, const StarMoment& second) { return {&first, &second}; }

bool apparentPair(const CatalogueStar& s, const CatalogueStar& t, const MomentPair& m, Vec& first, Vec& second)
{
    const std::optional<Vec> a = apparent(s, *m.first);
    const std::optional<Vec> b = apparent(t, *m.second);
    if (!a || !b)
        return false;
    first = *a;
    second = *b;
    return true;
}
#endif

// Longitude, latitude and distance with their speeds, from the position at the moment and half an
// interval either side.
Position polar(const Vec& y, const Vec& ahead, const Vec& behind, double interval)
{
    const Vec v = scaled(minus(ahead, behind), 1.0 / interval);
    const double rho2 = y[0] * y[0] + y[1] * y[1];
    const double rho = std::sqrt(rho2);
    const double r2 = rho2 + y[2] * y[2];
    const double r = std::sqrt(r2);
    double lon = std::atan2(y[1], y[0]);
    if (lon < 0)
        lon += 2 * M_PI;
    constexpr double deg = 180.0 / M_PI;
    return Position{lon * deg,
                    std::atan2(y[2], rho) * deg,
                    r,
                    (y[0] * v[1] - y[1] * v[0]) / rho2 * deg,
                    (v[2] * rho2 - y[2] * (y[0] * v[0] + y[1] * v[1])) / (r2 * rho) * deg,
                    dot(y, v) / r};
}

} // namespace

std::vector<StarResult> fixedStars(const QStringList& names, double jdUt)
{
    std::vector<StarResult> results;
    fixedStars(names, jdUt, results);
    return results;
}

void fixedStars(const QStringList& names, double jdUt, std::vector<StarResult>& results)
{
    requireFinite(jdUt, "the Julian day");
    ensureThread();
    results.resize(size_t(names.size()));
    // Each entry as a new one, but for its star, which every way below sets or clears.
    for (StarResult& out : results) {
        out.rightAscension = 0;
        out.declination = 0;
        out.error = QString();
        out.sharedReduction = false;
    }
    if (names.isEmpty())
        return;
    const std::shared_ptr<const Catalogue> list = catalogue();

    char serr[AS_MAXCH] = {};
    const double tEt = jdUt + swe_deltat_ex(jdUt, SEFLG_SWIEPH, serr);
    // The speed is the difference of the positions half an interval either side, each turned to the ecliptic
    // by the obliquity of the moment itself: the library leaves the obliquity's own motion out of a star's
    // speed, and so does this.
    std::optional<StarMoment> now, ahead, behind;
    MomentPair sides{}; // ahead and behind
    MomentPair bothNow{}; // the moment itself in both lanes, for two stars at once
    Vec apparentNow{}; // the last star reduced, cartesian
    bool unavailable = false; // the moment itself failed: each star then reports its own failure
    const auto moments = [&] {
        if (now || unavailable)
            return;
        try {
            now = starMoment(tEt, jdUt);
            ahead = starMoment(tEt + kSpeedInterval / 2, jdUt, now->obliquity);
            behind = starMoment(tEt - kSpeedInterval / 2, jdUt, now->obliquity);
            sides = pairOf(*ahead, *behind);
            bothNow = pairOf(*now, *now);
        } catch (const Error&) {
            now.reset();
            unavailable = true;
        }
    };
    // The star with its apparent position `a` at the moment itself.
    const auto reduceAt = [&](const CatalogueStar& star, const Vec& a) -> std::optional<Position> {
        Vec p, m;
        if (!apparentPair(star, star, sides, p, m))
            return std::nullopt;
        apparentNow = a;
        return polar(a, p, m, kSpeedInterval);
    };
    const auto reduce = [&](const CatalogueStar& star) -> std::optional<Position> {
        moments();
        if (unavailable)
            return std::nullopt;
        const std::optional<Vec> a = apparent(star, *now);
        if (!a)
            return std::nullopt;
        return reduceAt(star, *a);
    };
    // The equatorial position: the ecliptic vector turned back by the true obliquity of the moment.
    const auto setEquatorial = [&](StarResult& out, const std::optional<Vec>& y) {
        if (y) {
            const double c = now->cosObliquity, s = now->sinObliquity;
            const Vec q{(*y)[0], c * (*y)[1] - s * (*y)[2], s * (*y)[1] + c * (*y)[2]};
            double ra = std::atan2(q[1], q[0]) * 180.0 / M_PI;
            if (ra < 0)
                ra += 360.0;
            out.rightAscension = ra;
            out.declination = std::atan2(q[2], std::sqrt(q[0] * q[0] + q[1] * q[1])) * 180.0 / M_PI;
            return;
        }
        const Position& p = out.star->position;
        const auto equ = cotrans({p.lon, p.lat, 1.0}, -eclipticNutation(jdUt).trueObliquity);
        out.rightAscension = equ[0];
        out.declination = equ[1];
    };

    // The record of each name as this thread knows it: kUnknown for a name not met yet, -1 for one that goes
    // to the library each time.
    constexpr int kUnknown = -2;
    if (t_lastRecords.changes != t_starRecordsChanges || t_lastRecords.names != names) {
        std::vector<int> found(size_t(names.size()), kUnknown);
        for (qsizetype i = 0; i < names.size(); ++i) {
            const auto known = t_starRecords.constFind(names.at(i));
            if (known != t_starRecords.cend())
                found[size_t(i)] = *known;
        }
        clearUpperVectorState(); // the lookups' hashes leave them in use
        t_lastRecords = RecordsOfNames{names, t_starRecordsChanges, std::move(found)};
    }
    // Stays as it is below: what the loop learns goes to t_starRecords, for the next call.
    const std::vector<int>& records = t_lastRecords.records;
    // The record of the i-th name, reduced; its position at the moment itself is found beside that of the next
    // name's record, which is kept for it (two stars a lane each cost little more than one).
    struct {
        qsizetype name = -1;
        Vec now{};
    } kept;
    const auto reduceRecord = [&](qsizetype i) -> std::optional<Position> {
        const CatalogueStar& star = list->at(size_t(records[size_t(i)]));
        moments();
        if (unavailable)
            return std::nullopt;
        if (kept.name == i)
            return reduceAt(star, kept.now);
        qsizetype j = i + 1;
        while (j < names.size() && records[size_t(j)] < 0)
            ++j;
        Vec a, b;
        if (j < names.size() && apparentPair(star, list->at(size_t(records[size_t(j)])), bothNow, a, b)) {
            kept = {j, b};
            return reduceAt(star, a);
        }
        return reduce(star); // the last record, or one of the two stands by the Sun
    };

    // The stars that go to the library come first, while it still holds the nutation of the moment from the
    // chart's own calls: the shared reduction's moments either side would replace it, and the library would
    // compute it again for each of these stars.
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (records[size_t(i)] != -1)
            continue;
        StarResult& out = results[size_t(i)];
        try {
            out.star = fixedStar(names.at(i), jdUt);
        } catch (const Error& e) {
            out.star.reset();
            out.error = e.message();
            continue;
        }
        setEquatorial(out, std::nullopt);
    }

    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString& name = names.at(i);
        StarResult& out = results[size_t(i)];
        const int record = records[size_t(i)];
        if (record == -1)
            continue; // done above
        if (record >= 0) {
            const CatalogueStar& star = list->at(size_t(record));
            if (const std::optional<Position> p = reduceRecord(i)) {
                const bool sameName = out.star && out.star->name.constData() == star.name.constData()
                    && out.star->name.size() == star.name.size();
                if (sameName)
                    out.star->position = *p;
                else
                    out.star = StarPosition{star.name, *p};
                out.sharedReduction = true;
                setEquatorial(out, apparentNow);
                continue;
            }
        }
        try {
            out.star = fixedStar(name, jdUt);
        } catch (const Error& e) {
            out.star.reset();
            out.error = e.message();
            continue;
        }
        if (record >= 0) {
            setEquatorial(out, std::nullopt);
            continue;
        }
        // First time for this name on this thread: find the record the library took, and keep it only if the
        // shared reduction gives the library's answer for it.
        const QByteArray full = out.star->name.toLatin1();
        const qsizetype comma = full.indexOf(',');
        const QByteArray traditional = (comma < 0 ? full : full.left(comma)).trimmed();
        const QByteArray nomenclature = comma < 0 ? QByteArray() : full.mid(comma + 1).trimmed();
        int found = -1;
        bool undecided = false;
        for (size_t k = 0; k < list->size() && found < 0; ++k) {
            const CatalogueStar& star = list->at(k);
            if (!star.icrs || star.traditional != traditional || star.nomenclature != nomenclature)
                continue;
            const std::optional<Position> p = reduce(star);
            if (!p) {
                undecided = true;
                continue;
            }
            const Position& ref = out.star->position;
            double gap = std::fabs(p->lon - ref.lon);
            gap = std::min(gap, 360.0 - gap);
            if (gap < kAcceptGap && std::fabs(p->lat - ref.lat) < kAcceptGap) {
                found = int(k);
                // The same answer as every later moment gives, whichever thread met the name first.
                out.star->position = *p;
                out.sharedReduction = true;
            }
        }
        if (found >= 0 || !undecided) {
            t_starRecords.insert(name, found);
            ++t_starRecordsChanges;
            clearUpperVectorState();
        }
        setEquatorial(out, found >= 0 ? std::optional<Vec>(apparentNow) : std::nullopt);
    }
}

void readStarList()
{
    ensureThread();
    catalogue();
}

bool fellBackToAnalytical()
{
    return t_fellBack;
}

} // namespace orvelle::eph
