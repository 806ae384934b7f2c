// Every test program starts here: a private HOME and XDG folders per process, so no test
// reads or writes the user's preferences, databases, ephemeris copy or keyring. Each test starts
// in the language the process started with, and with the application's font, palette and style
// sheet as the process had them, whichever test ran before it.
#include "core/app.h"
#include "core/text/texts.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QPalette>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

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

// A test that styles the application as the program does (its fonts, palette and sheet) and
// gives back only the sheet left a later one to lay out in the program's font: a dialog's OK
// then stood a pixel elsewhere once the dialog had laid itself out again.
class StyleReset : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        if (!m_font) {
            m_font = QApplication::font();
            m_palette = QApplication::palette();
            m_sheet = qApp->styleSheet();
        }
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        if (qApp->styleSheet() != m_sheet)
            qApp->setStyleSheet(m_sheet);
        if (QApplication::font() != *m_font)
            QApplication::setFont(*m_font);
        if (QApplication::palette() != m_palette)
            QApplication::setPalette(m_palette);
    }

private:
    std::optional<QFont> m_font;
    QPalette m_palette;
    QString m_sheet;
};

// ORVELLE_SHARD="i/n" runs the i-th of n blocks of whole suites, in the program's own order: a
// shard then runs what a whole-program run would, only shorter. An explicit filter wins, so a
// test that starts this program as a child with a filter of its own runs just that.
void selectShard()
{
    const QByteArray shard = qgetenv("ORVELLE_SHARD");
    if (shard.isEmpty() || GTEST_FLAG_GET(filter) != "*")
        return;
    const QList<QByteArray> parts = shard.split('/');
    bool okIndex = false, okCount = false;
    const int index = parts.value(0).toInt(&okIndex), count = parts.value(1).toInt(&okCount);
    if (parts.size() != 2 || !okIndex || !okCount || count < 1 || index < 0 || index >= count) {
        fprintf(stderr, "ORVELLE_SHARD must be i/n with 0 <= i < n\n");
        std::exit(2);
    }
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    const int total = unit.total_test_count();
    std::string filter;
    int before = 0;
    for (int k = 0; k < unit.total_test_suite_count(); ++k) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(k);
        // A suite belongs to the block its first test falls in.
        if (before * count / std::max(total, 1) == index)
            filter += (filter.empty() ? "" : ":") + std::string(suite.name()) + ".*";
        before += suite.total_test_count();
    }
    // An empty block runs nothing rather than everything.
    GTEST_FLAG_SET(filter, filter.empty() ? std::string("-*") : filter);
}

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
    selectShard();
    ::testing::UnitTest::GetInstance()->listeners().Append(new LanguageReset);
    ::testing::UnitTest::GetInstance()->listeners().Append(new StyleReset);
    return RUN_ALL_TESTS();
}
