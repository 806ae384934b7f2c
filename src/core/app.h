#pragma once
// The application object: process-wide state that every layer reads.
#include <QString>

namespace orvelle {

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
};

} // namespace orvelle
