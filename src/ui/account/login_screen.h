#pragma once
// The sign-in screen (route "/login"): e-mail, password, "Belépés" and the language selector.
// A successful sign-in stores the account, starts an empty chart database (the old one kept
// aside) and goes home; the program can also be used without signing in.
#include "online/orvel_api_provider.h"

#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvelle {

class LoginScreen : public QWidget {
    Q_OBJECT
public:
    // Builds the window's title bar around a title view.
    using CaptionBuilder = std::function<QWidget*(QWidget* title, QWidget* parent)>;
    // Registers the screen for "/login", each one built with the caption.
    static void registerPage(CaptionBuilder caption = {});

    // A sign-in that has not ended after `timeout` fails with that reason. On the desktop the
    // caption builder makes the title bar; none: the screen has none.
    explicit LoginScreen(QWidget* parent = nullptr, std::chrono::milliseconds timeout = OrvelApiConfig::transferTimeout,
                         CaptionBuilder caption = {});

    QLineEdit* emailField() const { return m_email; }
    QLineEdit* passwordField() const { return m_password; }
    QPushButton* signInButton() const { return m_signIn; }
    QPushButton* withoutAccountButton() const { return m_withoutAccount; }
    bool pending() const { return m_pending; }

    // One sign-in attempt with the present texts; nothing while one is under way, when the
    // button shows that it is busy. The account's new database would close the open charts of
    // this one: with any of them modified or holding notebook entries, asked first (Save saves
    // them, Cancel sends nothing).
    void doAuthentication();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate();
    void refreshLogo();
    // Signs in once no save waits for the sync's merge, the button busy meanwhile.
    void authenticateOnceSaved();
    void authenticate();
    void signedIn();
    void setPending(bool pending);
    // Back to the program (the page below, else the home screen).
    void leave();

    QLabel* m_logo;
    QLabel* m_title = nullptr;
    QLabel* m_passwordLabel;
    QLineEdit* m_email;
    QLineEdit* m_password;
    QPushButton* m_signIn;
    QPushButton* m_withoutAccount = nullptr;
    bool m_pending = false;
    QPointer<QWidget> m_question;
    std::chrono::milliseconds m_timeout;
};

} // namespace orvelle
