#pragma once
// A small file system of the test's own, filled up: writes into it fail with "no space left",
// as on a full disk. It needs the right to mount (root, or a mount namespace); without it
// skipReason() says why and the test skips.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace orvelle::test {

class FullDisk {
public:
    // earlier: files written before the disk fills up, name to bytes; room: bytes left free, so
    // that a larger write goes in only in part.
    explicit FullDisk(const QList<std::pair<QString, QByteArray>>& earlier = {}, qint64 room = 0)
    {
        if (!m_dir.isValid()) {
            m_skip = QStringLiteral("no temporary folder");
            return;
        }
        const QByteArray where = QFile::encodeName(m_dir.path());
        if (::mount("tmpfs", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0700") != 0) {
            m_skip = QStringLiteral("cannot mount a small tmpfs to fill up (%1); needs root or a mount namespace")
                         .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
        for (const auto& [name, bytes] : earlier) {
            QFile f(path(name));
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush()) {
                m_skip = QStringLiteral("cannot write the earlier file %1").arg(name);
                return;
            }
        }
        // Every block taken: page-sized writes until the file system refuses.
        QFile filler(path(QStringLiteral(".filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            m_skip = QStringLiteral("cannot fill the file system");
            return;
        }
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
        const QByteArray byte(1, 'f');
        while (filler.write(byte) == 1) {
        }
        if (room > 0 && !filler.resize(std::max<qint64>(0, filler.size() - room)))
            m_skip = QStringLiteral("cannot leave room on the full file system");
    }
    ~FullDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // Empty when the disk is ready and full.
    QString skipReason() const { return m_skip; }
    QString path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }
    QString folder() const { return m_dir.path(); }
    // The visible files, filler aside.
    QStringList files() const { return QDir(m_dir.path()).entryList(QDir::Files); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_skip;
};

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

} // namespace orvelle::test
