/*
 * Builds the sign-in form and carries one attempt from the button or Enter to a stored account.
 * doAuthentication asks about charts with unsaved changes, authenticateOnceSaved waits for saves
 * held back by a synchronisation, authenticate sends the request, and signedIn swaps the chart
 * database before leave closes the page. An open question or the pending flag turns away a second
 * attempt. The dialog, the save wait and the request can answer after the page is gone, so their
 * callbacks hold it through a QPointer and test it before touching a member.
 */
#include "ui/account/login_screen.h"

#include "core/app.h"
#include "core/log.h"
#include "core/text/texts.h"
#include "online/user.h"
#include "storage/events.h"
#include "storage/horoscope_manager.h"
#include "storage/horoscopes.h"
#include "ui/dialogs/drop_notebook_dialog.h"
#include "ui/dialogs/save_changes_dialog.h"
#include "ui/navigation/chart_actions.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/navigator.h"
#include "ui/widgets/overlays/alert_dialogs.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/controls/language_selector.h"
#include "ui/widgets/style/theme_host.h"
#include "ui/widgets/overlays/toast.h"

#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

namespace orvelle {

namespace {

constexpr int kCaptionHeight = 45;
constexpr int kFieldSpacing = 20;

// Falls back to light when there is no theme host, so refreshLogo has a logo to pick in that case
// too.
Brightness themeBrightness()
{
    const ThemeHost* host = ThemeHost::instance();
    return host ? host->brightness() : Brightness::light;
}

// The general failure, with the reason where the user can act on it (no answer, no connection).
void alertTryLater(QWidget* context, const QString& reason = QString())
{
    QString text = Texts::pick(QStringLiteral("A bejelentkezés nem sikerült. Kérem próbálkozzon újra később."),
                               QStringLiteral("Signing in did not succeed. Please try again later."));
    // A given reason stands above the general text with an empty line between; without one the
    // general text is shown alone.
    if (!reason.isEmpty())
        text = reason + QStringLiteral("\n\n") + text;
    alert(context, text, Texts::pick(QStringLiteral("Hiba"), QStringLiteral("Error")), {}, 500);
}

// A chart (or a pair's half) with changes not yet saved, nor kept by a save that waits for the
// sync's merge (which is made before the sign-in goes on).
bool holdsChanges(const HoroscopePtr& chart)
{
    // A null pointer counts as unchanged: a pair's half may be missing, and the cast at the end of
    // the function gives null for a chart of another kind.
    const auto unsaved = [](const RadixHoroscopePtr& radix) {
        return radix && radix->isModified && !ChartActions::waitsAsItStands(radix);
    };
    if (const auto pair = std::dynamic_pointer_cast<SynastryHoroscope>(chart)) {
        // The pair's own flag counts only when neither half is modified. With a modified inner
        // half whose save already waits, a clean outer half and a modified pair, the answer is
        // false: the waiting save covers the change, and the user is not asked about it.
        const bool halfModified = (pair->inner && pair->inner->isModified) || (pair->outer && pair->outer->isModified);
        return unsaved(pair->inner) || unsaved(pair->outer) || (pair->isModified && !halfModified);
    }
    return unsaved(std::dynamic_pointer_cast<RadixHoroscope>(chart));
}

// Saves the modified charts among these (a pair's halves); false once a save failed, which the
// save has shown. A save the sync's merge makes wait is no failure: the sign-in waits for it.
bool saveBeforeSignIn(QWidget* context, const QList<HoroscopePtr>& charts)
{
    // Stops at the first failure, so charts after it stay unsaved, while those saved before it
    // remain saved.
    for (const HoroscopePtr& chart : charts) {
        QList<RadixHoroscopePtr> halves;
        if (const auto pair = std::dynamic_pointer_cast<SynastryHoroscope>(chart))
            halves = {pair->inner, pair->outer};
        else
            halves = {std::dynamic_pointer_cast<RadixHoroscope>(chart)};
        for (const RadixHoroscopePtr& radix : halves)
            if (!ChartActions::saveUnlessWaiting(context, radix))
                return false;
    }
    return true;
}

} // namespace

// The caption builder is captured by value, so it lives as long as the registered factory and
// serves later pages as well.
void LoginScreen::registerPage(CaptionBuilder caption)
{
    AppRouter::registerPage(QStringLiteral("LoginScreen"), [caption](const RouteSettings&) {
        return new LoginScreen(nullptr, OrvelApiConfig::transferTimeout, caption);
    });
}

LoginScreen::LoginScreen(QWidget* parent, std::chrono::milliseconds timeout, CaptionBuilder caption)
    : QWidget(parent), m_timeout(timeout)
{
    setObjectName(QStringLiteral("loginScreen"));
    setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Without a caption builder, or off the desktop, m_title stays null; the later uses of it test
    // for that.
    if (App::isDesktop() && caption) {
        m_title = new QLabel();
        m_title->setTextFormat(Qt::PlainText);
        QFont font = m_title->font();
        font.setPointSize(13);
        font.setWeight(QFont::DemiBold);
        m_title->setFont(font);
        // No minimum width and an ignored size hint let a long title be cut by the bar instead of
        // forcing the window wider.
        m_title->setMinimumWidth(0);
        m_title->setContentsMargins(12, 0, 0, 0);
        m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        QWidget* bar = caption(m_title, this);
        bar->setFixedHeight(kCaptionHeight);
        outer->addWidget(bar);
    }

    auto* scroll = new QScrollArea(this);
    // The content grows with the viewport, which gives the two stretches room to centre the column
    // vertically; in a window too low for the form the area scrolls instead.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the fields inside; the area shows no focus
    outer->addWidget(scroll, 1);
    auto* content = new QWidget();
    scroll->setWidget(content);
    auto* centre = new QVBoxLayout(content);
    centre->addStretch(1);
    auto* column = new QWidget(content);
    // The column keeps between 280 and 400 pixels, so the fields neither collapse in a narrow
    // window nor stretch across a wide one.
    column->setMaximumWidth(400);
    column->setMinimumWidth(280);
    centre->addWidget(column, 0, Qt::AlignHCenter);
    centre->addStretch(1);

    auto* layout = new QVBoxLayout(column);
    layout->setSpacing(kFieldSpacing);
    m_logo = new QLabel(column);
    m_logo->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_logo);

