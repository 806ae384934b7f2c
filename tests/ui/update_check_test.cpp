// The update check against a fake release server of our own: nothing for the current
// version, a download at once and then the card for a newer one, nothing at all for a reply
// that names no usable version, and "Install now" through the window's close path.
#include "fake_release_server.h"
#include "ui_support.h"

#include "calc/threads.h"
#include "ui/window/my_app.h"
#include "ui/window/update_notification.h"
#include "ui/window/update_service.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Stands in for the desktop's way of opening files: it notes the path and reports success, so a
// test can read which installer would have been started without one being started.
class FakeOpener : public DesktopOpener {
public:
    QStringList opened;
    bool openFile(const QString& path) override
    {
        opened << path;
        return true;
    }
};

// The path of the version lookup. The tests register the reply under it and compare it with the
// server's whole request list, so a stray second request fails them too.
const QString kLatest = QStringLiteral("/app/releases/latest");

// The window is not made in SetUp: a test first gives the server its replies and then calls
// startRoot(), because the window begins the lookup by itself. Tests that need no window build an
// UpdateService directly on the same folder.
class UpdateCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        quietUi();
        useLanguage(QStringLiteral("en"));
        ensureKeyStorage();
        // Only named here, not created, which is why folderIsEmpty() has to accept a folder that
        // does not exist.
        folder = dir.path() + QStringLiteral("/updates");
    }
    void TearDown() override
    {
        // The window goes first, while the server and the temporary folder its update
        // configuration points to still exist; those members are destroyed after TearDown.
        root.reset();
    }

    // Version 0.1.0 is what every reply is measured against. The last value allows plain http to
    // the loopback server; the https test switches it off on a copy.
    UpdateConfig config() const { return UpdateConfig{server.url(), QStringLiteral("0.1.0"), folder, true}; }

    void startRoot()
    {
        MyAppOptions o;
        o.systemColorScheme = std::make_unique<LightDesktopScheme>();
        auto opener = std::make_unique<FakeOpener>();
        // The pointer is taken before the move, which leaves the local unique_ptr empty. The
        // opener now belongs to the window's side, so openerSeen is to be used only while root
        // lives.
        openerSeen = opener.get();
        o.desktopOpener = std::move(opener);
        o.update = config();
        root = std::make_unique<MyApp>(ThemeMode::light, std::move(o));
        root->resize(1200, 800);
        root->show();
    }

    // Waits until the check has settled on something other than checking (or the time is up).
    void settleCheck(UpdateService* s, int ms = 3000)
    {
        // The request must have arrived as well: before the check begins the status is neither
        // checking nor downloading, and the wait would end at once. The result is dropped, so
        // running out of time shows up in the caller's status expectation.
        waitFor([&] { return !server.requested.isEmpty() && s->status() != UpdateStatus::checking &&
                             s->status() != UpdateStatus::downloading; },
                ms);
        settle();
    }

    // Hidden entries count, so a partial download under a hidden name would be noticed. Without
    // NoDotAndDotDot the entries "." and ".." would make an existing folder look filled.
    bool folderIsEmpty() const { return !QDir(folder).exists() || QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }

    QTemporaryDir dir;
    QString folder;
    FakeReleaseServer server;
    std::unique_ptr<MyApp> root;
    FakeOpener* openerSeen = nullptr;
};

// Lists labels before buttons, not in screen order, so callers ask whether a text is contained.
// isVisible() needs every parent shown too, so a hidden card yields an empty list.
QStringList visibleTexts(QWidget* w)
{
    QStringList out;
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->isVisible() && !l->text().isEmpty())
            out << l->text();
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->isVisible())
            out << b->text();
    return out;
}

TEST_F(UpdateCheck, TheCurrentVersionDownloadsAndShowsNothing)
{
    server.answerJson(kLatest, R"({"version":"0.1.0","changeLog":"none"})");
    startRoot();
    settleCheck(root->updateService());
    EXPECT_EQ(root->updateService()->status(), UpdateStatus::upToDate);
    EXPECT_EQ(server.requested, QStringList{kLatest});
    EXPECT_FALSE(root->updateNotification()->isVisible());
    EXPECT_TRUE(folderIsEmpty());
}

