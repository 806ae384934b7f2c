/*
 * Checks the texts in Hungarian and English: counted messages, messages with a name put in, the
 * choice and loading of a language, and durations written as text. The message tests take a
 * language object straight from the lookup, so they do not depend on the language in use. The
 * tests of Texts and of the long duration form set the code in App and then call Texts::init, in
 * that order, because init loads the texts for that code. Both the code and the loaded texts are
 * shared state that remains after a test.
 */
#include "core/app.h"
#include "core/time/duration_extension.h"
#include "core/errors.h"
#include "core/text/texts.h"

#include "support/qt_print.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>
#include <optional>

using namespace orvelle;

namespace {
// The two lookups bypass the shared texts, so one table can hold cases in both languages.
std::shared_ptr<const AppLocalizations> hu() { return lookupAppLocalizations(QStringLiteral("hu")); }
std::shared_ptr<const AppLocalizations> en() { return lookupAppLocalizations(QStringLiteral("en")); }
} // namespace

TEST(Texts, CountedMessages)
{
    struct Case {
        QString actual;
        const char* expected;
    };
    // English takes the singular for 1 and -1 and the plural for 0, while Hungarian keeps one
    // form. Number styles differ by message: days are grouped (-8 920), horoscope counts are plain
    // (1500), and ages are shortened from a thousand up. Shortening rounds, so 12345 gives 12K and
    // 999999 carries over to 1M.
    const Case cases[] = {
        {en()->lblAge(0), "0 years"},
        {en()->lblAge(1), "1 year"},
        {en()->lblAge(2), "2 years"},
        {en()->lblAge(-1), "-1 year"},
        {hu()->lblAge(0), "0 év"},
        {hu()->lblAge(2), "2 év"},
        {en()->lblDuration(1, 0, 2), "1 year 0 months 2 days"},
        {en()->lblDuration(0, 0, 1), "0 years 0 months 1 day"},
        {en()->lblDuration(2, 1, 1), "2 years 1 month 1 day"},
        {hu()->lblDuration(1, 0, 2), "1 év 0 hónap 2 nap"},
        {en()->lblHoroscopeCount(0), "0 horoscopes"},
        {en()->lblHoroscopeCount(1), "1 horoscope"},
        {en()->lblInDays(1), "1 day"},
        {en()->lblInDays(0), "0 days"},
        {en()->lblInDays(-8920), "-8 920 days"},
        {hu()->lblInDays(1), "1 nap"},
        {hu()->lblInDays(2), "2 nap"},
        {en()->lblHoroscopeCount(1500), "1500 horoscopes"},
        {hu()->lblHoroscopeCount(1500), "1500 képlet"},
        {hu()->lblPriority(2), "2. körös"},
        {en()->lblPriority(2), "2. priority"},
        // counts from a thousand up take the compact form
        {en()->lblAge(1200), "1.2K years"},
        {hu()->lblAge(1200), "1,2 E év"},
        {en()->lblAge(12345), "12K years"},
        {en()->lblAge(999999), "1M years"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, QString::fromUtf8(c.expected));
}

TEST(Texts, HouseAndOtherMessages)
{
    const QString x = QStringLiteral("X");
    struct Case {
        QString actual;
        const char* expected;
    };
    // The inserted text passes through unchanged, as the already grouped 1 234 shows. The period
    // after X belongs to the message, so callers pass the house without one.
    const Case cases[] = {
        {hu()->lblHouse(x), "X. ház"},
        {en()->lblHouse(x), "X. house"},
        {hu()->lblInHouse(x), "X. házban"},
        {en()->lblInHouse(x), "In the X. house"},
        {hu()->lblHouseLordOf(x), "X. ház ura"},
        {en()->lblHouseLordOf(x), "X. house lord"},
        {hu()->lblIsAttackedInHouse(x), "X. házban támadva"},
        {en()->lblIsAttackedInHouse(x), "is attacked in X. house"},
        {hu()->lblNthHorizonHouse(x), "X. horizontház"},
        {en()->lblNthHorizonHouse(x), "X. horizon house"},
        {hu()->lblNthMundaneHouse(x), "X. mundánház"},
        {en()->lblNthMundaneHouse(x), "X. mundane house"},
        {hu()->lblRevolutionType(QStringLiteral("Nap")), "Nap revolúció"},
        {en()->lblRevolutionType(QStringLiteral("Sun")), "Sun revolution"},
        {hu()->lblPersonarType(QStringLiteral("Asc")), "Asc perszonár"},
        {en()->lblPersonarType(QStringLiteral("Asc")), "Asc personar"},
        {hu()->lblLastSynchronized(x), "Utoljára szinkronizálva: X"},
        {en()->lblLastSynchronized(x), "Last synchronized: X"},
        {hu()->lblSearchHint(QStringLiteral("1 234")), "Keresés 1 234 db között."},
        {en()->lblSearchHint(QStringLiteral("1 234")), "Searching among 1 234."},
        {hu()->errUnknownConditionType(x), "Ismeretlen feltételtípus: X"},
        {en()->errUnknownConditionType(x), "Unknown condition type: X"},
        {hu()->msgFilterExists(x), "A megadott névvel már létezik szűrő: X"},
        {en()->msgFilterExists(x), "Filter exists: X"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, QString::fromUtf8(c.expected));
}

TEST(Texts, LoaderAcceptsOnlyHungarianAndEnglish)
{
    // The region is dropped: a British locale gives the general English texts.
    EXPECT_EQ(lookupAppLocalizations(QLocale(QLocale::English, QLocale::UnitedKingdom))->localeName(),
              QStringLiteral("en"));
    EXPECT_EQ(lookupAppLocalizations(QStringLiteral("hu-HU"))->localeName(), QStringLiteral("hu"));
    EXPECT_TRUE(AppLocalizationsDelegate::isSupported(QStringLiteral("en_US")));
    EXPECT_FALSE(AppLocalizationsDelegate::isSupported(QStringLiteral("de_DE")));
    try {
        lookupAppLocalizations(QStringLiteral("de_DE"));
        // Reached only if the lookup returns. FAIL leaves the test at once, while an Error thrown
        // above goes to the handler.
        FAIL() << "German was loaded";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith(
            QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"de_DE\"")))
            << e.what();
    }
}