    auto* emailLabel = new QLabel(QStringLiteral("E-mail"), column);
    m_email = new QLineEdit(column);
    m_email->setObjectName(QStringLiteral("email"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    emailLabel->setBuddy(m_email);
    auto* emailBox = new QVBoxLayout();
    emailBox->setSpacing(4);
    emailBox->addWidget(emailLabel);
    emailBox->addWidget(m_email);
    layout->addLayout(emailBox);

    m_passwordLabel = new QLabel(column);
    m_password = new QLineEdit(column);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_passwordLabel->setBuddy(m_password);
    auto* passwordBox = new QVBoxLayout();
    passwordBox->setSpacing(4);
    passwordBox->addWidget(m_passwordLabel);
    passwordBox->addWidget(m_password);
    layout->addLayout(passwordBox);

    m_signIn = new QPushButton(column);
    m_signIn->setObjectName(QStringLiteral("signIn"));
    m_signIn->setDefault(true);
    layout->addWidget(m_signIn);
    // Signing in is optional: the program works on its local charts without an account.
    m_withoutAccount = new QPushButton(column);
    m_withoutAccount->setObjectName(QStringLiteral("withoutAccount"));
    m_withoutAccount->setFlat(true);
    m_withoutAccount->setAutoDefault(false);
    m_withoutAccount->setCursor(Qt::PointingHandCursor);
    connect(m_withoutAccount, &QPushButton::clicked, this, [this] { guarded(this, [&] { leave(); }); });
    layout->addWidget(m_withoutAccount);
    layout->addWidget(new LanguageSelector(column), 0, Qt::AlignHCenter);

    // One handler serves the button and Enter in both fields. Disabling the button does not stop
    // Enter, so the check at the top of doAuthentication is what holds back a repeated start.
    auto run = [this] { guarded(this, [&] { doAuthentication(); }); };
    connect(m_signIn, &QPushButton::clicked, this, run);
    connect(m_email, &QLineEdit::returnPressed, this, run);
    connect(m_password, &QLineEdit::returnPressed, this, run);

    // Sets the texts that depend on the language, which the widgets above were created without; it
    // needs the labels and buttons to exist.
    retranslate();
    // Runs once control is back in the event loop, after the constructor has returned and the
    // caller could place the page in its window, whose width the logo is measured by. With the
    // page as context object, the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] {
        guarded(this, [&] {
            App::setTitle(QStringLiteral("Orvelle"));
            if (m_title)
                m_title->setText(App::title());
            refreshLogo();
        });
    });
}

