// Every test program starts here: a private HOME and XDG folders per process, so no test
// reads or writes the user's preferences, databases, ephemeris copy or keyring. Each test starts
// in the language the process started with, whichever test ran before it.
#include "core/app.h"
#include "core/text/texts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace {

class LanguageReset : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        if (!m_code)
            m_code = orvelle::App::currentLanguageCode();
        else if (orvelle::App::currentLanguageCode() != *m_code || orvelle::Texts::isHungarian() != m_hungarian) {
            orvelle::App::setCurrentLanguageCode(*m_code);
            orvelle::Texts::init();
        }
        m_hungarian = orvelle::Texts::isHungarian();
    }

private:
    std::optional<QString> m_code;
    bool m_hungarian = false;
};

} // namespace

int main(int argc, char** argv)
{
    // A test that runs this program as a child process hands it its own HOME, so that both
    // work on one support folder.
    const QByteArray shared = qgetenv("ORVELLE_TEST_HOME");
    QTemporaryDir home;
    if (shared.isEmpty() && !home.isValid()) {
        fprintf(stderr, "cannot create a private HOME\n");
        return 2;
    }
    const QByteArray root = shared.isEmpty() ? home.path().toUtf8() : shared;
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/.config");
    qputenv("XDG_DATA_HOME", root + "/.local/share");
    qputenv("XDG_CACHE_HOME", root + "/.cache");
    qputenv("XDG_RUNTIME_DIR", root + "/.runtime");
    QDir().mkpath(QString::fromUtf8(root) + QStringLiteral("/.runtime"));
    QFile::setPermissions(QString::fromUtf8(root) + QStringLiteral("/.runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Nothing reaches the user's session bus, and so their keyring: a test that needs a secret
    // service starts a bus of its own and points this at it.
    if (shared.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + root + "/.runtime/no-bus");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Orvelle"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvelle"));

    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new LanguageReset);
    return RUN_ALL_TESTS();
}
