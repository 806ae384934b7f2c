#pragma once
// What the whole-window benchmarks share: clocks, the profile of stored charts made once per build
// folder, and copying a kept profile into a private home.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <cstdio>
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

// A profile folder holding `charts` generated charts, made once per build folder; empty when it
// could not be made.
inline QString chartProfile(int charts)
{
    const QString profile = QStringLiteral(ORVELLE_BINARY_DIR "/bench_profiles/charts-%1").arg(charts);
    if (QFile::exists(profile + QStringLiteral("/done")))
        return profile;
    QDir(profile).removeRecursively();
    std::fprintf(stderr, "making the profile of %d charts in %s (once)\n", charts, qPrintable(profile));
    QProcess fill;
    fill.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    fill.start(QStringLiteral("/bin/bash"), {QStringLiteral(ORVELLE_SOURCE_DIR "/tools/demo/fill-demo-charts.sh"),
                                            profile, QString::number(charts)});
    fill.waitForFinished(-1);
    if (fill.exitCode() != 0)
        return {};
    QFile done(profile + QStringLiteral("/done"));
    done.open(QIODevice::WriteOnly);
    return profile;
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
