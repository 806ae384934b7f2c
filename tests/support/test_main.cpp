// Every test program starts here: a private HOME and XDG folders per process, so no test
// reads or writes the user's preferences, databases, ephemeris copy or keyring. Each test ends
// with the application's look, settings, stored preferences and language as it found them.
#include "core/app.h"
#include "core/settings/settings.h"
#include "core/text/texts.h"
#include "support/process_state.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QMap>
#include <QPalette>
#include <QSettings>
#include <QStyle>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

std::vector<std::function<std::function<void()>()>>& moreState()
{
    static std::vector<std::function<std::function<void()>()>> takes;
    return takes;
}

} // namespace

bool orvelle::test::addProcessState(std::function<std::function<void()>()> take)
{
    moreState().push_back(std::move(take));
    return true;
}

namespace {

// What a test may change of the process and must not hand on to the next: the application's
// style, style sheet, palette and font, the thread's settings, the stored preferences and the
// language. Each test is given back what it found, and each suite what it found, so a suite's
// own set-up holds for its tests and goes with it.
class ProcessState {
public:
    static ProcessState take()
    {
        ProcessState s;
        s.m_styleSheet = qApp->styleSheet();
        s.m_style = baseStyleName();
        s.m_palette = QApplication::palette();
        s.m_font = QApplication::font();
        if (orvelle::App::hasSettings())
            s.m_settings = orvelle::App::settings();
        QSettings store;
        for (const QString& key : store.allKeys())
            s.m_stored.insert(key, store.value(key));
        s.m_language = orvelle::App::currentLanguageCode();
        s.m_hungarian = orvelle::Texts::isHungarian();
        for (const auto& take : moreState())
            s.m_more.push_back(take());
        return s;
    }

    void restore() const
    {
        // The widgets the test let go of (deleteLater) go first: restyled while on their way
        // out, they left the next style-sheet change a style already deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const auto& putBack : m_more)
            putBack();
        // The style first: a new style brings its own palette, and the sheet wraps the style.
        if (qApp->styleSheet() != m_styleSheet || baseStyleName() != m_style) {
            qApp->setStyleSheet(QString());
            if (!m_style.isEmpty() && QApplication::style()->name() != m_style)
                QApplication::setStyle(m_style);
        }
        if (QApplication::palette() != m_palette || QApplication::palette().resolveMask() != m_palette.resolveMask())
            QApplication::setPalette(m_palette);
        if (QApplication::font() != m_font || QApplication::font().resolveMask() != m_font.resolveMask())
            QApplication::setFont(m_font);
        if (qApp->styleSheet() != m_styleSheet)
            qApp->setStyleSheet(m_styleSheet);
        if (!m_settings)
            orvelle::App::clearSettings();
        else if (!orvelle::App::hasSettings() || !(orvelle::App::settings() == *m_settings))
            orvelle::App::setSettings(*m_settings);
        if (orvelle::App::currentLanguageCode() != m_language || orvelle::Texts::isHungarian() != m_hungarian) {
            orvelle::App::setCurrentLanguageCode(m_language);
            orvelle::Texts::init();
        }
        // A child run over its parent's folder leaves the store to the parent.
        if (!qEnvironmentVariableIsEmpty("ORVELLE_TEST_HOME"))
            return;
        QSettings store;
        QMap<QString, QVariant> stored;
        for (const QString& key : store.allKeys())
            stored.insert(key, store.value(key));
        if (stored != m_stored) {
            store.clear();
            for (auto it = m_stored.cbegin(); it != m_stored.cend(); ++it)
                store.setValue(it.key(), it.value());
            store.sync();
        }
    }

private:
    // Under a style sheet the application's style is the sheet's wrapper, which has no name:
    // the style beneath is the one last seen without a sheet.
    static QString baseStyleName()
    {
        static QString beneath;
        if (qApp->styleSheet().isEmpty())
            beneath = QApplication::style()->name();
        return beneath;
    }

    QString m_styleSheet;
    QString m_style;
    QPalette m_palette;
    QFont m_font;
    std::optional<orvelle::Settings> m_settings;
    QMap<QString, QVariant> m_stored;
    QString m_language;
    bool m_hungarian = false;
    std::vector<std::function<void()>> m_more;
};

class StateReset : public ::testing::EmptyTestEventListener {
public:
    void OnTestSuiteStart(const ::testing::TestSuite&) override { m_suite = ProcessState::take(); }
    void OnTestStart(const ::testing::TestInfo&) override { m_test = ProcessState::take(); }
    void OnTestEnd(const ::testing::TestInfo&) override { restore(m_test); }
    void OnTestSuiteEnd(const ::testing::TestSuite&) override { restore(m_suite); }

private:
    static void restore(std::optional<ProcessState>& state)
    {
        if (state)
            state->restore();
        state.reset();
    }

    std::optional<ProcessState> m_suite;
    std::optional<ProcessState> m_test;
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
    ::testing::UnitTest::GetInstance()->listeners().Append(new StateReset);
    return RUN_ALL_TESTS();
}
