#pragma once
// The questions start-up asks before the window exists. The program shows them as message boxes
// (MessageBoxDialogs); tests answer them without a display.
#include <QString>

namespace orvelle {

class StartupDialogs {
public:
    virtual ~StartupDialogs() = default;
    // The chart database cannot be opened or is damaged: true keeps it aside and starts with a
    // new database, false quits.
    virtual bool askKeepAside(const QString& file, const QString& reason) = 0;
    // A start-up step failed; shown before the program ends.
    virtual void showFailure(const QString& message) = 0;
    // Another program runs on this profile and did not answer; shown before this one ends.
    virtual void showAlreadyRunning() = 0;
};

// Plain Qt message boxes, worded in the language of the texts once they are loaded, else the
// platform's.
class MessageBoxDialogs final : public StartupDialogs {
public:
    bool askKeepAside(const QString& file, const QString& reason) override;
    void showFailure(const QString& message) override;
    void showAlreadyRunning() override;
};

} // namespace orvelle
