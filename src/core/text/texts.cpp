/*
 * Supplies the Hungarian and English texts that carry a number or a name, and holds the set of
 * texts currently in use. Texts::init picks the implementation from the app's language code and
 * publishes it through a shared pointer under a read-write lock; the other Texts functions read
 * that pointer under the same lock. Counted nouns all go through countedIn, which chooses the word
 * form, while the number itself arrives already formatted, often by compact.
 */
#include "core/text/texts.h"

#include "core/app.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/num_extension.h"

#include <QReadWriteLock>
#include <QRegularExpression>
#include <cmath>
#include <cstdlib>

namespace orvelle {

namespace {

QString num(qint64 n) { return QString::number(n); }

// The language's plural forms: Hungarian keeps a noun singular after a number; English makes it
// plural for every count but one, zero included.
QString countedIn(bool hungarian, qint64 n, const QString& shown, const QString& hu, const QString& enOne,
                  const QString& enOther)
{
    // `n` only chooses the word and `shown` is what gets printed, so a shortened number still
    // takes the right form: 1000 shown as "1K" gives "1K years". The absolute value makes -1
    // singular too.
    return shown + QLatin1Char(' ') + (hungarian ? hu : std::llabs(n) == 1 ? enOne : enOther);
}

// English only, hence the empty Hungarian form. The nouns are read as Latin-1, so they cannot be
// UTF-8 text with accents.
QString enCount(const QString& count, qint64 n, const char* singular, const char* plural)
{
    return countedIn(false, n, count, QString(), QLatin1String(singular), QLatin1String(plural));
}

// Cuts at the first hyphen or underscore: "en_US" and "en-GB" both give "en", and a name without
// either comes back whole. Case is kept, so "EN" does not match "en".
QString languageOf(const QString& localeName)
{
    return localeName.section(QRegularExpression(QStringLiteral("[-_]")), 0, 0);
}

// Guards the pointer below, not the texts, which are const once published.
QReadWriteLock g_textsLock;
std::shared_ptr<const AppLocalizations> g_texts;

} // namespace

QString AppLocalizations::compact(qint64 count) const
{
    // Counts under a thousand are printed in full, so 999 stays "999" and a unit is used from 1000
    // on.
    if (std::llabs(count) < 1000)
        return num(count);
    const bool hu = localeName() == QLatin1String("hu");
    static const char* const enUnits[] = {"K", "M", "B", "T"};
    static const char* const huUnits[] = {" E", " M", " Mrd", " B"};
    // The loop works on the magnitude alone; the sign is put back at the end, so -1234 gives
    // "-1.2K".
    double value = std::fabs(double(count));
    int unit = -1;
    double shown = value;
    // Below ten units one decimal is kept ("1.2K"), above it whole units ("12K", "123K").
    do {
        // The test looks at the rounded number while `value` stays unrounded. 999999 first rounds
        // to 1000 with "K", so another pass makes it "1M" instead of "1000K". The last unit has no
        // successor, so 10^15 is shown as "1000T".
        ++unit;
        value /= 1000.0;
        shown = value < 10 ? std::round(value * 10) / 10 : std::round(value);
    } while (shown >= 1000 && unit < 3);
    // The decimal is dropped when it would be zero: 2000 gives "2K". 9960 rounds to 10.0, which is
    // no longer below ten, and gives "10K". Hungarian then swaps the point for a comma, so 1234
    // becomes "1,2 E".
    QString digits = QString::number(shown, 'f', shown < 10 && shown != std::floor(shown) ? 1 : 0);
    if (hu)
        digits.replace(QLatin1Char('.'), QLatin1Char(','));
    return (count < 0 ? QStringLiteral("-") : QString()) + digits
        + QLatin1String(hu ? huUnits[unit] : enUnits[unit]);
}

// ---- Hungarian --------------------------------------------------------------------------

QString AppLocalizationsHu::lblAge(int age) const { return compact(age) + QStringLiteral(" év"); }

QString AppLocalizationsHu::lblDuration(int years, int months, int days) const
{
    return compact(years) + QStringLiteral(" év ") + compact(months) + QStringLiteral(" hónap ")
        + compact(days) + QStringLiteral(" nap");
}

// Uses the full number instead of compact, so 1234 stays "1234" here, while an age or a rank of
// that size would be shortened.
QString AppLocalizationsHu::lblHoroscopeCount(int count) const { return num(count) + QStringLiteral(" képlet"); }
QString AppLocalizationsHu::lblPriority(int rank) const { return compact(rank) + QStringLiteral(". körös"); }
QString AppLocalizationsHu::lblHouse(const QString& house) const { return house + QStringLiteral(". ház"); }
QString AppLocalizationsHu::lblInHouse(const QString& house) const { return house + QStringLiteral(". házban"); }
QString AppLocalizationsHu::lblHouseLordOf(const QString& house) const { return house + QStringLiteral(". ház ura"); }
QString AppLocalizationsHu::lblIsAttackedInHouse(const QString& house) const
{
    return house + QStringLiteral(". házban támadva");
}
QString AppLocalizationsHu::lblNthHorizonHouse(const QString& house) const
{
    return house + QStringLiteral(". horizontház");
}
QString AppLocalizationsHu::lblNthMundaneHouse(const QString& house) const
{
    return house + QStringLiteral(". mundánház");
}
QString AppLocalizationsHu::lblRevolutionType(const QString& planet) const
{
    return planet + QStringLiteral(" revolúció");
}
QString AppLocalizationsHu::lblPersonarType(const QString& point) const
{
    return point + QStringLiteral(" perszonár");
}
QString AppLocalizationsHu::lblLastSynchronized(const QString& date) const
{
    return QStringLiteral("Utoljára szinkronizálva: ") + date;
}
QString AppLocalizationsHu::lblSearchHint(const QString& count) const
{
    return QStringLiteral("Keresés ") + count + QStringLiteral(" db között.");
}
QString AppLocalizationsHu::lblInDays(qint64 days) const
{
    // The English forms can stay empty because the Hungarian branch never reads them.
    return countedIn(true, days, NumExtension::format(days), QStringLiteral("nap"), QString(), QString());
}
QString AppLocalizationsHu::errUnknownConditionType(const QString& type) const
{
    return QStringLiteral("Ismeretlen feltételtípus: ") + type;
}
QString AppLocalizationsHu::msgFilterExists(const QString& name) const
{
    return QStringLiteral("A megadott névvel már létezik szűrő: ") + name;
}

// ---- English ----------------------------------------------------------------------------

QString AppLocalizationsEn::lblAge(int age) const { return enCount(compact(age), age, "year", "years"); }

QString AppLocalizationsEn::lblDuration(int years, int months, int days) const
{
    // Each part picks its own singular or plural, and zero parts are kept: 0, 1 and 2 give "0
    // years 1 month 2 days".
    return enCount(compact(years), years, "year", "years") + QLatin1Char(' ')
        + enCount(compact(months), months, "month", "months") + QLatin1Char(' ')
        + enCount(compact(days), days, "day", "days");
}

QString AppLocalizationsEn::lblHoroscopeCount(int count) const
{
    return enCount(num(count), count, "horoscope", "horoscopes");
}
QString AppLocalizationsEn::lblPriority(int rank) const { return compact(rank) + QStringLiteral(". priority"); }
QString AppLocalizationsEn::lblHouse(const QString& house) const { return house + QStringLiteral(". house"); }
QString AppLocalizationsEn::lblInHouse(const QString& house) const
{
    return QStringLiteral("In the ") + house + QStringLiteral(". house");
}
QString AppLocalizationsEn::lblHouseLordOf(const QString& house) const
{
    return house + QStringLiteral(". house lord");
}
QString AppLocalizationsEn::lblIsAttackedInHouse(const QString& house) const
{
    return QStringLiteral("is attacked in ") + house + QStringLiteral(". house");
}
QString AppLocalizationsEn::lblNthHorizonHouse(const QString& house) const
{
    return house + QStringLiteral(". horizon house");
}
QString AppLocalizationsEn::lblNthMundaneHouse(const QString& house) const
{
    return house + QStringLiteral(". mundane house");
}
QString AppLocalizationsEn::lblRevolutionType(const QString& planet) const
{
    return planet + QStringLiteral(" revolution");
}
QString AppLocalizationsEn::lblPersonarType(const QString& point) const
{
    return point + QStringLiteral(" personar");
}
QString AppLocalizationsEn::lblLastSynchronized(const QString& date) const
{
    return QStringLiteral("Last synchronized: ") + date;
}
QString AppLocalizationsEn::lblSearchHint(const QString& count) const
{
    return QStringLiteral("Searching among ") + count + QStringLiteral(".");
}
QString AppLocalizationsEn::lblInDays(qint64 days) const
{
    // The word form follows the raw day count, so it does not depend on how NumExtension::format
    // writes the number.
    return countedIn(false, days, NumExtension::format(days), QString(), QStringLiteral("day"), QStringLiteral("days"));
}
QString AppLocalizationsEn::errUnknownConditionType(const QString& type) const
{
    return QStringLiteral("Unknown condition type: ") + type;
}
QString AppLocalizationsEn::msgFilterExists(const QString& name) const
{
    return QStringLiteral("Filter exists: ") + name;
}

// ---- Loading ----------------------------------------------------------------------------

std::shared_ptr<const AppLocalizations> lookupAppLocalizations(const QString& localeName)
{
    // Only the language part decides, so a region such as "en_GB" is accepted and ignored. The
    // error below quotes the full name as it was passed in.
    const QString language = languageOf(localeName);
    if (language == QLatin1String("en"))
        return std::make_shared<AppLocalizationsEn>();
    if (language == QLatin1String("hu"))
        return std::make_shared<AppLocalizationsHu>();
    throw Error(QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"")
                + localeName + QStringLiteral("\"."));
}

