/*
 * Collects notice texts behind one mutex, which each public method holds while it reads or changes
 * them. Texts of the chart file are also kept in a set of their own.
 */
#include "storage/startup_notices.h"

#include <QSet>
#include <mutex>

namespace orvelle {

namespace {
// The ephemeris copy adds its notices on a worker.
std::mutex g_mutex;
// Callers hold g_mutex for as long as they use the reference.
QStringList& notices()
{
    static QStringList list;
    return list;
}
QSet<QString>& ofChartFileTexts()
{
    static QSet<QString> texts;
    return texts;
}
} // namespace

void StartupNotices::add(const QString& text)
{
    std::lock_guard lock(g_mutex);
    notices() << text;
}

void StartupNotices::addOfChartFile(const QString& text)
{
    std::lock_guard lock(g_mutex);
    notices() << text;
    // Stays here after take, so a notice already handed out can still be asked about.
    ofChartFileTexts().insert(text);
}

bool StartupNotices::ofChartFile(const QString& text)
{
    std::lock_guard lock(g_mutex);
    return ofChartFileTexts().contains(text);
}

QStringList StartupNotices::take()
{
    std::lock_guard lock(g_mutex);
    return std::exchange(notices(), {});
}

} // namespace orvelle
