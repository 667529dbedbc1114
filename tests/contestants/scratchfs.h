#pragma once

// Small file systems of a test's own: a tmpfs of a given size, full or
// read-only on request. They live in a mount namespace of the test process,
// so the machine's mounts are never touched and nothing outlives the test.
// Mounting needs root (CAP_SYS_ADMIN); without it problem() says why, and
// the test skips with that reason.

#include <QDir>
#include <QFile>
#include <QString>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#endif

class ScratchFs
{
public:
    // Mounts a tmpfs of about bytes at path (made if missing).
    ScratchFs(const QString &path, qint64 bytes) : m_path(path)
    {
#ifdef Q_OS_LINUX
        m_problem = privateMounts();
        if (!m_problem.isEmpty())
            return;
        QDir().mkpath(path);
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0777";
        if (::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0,
                    options.constData()) != 0) {
            m_problem = QStringLiteral("cannot mount a tmpfs: ") +
                        QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        m_mounted = true;
#else
        Q_UNUSED(bytes);
        m_problem = QStringLiteral("tmpfs mounts are a Linux test");
#endif
    }

    ~ScratchFs()
    {
#ifdef Q_OS_LINUX
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
#endif
    }

    ScratchFs(const ScratchFs &) = delete;
    ScratchFs &operator=(const ScratchFs &) = delete;

    QString problem() const
    {
        return m_problem;
    }
    QString path() const
    {
        return m_path;
    }

    // Nothing on it can be created, written or removed from now on.
    bool makeReadOnly()
    {
#ifdef Q_OS_LINUX
        return m_mounted && ::mount(nullptr, QFile::encodeName(m_path).constData(), nullptr,
                                    MS_REMOUNT | MS_RDONLY, nullptr) == 0;
#else
        return false;
#endif
    }

    // Writable again after makeReadOnly.
    bool makeWritable()
    {
#ifdef Q_OS_LINUX
        return m_mounted && ::mount(nullptr, QFile::encodeName(m_path).constData(), nullptr,
                                    MS_REMOUNT, nullptr) == 0;
#else
        return false;
#endif
    }

    // Puts the file from over the file to, which must exist; to can then be
    // written whatever the file system it stands on allows.
    static bool bindFile(const QString &from, const QString &to)
    {
#ifdef Q_OS_LINUX
        return ::mount(QFile::encodeName(from).constData(), QFile::encodeName(to).constData(),
                       nullptr, MS_BIND, nullptr) == 0;
#else
        Q_UNUSED(from);
        Q_UNUSED(to);
        return false;
#endif
    }

    // Fills the free space with a file of its own, then frees about bytes of
    // it again. Returns false if the file system did not fill up.
    bool fillLeaving(qint64 bytes)
    {
        QFile filler(QDir(m_path).filePath(QStringLiteral(".filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
        const qint64 full = filler.size();
        filler.close();
        return full > bytes && filler.resize(full - bytes);
    }

private:
#ifdef Q_OS_LINUX
    // Once per process: a mount namespace of its own, sharing nothing back.
    static QString privateMounts()
    {
        static const QString problem = [] {
            if (::unshare(CLONE_NEWNS) != 0)
                return QStringLiteral("no mount namespace of the test's own (root only): ") +
                       QString::fromLocal8Bit(std::strerror(errno));
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                return QStringLiteral("cannot make the test's mounts private: ") +
                       QString::fromLocal8Bit(std::strerror(errno));
            return QString();
        }();
        return problem;
    }
#endif

    QString m_path;
    QString m_problem;
    bool m_mounted = false;
};
