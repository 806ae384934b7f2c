#include "storage/ephemeris_files.h"

#include "core/assets.h"
#include "core/errors.h"
#include "core/log.h"
#include "calc/threads.h"

#include <QDir>
#include <algorithm>
#include <atomic>
#include <exception>
#include <vector>
#include <QFileInfo>

namespace orvelle {

namespace {
// Threads that copy the files on a first start.
constexpr unsigned kCopyThreads = 4;
} // namespace

const QStringList& EphemerisFiles::names()
{
    static const QStringList list = [] {
        QStringList out;
        // Block "_NN" begins in A.D. NN00, block "mNN" in NN00 B.C.: together 5400 B.C. to A.D. 5400.
        // A body whose file is missing would quietly come from the library's analytical theory.
        for (int century = 0; century <= 54; century += 6) {
            const QString b = QStringLiteral("%1").arg(century, 2, 10, QLatin1Char('0'));
            for (const char* kind : {"_", "m"}) {
                if ((century == 0 && *kind == 'm') || (century == 54 && *kind == '_'))
                    continue;
                const QString suffix = QLatin1String(kind) + b + QStringLiteral(".se1");
                out << QStringLiteral("seas") + suffix << QStringLiteral("semo") + suffix
                    << QStringLiteral("sepl") + suffix;
            }
        }
        out << QStringLiteral("sefstars.txt");
        return out;
    }();
    return list;
}

QStringList EphemerisFiles::period(const QString& name)
{
    if (!names().contains(name))
        return {};
    QStringList files{name};
    // The period is the era mark and the two digits before the extension: "semo_06.se1" (A.D.
    // 600 on) shares it with "sepl_06.se1", "semom06.se1" (600 B.C. on) with "seplm06.se1".
    if (!name.endsWith(QLatin1String(".se1")))
        return files;
    const QString block = name.chopped(4).right(3);
    for (const QString& other : names())
        if (other != name && other.endsWith(QLatin1String(".se1")) && other.chopped(4).right(3) == block)
            files << other;
    return files;
}

QString EphemerisFiles::packagedFolder()
{
    return QStringLiteral(ORVELLE_SWE_EPHEDIR);
}

QStringList EphemerisFiles::install(const QString& source, const QString& target, QStringList* keptAside)
{
    if (!QDir().mkpath(target))
        throw Error(QStringLiteral("Cannot create the ephemeris folder %1").arg(target));
    const QStringList& files = names();
    for (const QString& name : files)
        if (!QFileInfo(QDir(source).filePath(name)).isFile())
            throw Error(QStringLiteral("Ephemeris data file missing: %1").arg(QDir(source).filePath(name)));

    // What became of each file; the files are independent, so a first start copies and hashes
    // them on several threads (tens of megabytes, the longest step of that start).
    struct Outcome {
        bool written = false;
        QString aside;
        std::exception_ptr failure;
    };
    std::vector<Outcome> outcomes(size_t(files.size()));
    // A sound copy, as its record says, is the usual case and needs no thread.
    // Each with the record its copy had, read once here.
    std::vector<std::pair<qsizetype, std::optional<ShippedRecord>>> pending;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString copy = QDir(target).filePath(files[i]);
        std::optional<ShippedRecord> record = QFileInfo(copy).isFile() ? readShippedRecord(copy) : std::nullopt;
        if (!record || !matchesShippedRecord(copy, *record))
            pending.emplace_back(i, std::move(record));
    }
    auto installOne = [&](qsizetype index, const std::optional<ShippedRecord>& record) {
        const QString& name = files[index];
        Outcome& out = outcomes[size_t(index)];
        try {
            const QString from = QDir(source).filePath(name);
            const QFileInfo to(QDir(target).filePath(name));
            const QString copy = to.filePath();
            if (to.isFile()) {
                // Changed since it was recorded (or never recorded): its bytes decide.
                const QByteArray expected = record ? record->sha256 : fileSha256(from);
                const QByteArray actual = fileSha256(copy);
                if (!actual.isEmpty() && actual == expected) {
                    writeShippedRecord(copy, actual);
                    return;
                }
            }
            if (to.exists() || to.isSymLink()) {
                out.aside = keepAside(copy);
                qCWarning(lcStorage).noquote() << QStringLiteral("Ephemeris file %1 is damaged; kept aside as %2")
                                                      .arg(copy, out.aside);
            }
            copyShipped(from, copy);
            out.written = true;
        } catch (...) {
            out.failure = std::current_exception();
        }
    };
    if (pending.size() == 1) {
        installOne(pending.front().first, pending.front().second);
    } else if (!pending.empty()) {
        std::atomic<size_t> next{0};
        TaskGroup group;
        for (size_t t = 0; t < std::min<size_t>(kCopyThreads, pending.size()); ++t)
            group.run([&] {
                for (size_t i = next++; i < pending.size(); i = next++)
                    installOne(pending[i].first, pending[i].second);
            });
        group.wait();
    }

    QStringList written;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const Outcome& out = outcomes[size_t(i)];
        if (!out.aside.isEmpty() && keptAside)
            *keptAside << out.aside;
        if (out.failure)
            std::rethrow_exception(out.failure);
        if (out.written)
            written << files[i];
    }
    return written;
}

bool EphemerisFiles::renew(const QString& source, const QString& target, const QString& name, QString* keptAside)
{
    if (!names().contains(name))
        return false;
    const QString from = QDir(source).filePath(name);
    const QString copy = QDir(target).filePath(name);
    if (QFileInfo(copy).isFile()) {
        // Its size and time may still match the record: only the bytes tell.
        const std::optional<ShippedRecord> record = readShippedRecord(copy);
        const QByteArray expected = record ? record->sha256 : fileSha256(from);
        const QByteArray actual = fileSha256(copy);
        if (!actual.isEmpty() && actual == expected)
            return false;
    }
    QString aside;
    if (QFileInfo::exists(copy) || QFileInfo(copy).isSymLink())
        aside = keepAside(copy);
    copyShipped(from, copy);
    qCWarning(lcStorage).noquote() << QStringLiteral("Ephemeris file %1 failed to read and differs from the shipped one; "
                                                     "copied again%2")
                                          .arg(copy, aside.isEmpty() ? QString() : QStringLiteral(", kept aside as ") + aside);
    if (keptAside)
        *keptAside = aside;
    return true;
}

} // namespace orvelle
