#pragma once
// Bilingual texts. Every user-visible text is a Hungarian/English pair; the wording is chosen
// from the current localisation at the moment the text is built, so texts built after a
// language switch come out in the new language.
#include <QLocale>
#include <QString>
#include <memory>

namespace orvelle {

// The localisation of one language: its locale name and the parameterised messages.
class AppLocalizations {
public:
    virtual ~AppLocalizations() = default;

    // "hu" or "en".
    QString localeName() const { return m_localeName; }

    // A count in the language's compact number format: plain digits below 1000, abbreviated
    // above ("1.2K" in English, "1,2 E" in Hungarian).
    QString compact(qint64 count) const;

    virtual QString lblAge(int age) const = 0;
    virtual QString lblDuration(int years, int months, int days) const = 0;
    virtual QString lblHoroscopeCount(int count) const = 0;
    virtual QString lblPriority(int rank) const = 0;
    virtual QString lblHouse(const QString& house) const = 0;
    virtual QString lblInHouse(const QString& house) const = 0;
    virtual QString lblHouseLordOf(const QString& house) const = 0;
    virtual QString lblIsAttackedInHouse(const QString& house) const = 0;
    virtual QString lblNthHorizonHouse(const QString& house) const = 0;
    virtual QString lblNthMundaneHouse(const QString& house) const = 0;
    virtual QString lblRevolutionType(const QString& planet) const = 0;
    virtual QString lblPersonarType(const QString& point) const = 0;
    virtual QString lblLastSynchronized(const QString& date) const = 0;
    virtual QString lblSearchHint(const QString& count) const = 0;
    // A count of days, grouped by thousands ("8 920 days").
    virtual QString lblInDays(qint64 days) const = 0;
    virtual QString errUnknownConditionType(const QString& type) const = 0;
    virtual QString msgFilterExists(const QString& name) const = 0;

protected:
    explicit AppLocalizations(QString localeName) : m_localeName(std::move(localeName)) {}

private:
    QString m_localeName;
};

class AppLocalizationsHu final : public AppLocalizations {
public:
    AppLocalizationsHu() : AppLocalizations(QStringLiteral("hu")) {}
    QString lblAge(int age) const override;
    QString lblDuration(int years, int months, int days) const override;
    QString lblHoroscopeCount(int count) const override;
    QString lblPriority(int rank) const override;
    QString lblHouse(const QString& house) const override;
    QString lblInHouse(const QString& house) const override;
    QString lblHouseLordOf(const QString& house) const override;
    QString lblIsAttackedInHouse(const QString& house) const override;
    QString lblNthHorizonHouse(const QString& house) const override;
    QString lblNthMundaneHouse(const QString& house) const override;
    QString lblRevolutionType(const QString& planet) const override;
    QString lblPersonarType(const QString& point) const override;
    QString lblLastSynchronized(const QString& date) const override;
    QString lblSearchHint(const QString& count) const override;
    QString lblInDays(qint64 days) const override;
    QString errUnknownConditionType(const QString& type) const override;
    QString msgFilterExists(const QString& name) const override;
};

class AppLocalizationsEn final : public AppLocalizations {
public:
    AppLocalizationsEn() : AppLocalizations(QStringLiteral("en")) {}
    QString lblAge(int age) const override;
    QString lblDuration(int years, int months, int days) const override;
    QString lblHoroscopeCount(int count) const override;
    QString lblPriority(int rank) const override;
    QString lblHouse(const QString& house) const override;
    QString lblInHouse(const QString& house) const override;
    QString lblHouseLordOf(const QString& house) const override;
    QString lblIsAttackedInHouse(const QString& house) const override;
    QString lblNthHorizonHouse(const QString& house) const override;
    QString lblNthMundaneHouse(const QString& house) const override;
    QString lblRevolutionType(const QString& planet) const override;
    QString lblPersonarType(const QString& point) const override;
    QString lblLastSynchronized(const QString& date) const override;
    QString lblSearchHint(const QString& count) const override;
    QString lblInDays(qint64 days) const override;
    QString errUnknownConditionType(const QString& type) const override;
    QString msgFilterExists(const QString& name) const override;
};

// The localisation of a locale ("en", "en_GB", "hu-HU"); only the language part counts.
// Any language other than "hu" and "en" is an Error beginning
// "AppLocalizations.delegate failed to load unsupported locale".
std::shared_ptr<const AppLocalizations> lookupAppLocalizations(const QString& localeName);
std::shared_ptr<const AppLocalizations> lookupAppLocalizations(const QLocale& locale);

// The loader the view toolkit asks for the texts of a locale.
class AppLocalizationsDelegate {
public:
    static bool isSupported(const QString& localeName);
    static bool isSupported(const QLocale& locale) { return isSupported(locale.name()); }
    static std::shared_ptr<const AppLocalizations> load(const QLocale& locale)
    {
        return lookupAppLocalizations(locale);
    }
    static bool shouldReload() { return false; }
};

// The current localisation, shared by every thread.
class Texts {
public:
    // Loads the localisation of App::currentLanguageCode() and makes it current; logs
    // "Texts init". An unsupported code throws and leaves the current localisation as it was.
    static void init();
    // The current localisation; throws Error before the first init.
    static std::shared_ptr<const AppLocalizations> get();
    static bool isInitialized();
    // True when the current localisation is the Hungarian one (false before init).
    static bool isHungarian();
    // The wording of a pair in the current language.
    static QString pick(const QString& hu, const QString& en) { return isHungarian() ? hu : en; }
    static QString pick(const char* hu, const char* en)
    {
        return pick(QString::fromUtf8(hu), QString::fromUtf8(en));
    }
    // A count and its noun in the current language's plural forms: English takes the singular
    // for one alone ("1 day", "0 days", "2 days"), Hungarian after every number ("1 nap",
    // "2 nap"). shown is the number as written (grouped, compact); n chooses the form.
    static QString counted(qint64 n, const QString& shown, const QString& hu, const QString& enOne,
                           const QString& enOther);
    static QString counted(qint64 n, const char* hu, const char* enOne, const char* enOther);
    // Forgets the current localisation (tests start from an uninitialised state).
    static void reset();
};

// A text pair; its wording is chosen when it is read.
struct Tr {
    QString hu;
    QString en;
    QString text() const { return Texts::pick(hu, en); }
    operator QString() const { return text(); }
};

} // namespace orvelle
