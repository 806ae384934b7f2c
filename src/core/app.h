#pragma once
// The application object: process-wide state that every layer reads.
#include <QString>
#include <chrono>
#include <functional>

class QSettings;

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

    // The calling thread's settings: the UI thread and every worker thread hold their own (a
    // worker a copy of its starter's, installed with the engine context, calc/threads.h).
    // Throws Error when this thread has not loaded or set them yet.
    static Settings& settings();
    static bool hasSettings();
    // Makes these the calling thread's settings (tests set defaults this way).
    static void setSettings(const Settings& settings);
    // The calling thread has no settings again.
    static void clearSettings();
    // Sets the calling thread's settings from the preferences store's "settings" text, or the
    // defaults when there is none. Unreadable text gives the defaults and one log line, and
    // stays stored as it is until the next save.
    static Settings& loadSettings();
    // Saves the calling thread's settings (Settings::save). Returns the store's flag.
    static bool applySettings();

    // The title text last set (the current chart's name, "Orvelle" when none). The window
    // shows it followed by " :: Orvelle". UI thread.
    static QString title();
    static void setTitle(const QString& title);
    static QString windowTitle();
    // The window follows the title through this listener, called at once with the current
    // window title and again on every change.
    static void setWindowTitleListener(std::function<void(const QString&)> listener);

    // Progress 0 to 1 shown on the window's taskbar button; the shell listens.
    static void showProgress(double value);
    static void setProgressListener(std::function<void(double)> listener);

    // The duration every animation takes: as given, or zero when animations are off in the
    // calling thread's settings.
    static std::chrono::milliseconds animationDuration(std::chrono::milliseconds duration);

    // Set once by init; a second set is an Error naming the member.
    static bool isDesktop();
    static void setDesktop(bool desktop);

    // The per-user application-support folder, found at start-up; empty before.
    static QString supportPath();
    static void setSupportPath(const QString& path);

    // The calling thread's preferences store (the program's own, no key prefix). Opened once
    // per thread; a second open is an Error naming "keyStorage", as is use before it.
    static void openKeyStorage();
    static QSettings& keyStorage();

    // The ephemeris data folder: supportPath + "/ephe_files", created when missing.
    static QString getEpheFilesPath();
};

} // namespace orvelle
