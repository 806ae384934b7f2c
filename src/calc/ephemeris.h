#pragma once
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

// The one gateway to the Swiss Ephemeris. Callers see neither the library's types and flags nor its
// per-thread state: every call first makes sure the calling thread has its data path set, and every
// failure of the library becomes an orvelle::Error carrying its message.
namespace orvelle::eph {

// Body numbers as the library counts them (Sun 0 .. Pluto 9, the mean and the true lunar node).
enum Body : int {
    Sun = 0, Moon = 1, Mercury = 2, Venus = 3, Mars = 4, Jupiter = 5, Saturn = 6, Uranus = 7,
    Neptune = 8, Pluto = 9, MeanNode = 10, TrueNode = 11,
};

enum class Frame { Ecliptic, Equatorial };

// Ecliptic frame: longitude, latitude, distance (AU). Equatorial frame: right ascension, declination,
// distance. Angles in degrees, speeds per day.
struct Position {
    double lon = 0, lat = 0, dist = 0;
    double lonSpeed = 0, latSpeed = 0, distSpeed = 0;
};

struct EclipticNutation {
    double trueObliquity = 0;
    double meanObliquity = 0;
    double nutationLongitude = 0;
    double nutationObliquity = 0;
};

// House cusps of one system. Angles in degrees; the ARMC here is in degrees as the library gives it.
struct Houses {
    std::array<double, 13> cusps{};      // cusps[1..12]
    std::array<double, 13> cuspSpeeds{}; // zero when computed from an ARMC
    double ascendant = 0, midheaven = 0, armc = 0, vertex = 0;
    double equatorialAscendant = 0, coAscendantKoch = 0, coAscendantMunkasey = 0, polarAscendant = 0;
    double ascendantSpeed = 0, midheavenSpeed = 0, armcSpeed = 0, vertexSpeed = 0;
};

struct StarPosition {
    QString name;  // as the catalogue gives it: "traditional name,designation"
    Position position;
};

// The directory of the data files that threads use when they have not chosen one of their own. Set once
// at start-up; a thread that computes picks it up at its first call.
void setDefaultDataPath(const QString& dir);
QString defaultDataPath();
// The default folder, named before its files are in place (they are copied meanwhile): a thread's
// first call waits until settleDefaultDataPath says where the files are, which may be another folder
// (every thread that chose the announced one goes there then). Naming and capturing the folder does
// not wait. settleDefaultDataPath sets up no thread; setDefaultDataPath also settles.
void announceDefaultDataPath(const QString& dir);
void settleDefaultDataPath(const QString& dir);

// Per-thread set-up and close (worker threads). initThread with an empty text takes the default path;
// a thread already set up on the folder is left as it is. closeThread releases this thread's files
// and caches only; the next call on the thread sets up again. A thread that ends closes its own.
void initThread(const QString& dir = QString());
void closeThread();
// The folder this thread's first call sets up on (a thread already set up switches now): setting up
// opens data files, which a thread that never computes does without.
void chooseDataPath(const QString& dir);
QString threadDataPath();

// Planets and nodes, with speeds, from the data files for the moment jdUt (UT).
Position calc(double jdUt, int body, Frame frame = Frame::Ecliptic);
// A moment in UT with the library's ephemeris time for it: several bodies of one moment then share one
// delta T instead of converting the same moment once per body. calc at a moment gives exactly what calc at
// its UT gives.
struct Moment {
    double ut = 0;
    double et = 0;
};
Moment moment(double jdUt);
Position calc(const Moment& at, int body, Frame frame = Frame::Ecliptic);
// The ecliptic longitude alone (no speed): for searches that compare nothing else. At a moment it is
// exactly what the UT call gives.
double eclipticLongitude(double jdUt, int body);
double eclipticLongitude(const Moment& at, int body);
EclipticNutation eclipticNutation(double jdUt);
EclipticNutation eclipticNutation(const Moment& at);
// The same, for a moment whose bodies are read next with their speeds: the library then keeps the nutation it
// computes here for them, where the plain call leaves it to be computed again by the first of them.
EclipticNutation eclipticNutationForSpeeds(const Moment& at);

// The first moment after jdUt at which the Sun's (the Moon's) longitude, as calc gives it, reaches the
// given longitude; the library's own crossing search.
double sunCrossing(double longitude, double jdUt);
double moonCrossing(double longitude, double jdUt);

// House systems by their one-letter library code ('P', 'K', 'X', ...). Throws Error when the library
// rejects the system for this place (polar latitudes for the time-based systems).
Houses houses(double jdUt, double latitude, double longitude, char system);
// Exactly what houses(at.ut, ...) gives, from the moment's nutation as eclipticNutation gives it, which the
// library would otherwise compute again. siderealTimeHours, when given, is siderealTime(at.ut, nutation).
Houses houses(const Moment& at, double latitude, double longitude, char system, const EclipticNutation& nutation,
              std::optional<double> siderealTimeHours = std::nullopt);
Houses housesFromArmc(double armcDegrees, double latitude, double obliquity, char system);

// Coordinate rotation by the obliquity eps: a negative eps turns ecliptic into equatorial coordinates.
std::array<double, 3> cotrans(const std::array<double, 3>& coords, double eps);

// Ecliptic longitude and latitude turned into right ascension and declination (degrees) by one obliquity,
// its sine and cosine taken once for every body of a moment. The library makes its ecliptic positions from
// the equatorial ones by the true obliquity: turned back by it, a body's position is the library's own
// equatorial one to within 1e-12 degree, without a second call.
class EquatorialTurn {
public:
    explicit EquatorialTurn(double obliquity);
    std::array<double, 2> operator()(double longitude, double latitude) const;

private:
    double m_cos = 1, m_sin = 0;
};

double siderealTime(double jdUt);   // Greenwich apparent sidereal time, hours
// The same from the nutation of the moment (eclipticNutation at jdUt), which the chart has already: exactly
// what siderealTime(jdUt) gives, without computing the nutation again.
double siderealTime(double jdUt, const EclipticNutation& nutation);

double deltaT(double jdUt);         // days
// Local apparent time (sundial time) to local mean time at a longitude, and back, each a Julian day of
// the local clock: the equation of time of the moment is applied.
double apparentToMeanTime(double jdApparent, double longitude);
double meanToApparentTime(double jdMean, double longitude);
double ayanamsa(double jdUt);       // degrees

// A fixed star by catalogue name, or by designation with a leading comma (", alTau").
StarPosition fixedStar(const QString& name, double jdUt, Frame frame = Frame::Ecliptic);

// Every star of `names` at one moment, reduced together: the Earth and the Sun, precession, nutation and
// the obliquity are computed once for the moment and applied to each catalogue star, which comes out within
// a thousandth of an arcsecond of fixedStar. A star the shared reduction cannot take (one the catalogue
// gives in another equinox, one seen close to the Sun) is computed by fixedStar instead. A name the
// catalogue lacks leaves its entry without a star and with the library's message.
struct StarResult {
    std::optional<StarPosition> star; // ecliptic
    double rightAscension = 0, declination = 0; // the ecliptic position turned by the true obliquity
    QString error;
    bool sharedReduction = false; // false: computed by fixedStar
};
std::vector<StarResult> fixedStars(const QStringList& names, double jdUt);
// The same into the entries of a call before, which a chart makes time after time for the same names: an entry
// keeps the text of its catalogue name where the name is the same, rather than taking a new copy of it.
void fixedStars(const QStringList& names, double jdUt, std::vector<StarResult>& results);
// Reads the star list that fixedStars reduces from, for this thread's folder, unless it is read:
// the part of a thread's first fixedStars that does not depend on the names.
void readStarList();

// Tells whether this thread fell back to the analytical method (data files missing for a date); the
// first fallback of a thread is logged.
bool fellBackToAnalytical();

} // namespace orvelle::eph