TEST_F(UpdateCheck, ANewerVersionDownloadsAtOnceAndTheCardComesWhenItIsReady)
{
    server.answerJson(kLatest, R"({"version":"0.10.2","changeLog":"Javítások"})");
    // The installer's address is made from the version in the reply. The body is a short marker
    // that can be compared byte for byte with the saved file.
    server.answer(QStringLiteral("/app/releases/windows/0.10.2.msi"), {200, QByteArray("MSI-BYTES"), "application/octet-stream"});
    startRoot();
    UpdateService* s = root->updateService();
    QList<bool> cardShownAt;
    // Notes whether the card was on screen at each announcement that precedes readiness. The list
    // must end as exactly two falses; a card shown early or a further announcement breaks the
    // comparison.
    QObject::connect(s, &UpdateService::statusChanged, root.get(), [&](UpdateStatus st) {
        if (st == UpdateStatus::downloading || st == UpdateStatus::availableWithChangeLog)
            cardShownAt << root->updateNotification()->isVisible();
    });
    settleCheck(s);
    ASSERT_EQ(s->status(), UpdateStatus::readyToInstall);
    EXPECT_EQ(cardShownAt, (QList<bool>{false, false})) << "no card before the download is ready";
    EXPECT_EQ(server.requested, (QStringList{kLatest, QStringLiteral("/app/releases/windows/0.10.2.msi")}));
    EXPECT_EQ(s->changeLog(), QStringLiteral("Javítások"));

    // The file is saved under a name of the program's own, not the bare 0.10.2.msi the server
    // uses.
    const QString file = folder + QStringLiteral("/Orvelle-0.10.2.msi");
    EXPECT_EQ(s->installerPath(), file);
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("MSI-BYTES"));

    UpdateNotification* card = root->updateNotification();
    EXPECT_TRUE(card->isVisible());
    const QStringList texts = visibleTexts(card);
    // The card's texts are expected in Hungarian even though SetUp chose English.
    for (const char* expected : {"Frissítés elérhető", "Frissítsen most, hogy megkaphassa a legújabb funkciókat és javításokat.",
                                 "Jelenlegi: 0.1.0", "Új verzió: 0.10.2", "Később", "Telepítés most"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_LE(card->width(), 350);
    // QRect::right() is the last column inside the card, hence the extra 1: with a 10 pixel margin
    // in a window 1200 wide it is 1189, and the bottom in a height of 800 is 789.
    EXPECT_EQ(card->geometry().right(), root->width() - 10 - 1);
    EXPECT_EQ(card->geometry().bottom(), root->height() - 10 - 1);

    QTest::mouseClick(card->laterButton(), Qt::LeftButton);
    EXPECT_FALSE(card->isVisible());
    EXPECT_EQ(s->status(), UpdateStatus::dismissed);
}

TEST_F(UpdateCheck, InstallNowGoesThroughTheClosePathAndOffersTheFileToTheDesktop)
{
    server.answerJson(kLatest, R"({"version":"1.0.0"})");
    server.answer(QStringLiteral("/app/releases/windows/1.0.0.msi"), {200, QByteArray("x"), "application/octet-stream"});
    startRoot();
    int asked = 0;
    bool allow = false;
    // The guard answers at once and reads allow by reference, so changing the variable later turns
    // the refusal into consent without setting another guard.
    root->setCloseGuard([&](std::function<void(bool)> answer) {
        ++asked;
        answer(allow);
    });
    settleCheck(root->updateService());
    ASSERT_EQ(root->updateService()->status(), UpdateStatus::readyToInstall);

    QTest::mouseClick(root->updateNotification()->installButton(), Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(root->isVisible()) << "unsaved charts kept the window open";
    EXPECT_TRUE(openerSeen->opened.isEmpty());

    allow = true;
    // The card has to survive the refused close, or there would be no button to press a second
    // time.
    QTest::mouseClick(root->updateNotification()->installButton(), Qt::LeftButton);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(waitFor([&] { return !root->isVisible(); }));
    // Exactly one path: the refused attempt must not have left an opening behind that runs now.
    EXPECT_EQ(openerSeen->opened, QStringList{folder + QStringLiteral("/Orvelle-1.0.0.msi")});
}

TEST_F(UpdateCheck, ARepliesWithoutAUsableVersionShowAndWriteNothing)
{
    struct Case {
        const char* name;
        QByteArray body;
        UpdateStatus status;
    };
    // A missing or null version leaves the status at checking, a malformed one gives error.
    // Several bad ones begin with 9.9, well above 0.1.0, so a reader that accepted only the
    // beginning of the text would go on to download.
    const Case cases[] = {
        {"no version", R"({"changeLog":"x"})", UpdateStatus::checking},
        {"null version", R"({"version":null})", UpdateStatus::checking},
        {"path in version", R"({"version":"../../x"})", UpdateStatus::error},
        {"path after a version", R"({"version":"9.9.9/../../x"})", UpdateStatus::error},
        {"two parts", R"({"version":"9.9"})", UpdateStatus::error},
        {"leading zero", R"({"version":"09.1.1"})", UpdateStatus::error},
        {"pre-release", R"({"version":"9.9.9-beta"})", UpdateStatus::error},
        {"a number", R"({"version":9})", UpdateStatus::error},
        {"not json", "<html>", UpdateStatus::error},
        {"a list", "[1,2]", UpdateStatus::error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A server for each case, so its request list starts empty. It is declared before the
        // service and therefore outlives it.
        FakeReleaseServer own;
        own.answerJson(kLatest, c.body);
        UpdateService s(UpdateConfig{own.url(), QStringLiteral("0.1.0"), folder, true});
        LogCapture quiet;
        s.check();
        // Until the lookup's answer has been handled, whatever the machine's speed.
        auto* worker = s.findChild<WorkerThread*>();
        ASSERT_NE(worker, nullptr);
        // settleCheck() is of no use here, since the first two cases never leave checking. The
        // worker's message marks the moment the reply has been dealt with.
        QSignalSpy answered(worker, &WorkerThread::message);
        ASSERT_TRUE(answered.wait(30000));
        EXPECT_EQ(s.status(), c.status);
        EXPECT_EQ(own.requested, QStringList{kLatest}) << "no download was asked for";
        EXPECT_TRUE(folderIsEmpty());
        EXPECT_TRUE(s.latestVersion().isEmpty());
    }
}

TEST_F(UpdateCheck, OnlyHttpsUnlessATestAllowsLoopback)
{
    // The reply offers a newer version, so a request that did get through would lead to a
    // different status than the one expected.
    server.answerJson(kLatest, R"({"version":"2.0.0"})");
    LogCapture log;
    UpdateConfig plain = config();
    plain.loopbackHttp = false;
    UpdateService s(plain);
    s.check();
    settle();
    EXPECT_EQ(s.status(), UpdateStatus::error);
    EXPECT_TRUE(server.requested.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("https")));
    EXPECT_TRUE(UpdateService::defaultServer().startsWith(QStringLiteral("https://")));
}

TEST_F(UpdateCheck, AFailedDownloadLeavesNoFileAndNoCard)
{
    // With only the lookup registered, the version is accepted and the failure comes from the
    // download itself.
    server.answerJson(kLatest, R"({"version":"3.0.0"})"); // the installer answers 404
    startRoot();
    LogCapture quiet;
    settleCheck(root->updateService());
    EXPECT_EQ(root->updateService()->status(), UpdateStatus::error);
    EXPECT_FALSE(root->updateNotification()->isVisible());
    EXPECT_TRUE(folderIsEmpty());
}

} // namespace