// Runs at construction, on a language change and from setPending, so the sign-in button's text has
// to be chosen from m_pending here; otherwise a language change during a request would bring back
// the idle text.
void LoginScreen::retranslate()
{
    m_passwordLabel->setText(Texts::pick(QStringLiteral("Jelszó"), QStringLiteral("Password")));
    m_signIn->setText(m_pending ? Texts::pick(QStringLiteral("Belépés folyamatban…"), QStringLiteral("Signing in…"))
                                : Texts::pick(QStringLiteral("Belépés"), QStringLiteral("Sign In")));
    m_withoutAccount->setText(Texts::pick(QStringLiteral("Folytatás fiók nélkül"), QStringLiteral("Continue Without an Account")));
    if (m_title)
        m_title->setText(App::title());
}

void LoginScreen::refreshLogo()
{
    // Two fifths of the window's width, at most 250: a window of 500 gives 200, and from 625
    // upwards the logo stays at 250.
    const int width = std::min(250, int(window()->width() * 0.4));
    const QString key = themeBrightness() == Brightness::dark ? QStringLiteral("assets/img/logo_dark.svg")
                                                              : QStringLiteral("assets/img/logo_light.svg");
    // The width is kept at 1 or more, since a window not yet laid out can be so narrow that the
    // product rounds down to 0.
    m_logo->setPixmap(Icons::asset(key, std::max(1, width), devicePixelRatioF()));
}

// A language change needs new texts, a palette change may need the logo for the other brightness.
void LoginScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    else if (event->type() == QEvent::PaletteChange)
        refreshLogo();
}

// The logo's width follows the window's, so it is made again on a resize.
void LoginScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refreshLogo();
}

void LoginScreen::doAuthentication()
{
    // A second press while the first request is under way would sign in twice.
    if (m_pending || m_question)
        return;
    // The question's callback captures this same list, so the charts saved after the answer are
    // the ones looked at here, and the shared pointers keep them alive while the dialog is open.
    const QList<HoroscopePtr> closing = HoroscopeManager::holdingStoredExcept({});
    QStringList names;
    for (const HoroscopePtr& h : closing)
        if (holdsChanges(h))
            names << h->name();
    names << notebooksLost(closing, false);
    // With nothing to lose the question is skipped and the attempt goes straight on.
    if (names.isEmpty()) {
        authenticateOnceSaved();
        return;
    }
    auto* question = new SaveChangesDialog(
        Texts::pick(QStringLiteral("Belépés"), QStringLiteral("Sign In")),
        Texts::pick(QStringLiteral("A belépés a fiók horoszkópjainak új adatbázist kezd; a mostani a program mappájában "
                                   "megmarad. Az abból megnyitott képletek bezárulnak: menti előbb a változásokat?"),
                    QStringLiteral("Signing in starts a new database for the account's charts; the present one is kept "
                                   "in the program's folder. The charts opened from it close: save their changes "
                                   "first?")),
        names);
    question->setObjectName(QStringLiteral("signInQuestion"));
    // Remembered before the dialog is shown, so that another press is refused while it is open. As
    // a QPointer it also turns null if the dialog is destroyed without giving an answer.
    m_question = question;
    QPointer<LoginScreen> self(this);
    // The result has three meanings: invalid is Cancel, true saves first, and a valid false goes
    // on without saving.
    question->show(this, [self, closing](const QVariant& result) {
        if (!self)
            return;
        // Cleared before the answer is looked at, so a new attempt is possible after Cancel or a
        // failed save.
        self->m_question = nullptr;
        if (!result.isValid())
            return; // Cancel: everything stays as it was
        guarded(self, [&] {
            if (result.toBool() && !saveBeforeSignIn(self, closing))
                return; // the failed save has said why; nothing is closed
            self->authenticateOnceSaved();
        });
    });
}

void LoginScreen::authenticateOnceSaved()
{
    // The new database replaces this one: a save asked for during a sync's merge goes into this
    // one first.
    if (!ChartActions::savesWait()) {
        authenticate();
        return;
    }
    // Marks the page busy during the wait too, so doAuthentication refuses another attempt until
    // the saves have ended.
    setPending(true);
    toast(this, Texts::pick(QStringLiteral("Szinkronizálás van folyamatban: a belépés a vége és a horoszkópok mentése "
                                           "után következik."),
                            QStringLiteral("A synchronisation is running: signing in follows once it has ended and "
                                           "the charts are saved.")));
    QPointer<LoginScreen> self(this);
    ChartActions::whenSavesMade([self](bool made) {
        if (!self)
            return;
        // Released whichever way the saves ended: after a failure the button is free for another
        // try, after success authenticate sets the flag again at once.
        self->setPending(false);
        // A failed save has said why; nobody is signed in and nothing is closed.
        if (made)
            guarded(self, [&] { self->authenticate(); });
    });
}

