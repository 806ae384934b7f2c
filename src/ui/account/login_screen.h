#pragma once
// The sign-in screen (route "/login"): e-mail, password, "Belépés" and the language selector.
// A successful sign-in stores the account, starts an empty chart database and goes home.
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvelle {

class LoginScreen : public QWidget {
    Q_OBJECT
public:
    // Builds the window's title bar around a title view (the composition root installs it).
    using CaptionBuilder = std::function<QWidget*(QWidget* title, QWidget* parent)>;
    static void setCaptionBuilder(CaptionBuilder builder);
    static void registerPage();

    explicit LoginScreen(QWidget* parent = nullptr);

    QLineEdit* emailField() const { return m_email; }
    QLineEdit* passwordField() const { return m_password; }
    QPushButton* signInButton() const { return m_signIn; }
    bool pending() const { return m_pending; }

    // One sign-in attempt with the present texts; nothing while one is under way.
    void doAuthentication();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate();
    void refreshLogo();
    void signedIn();

    QLabel* m_logo;
    QLabel* m_title = nullptr;
    QLabel* m_passwordLabel;
    QLineEdit* m_email;
    QLineEdit* m_password;
    QPushButton* m_signIn;
    bool m_pending = false;
};

} // namespace orvelle
