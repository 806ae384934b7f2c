#pragma once
// The application object: process-wide state that every layer reads.
#include <QString>

namespace orvelle {

class Settings;

class App {
public:
    // The user-interface language, "hu" or "en".
    static QString currentLanguageCode();
    static void setCurrentLanguageCode(const QString& code);

    // The language to start with: the saved setting when it names a supported language, else
    // the platform locale name ("hu_HU", "en-GB") cut at its first "-" or "_"; English when
    // neither is Hungarian or English, since only those two have texts.
    static QString chooseLanguageCode(const QString& settingCode, const QString& platformLocaleName);
    // Sets the current code from the setting and the system locale.
    static void initLanguage(const QString& settingCode);

    // The calling thread's settings: the UI thread and every worker thread hold their own.
    // Throws Error when this thread has not loaded or set them yet.
    static Settings& settings();
    static bool hasSettings();
    // Makes these the calling thread's settings (tests set defaults this way).
    static void setSettings(const Settings& settings);
    // Sets the calling thread's settings from the preferences store's "settings" text, or the
    // defaults when there is none. Unreadable text gives the defaults and one log line, and
    // stays stored as it is until the next save.
    static Settings& loadSettings();
    // Saves the calling thread's settings (Settings::save). Returns the store's flag.
    static bool applySettings();
};

} // namespace orvelle
