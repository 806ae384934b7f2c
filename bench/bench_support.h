#pragma once
// What the whole-window benchmarks share: clocks and copying a kept profile into a private home.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <ctime>
#include <functional>
#include <vector>

namespace bench {

inline qint64 clockNs(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// Every file below `from` copied to the same place below `to`, replacing what stands there.
inline void copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target);
        QFile::copy(file, target);
    }
}

// Run by the benchmarks' main after the last benchmark, while the application object stands:
// a window kept for a whole run must go before it.
inline std::vector<std::function<void()>>& beforeAppEnds()
{
    static std::vector<std::function<void()>> work;
    return work;
}

} // namespace bench