// Reads the two fields at this point and not at the press, so text changed while a save was
// waiting is what gets sent. Of the two callbacks, the first brings the service's answer, known or
// not, and the second a request that failed.
void LoginScreen::authenticate()
{
    setPending(true);
    QPointer<LoginScreen> self(this);
    User::authenticate(
        m_email->text(), m_password->text(),
        [self](bool known) {
            if (!self)
                return;
            // Ends the busy state before any message opens, so the button is usable again whatever
            // the outcome.
            self->setPending(false);
            guarded(self, [&] {
                // An exception thrown by signedIn is caught here and not left to guarded, so the
                // user gets the sign-in message and the log names the step.
                try {
                    if (known) {
                        self->signedIn();
                        return;
                    }
                } catch (const std::exception& e) {
                    qCWarning(lcOnline).noquote()
                        << QStringLiteral("Authentication error: ") + QString::fromUtf8(e.what());
                    alertTryLater(self);
                    return;
                }
                // Reached only when the service answered that it does not know the account;
                // success and exceptions have returned above.
                alert(self,
                      Texts::pick(QStringLiteral("A megadott felhasználói fiók nem létezik, esetleg hibás e-mailt "
                                                 "vagy jelszót adott meg.\n\nKérem ellenőrizze az adatokat és "
                                                 "próbálkozzon újra."),
                                  QStringLiteral("The specified user account does not exist, or you may have "
                                                 "entered an incorrect email address or password.\n\nPlease check "
                                                 "your credentials and try again.")),
                      Texts::pick(QStringLiteral("Hiba"), QStringLiteral("Error")), {}, 500);
            });
        },
        [self](const ReplyFailure& failure) {
            // The service's reason goes to the log only; it never holds the password.
            qCWarning(lcOnline).noquote() << QStringLiteral("Authentication error: ") + failure.message;
            // The log line is written even when the page is gone; what follows needs the page.
            if (!self)
                return;
            self->setPending(false);
            // The user sees failure.reason, while failure.message went to the log.
            guarded(self, [&] { alertTryLater(self, failure.reason); });
        },
        m_timeout);
}

// Changes the flag, the button's state and its text together; setting m_pending alone would leave
// the button out of step.
void LoginScreen::setPending(bool pending)
{
    m_pending = pending;
    // Busy, the button says so and takes no press; Enter in the fields is ignored meanwhile.
    m_signIn->setEnabled(!pending);
    // Has to follow the new flag value, since the button's text is chosen from it.
    retranslate();
}

// The order matters: the account is stored and earlier work invalidated first, then the old
// database is set aside and its charts are closed, and only then does the event announce the
// sign-in, so its listeners meet the new state.
void LoginScreen::signedIn()
{
    User::store();
    // Whatever ran for the previous account must not land in the new one.
    User::bumpGeneration();
    // The entry about the last synchronisation dates from before this sign-in and must not be read
    // as one of the new database.
    App::keyStorage().remove(QStringLiteral("sync.horoscopes.last"));
    // The account's charts come into a new database; charts made before are kept aside, not deleted.
    const QString aside = Horoscopes::setAside(QStringLiteral("before-sign-in"));
    HoroscopeManager::closeStoredExcept({});
    // An empty name means there is no kept file to tell about, so no message is shown.
    if (!aside.isEmpty()) {
        const QString name = QFileInfo(aside).fileName();
        // Shown on the window and not on this page, because the page is left a few lines further
        // down.
        toast(window(), Texts::pick(QStringLiteral("Az előző horoszkóp-adatbázis ugyanabban a mappában megmaradt ezen "
                                                   "a néven: %1")
                                        .arg(name),
                                    QStringLiteral("The previous chart database was kept in the same folder as %1")
                                        .arg(name)));
    }
    // The home screen fills the new database from the account, as after its first frame.
    Events::trigger(QStringLiteral("user.signed_in"));
    // Comes last, since it can take this page off the navigator.
    leave();
}

// Pops only when this page is on top and has another below it; popping in any other case would
// close someone else's page or find nothing to return to. Otherwise the home route is pushed, and
// without a navigator nothing happens.
void LoginScreen::leave()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        return;
    if (navigator->canPop() && navigator->currentPage() == this)
        navigator->pop();
    else
        navigator->pushNamed(QStringLiteral("/home"));
}

} // namespace orvelle