std::shared_ptr<const AppLocalizations> lookupAppLocalizations(const QLocale& locale)
{
    // QLocale::name() has the form "en_US"; the C locale is named "C" and therefore throws.
    return lookupAppLocalizations(locale.name());
}

// Answers true for exactly the languages lookupAppLocalizations can build; a language added there
// has to be added here as well.
bool AppLocalizationsDelegate::isSupported(const QString& localeName)
{
    const QString language = languageOf(localeName);
    return language == QLatin1String("en") || language == QLatin1String("hu");
}

void Texts::init()
{
    qCInfo(lcCore).noquote() << QStringLiteral("Texts init");
    // The lookup runs before the lock is taken. If the language is unsupported it throws here and
    // the previous texts stay in place, and readers wait only for the pointer swap.
    std::shared_ptr<const AppLocalizations> texts = lookupAppLocalizations(App::currentLanguageCode());
    QWriteLocker lock(&g_textsLock);
    g_texts = std::move(texts);
}

// Throws before init and after reset. The caller receives its own shared reference, so the texts
// it holds stay valid even if init or reset replaces them meanwhile.
std::shared_ptr<const AppLocalizations> Texts::get()
{
    QReadLocker lock(&g_textsLock);
    if (!g_texts)
        throw Error(QStringLiteral("Texts are not initialised"));
    return g_texts;
}

bool Texts::isInitialized()
{
    QReadLocker lock(&g_textsLock);
    return bool(g_texts);
}

// False, not an error, while no texts are loaded, so counted falls back to the English forms then.
bool Texts::isHungarian()
{
    QReadLocker lock(&g_textsLock);
    return g_texts && g_texts->localeName() == QLatin1String("hu");
}

QString Texts::counted(qint64 n, const QString& shown, const QString& hu, const QString& enOne, const QString& enOther)
{
    return countedIn(isHungarian(), n, shown, hu, enOne, enOther);
}

// Prints the plain digits of `n`. The words are decoded as UTF-8, so accented Hungarian nouns can
// be passed as literals.
QString Texts::counted(qint64 n, const char* hu, const char* enOne, const char* enOther)
{
    return counted(n, QString::number(n), QString::fromUtf8(hu), QString::fromUtf8(enOne), QString::fromUtf8(enOther));
}

// Drops only the shared reference kept here; texts already handed out by get live on until their
// holders release them.
void Texts::reset()
{
    QWriteLocker lock(&g_textsLock);
    g_texts.reset();
}

} // namespace orvelle