TEST(Texts, InitSwitchesLanguageAndLogs)
{
    QStringList lines;
    std::optional<test::LogCapture> capture(std::in_place, lines);
    // Earlier tests may have loaded texts, and the two checks that follow need the state before
    // any init.
    Texts::reset();
    // Asking for the language is allowed without texts and answers false, whereas asking for the
    // texts themselves throws.
    EXPECT_FALSE(Texts::isHungarian());
    EXPECT_THROW(Texts::get(), Error);

    App::setCurrentLanguageCode(QStringLiteral("hu"));
    Texts::init();
    // Compares the whole list, so it also shows that the reset and the failed request above logged
    // nothing.
    EXPECT_EQ(lines, QStringList{QStringLiteral("Texts init")});
    const Tr pair{QStringLiteral("Kos"), QStringLiteral("Aries")};
    EXPECT_EQ(pair.text(), QStringLiteral("Kos"));

    App::setCurrentLanguageCode(QStringLiteral("en"));
    Texts::init();
    // The same pair now gives its other text: it holds both and chooses at each call, so it can be
    // created before a language switch.
    EXPECT_EQ(pair.text(), QStringLiteral("Aries"));
    EXPECT_EQ(Texts::get()->lblAge(2), QStringLiteral("2 years"));

    // an unsupported code fails and keeps the texts in use
    App::setCurrentLanguageCode(QStringLiteral("de"));
    EXPECT_THROW(Texts::init(), Error);
    EXPECT_EQ(Texts::get()->localeName(), QStringLiteral("en"));
    capture.reset();
}

TEST(App, LanguageFromSettingElsePlatformLocale)
{
    struct Case {
        const char* setting;
        const char* platform;
        const char* expected;
    };
    // The order is a supported setting, then a supported platform language, then English. An
    // unknown setting such as xx is skipped like an empty one, so the Hungarian platform decides.
    const Case cases[] = {
        {"hu", "en_US", "hu"},
        {"en", "hu_HU", "en"},
        {"", "hu_HU", "hu"},
        {"", "hu-HU", "hu"},
        {"", "en", "en"},
        {"", "de_DE", "en"}, // no texts in German
        {"", "C", "en"},
        {"xx", "hu_HU", "hu"},
    };
    for (const Case& c : cases) {
        // The std::string is needed for joining, as two C strings cannot be added.
        SCOPED_TRACE(std::string(c.setting) + " / " + c.platform);
        EXPECT_EQ(App::chooseLanguageCode(QString::fromLatin1(c.setting), QString::fromLatin1(c.platform)),
                  QString::fromLatin1(c.expected));
    }
}

TEST(DurationExtension, ShortString)
{
    using namespace std::chrono;
    struct Case {
        milliseconds duration;
        bool showSeconds;
        const char* text;
    };
    // Hours do not wrap at 24, so 30 hours stay 30. Without seconds the rest is cut, not rounded:
    // 3599 seconds give 0:59. The minus must show even when the hour is 0, as for -1800 seconds.
    const Case cases[] = {
        {seconds(3600), true, "+1:00:00"},
        {seconds(-5400), true, "-1:30:00"},
        {seconds(-1800), true, "-0:30:00"},
        {seconds(19800), false, "+5:30"},
        {seconds(0), true, "+0:00:00"},
        {milliseconds(-500), true, "+0:00:00"}, // the sign follows the whole seconds
        {seconds(3599), false, "+0:59"},
        {hours(30) + seconds(5), true, "+30:00:05"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DurationExtension::toShortString(c.duration, c.showSeconds), QString::fromLatin1(c.text));
}

TEST(DurationExtension, YearsMonthsDaysInTheCurrentLanguage)
{
    using namespace std::chrono;
    // Sets its own language, because an earlier test may leave a code without texts, for which
    // init throws.
    App::setCurrentLanguageCode(QStringLiteral("en"));
    Texts::init();
    // 400 days split into 365 for the year, 30 for the month and 5 left over.
    EXPECT_EQ(DurationExtension::format(days(400)), QStringLiteral("1 year 1 month 5 days"));
    // Each part carries the sign, not just the first.
    EXPECT_EQ(DurationExtension::format(-days(400)), QStringLiteral("-1 year -1 month -5 days"));
    // Hours short of a full day are dropped; rounding would give 6 days.
    EXPECT_EQ(DurationExtension::format(days(400) + hours(23)), QStringLiteral("1 year 1 month 5 days"));
    App::setCurrentLanguageCode(QStringLiteral("hu"));
    Texts::init();
    EXPECT_EQ(DurationExtension::format(days(400)), QStringLiteral("1 év 1 hónap 5 nap"));
}
