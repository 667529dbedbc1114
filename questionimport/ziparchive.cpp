/*
 * Serves the parts of a zip archive held in memory by name, each unpacked on request. Opening
 * lists the files with their declared sizes, and an archive that fails this, or holds no files, is
 * not handed out. Later lookups go to that list, and a read checks the declared size against the
 * caller's limit before unpacking and against the result afterwards.
 */
#include "questionimport/ziparchive.h"

#if __has_include(<QtCore/private/qzipreader_p.h>)
#include <QtCore/private/qzipreader_p.h>
#else
#include <QtGui/private/qzipreader_p.h>
#endif

#include <QBuffer>
#include <QHash>

namespace ZipArchive {

namespace {

class QtZipArchive : public QuestionImport::Archive
{
public:
    // The buffer points at m_bytes and the reader at the buffer, so the members' order matters:
    // they are built in that order and destroyed in reverse.
    explicit QtZipArchive(const QByteArray &bytes) : m_bytes(bytes), m_buffer(&m_bytes)
    {
        m_buffer.open(QIODevice::ReadOnly);
        m_reader = std::make_unique<QZipReader>(&m_buffer);
        if (m_reader->status() != QZipReader::NoError)
            return;
        for (const QZipReader::FileInfo &info : m_reader->fileInfoList()) {
            if (info.isFile)
                m_sizes.insert(info.filePath, info.size);
        }
    }

    bool valid() const { return m_reader->status() == QZipReader::NoError && !m_sizes.isEmpty(); }

    bool contains(const QString &member) const override { return m_sizes.contains(member); }

    bool read(const QString &member, qint64 limit, QByteArray &data, QString &error) const override
    {
        data.clear();
        const auto it = m_sizes.constFind(member);
        if (it == m_sizes.constEnd()) {
            error = QStringLiteral("v zošite chýba jeho časť %1").arg(member);
            return false;
        }
        // The size the archive gives: Qt's reader unpacks into a buffer of
        // that size and grows it only when the data is larger.
        if (*it > limit) {
            error = QStringLiteral("časť %1 zošita má rozbalená %2 bajtov, čítať možno najviac %3")
                        .arg(member)
                        .arg(*it)
                        .arg(limit);
            return false;
        }
        data = m_reader->fileData(member);
        // A failed unpacking shows as a differing size; a file declared as 0 bytes passes with
        // empty data.
        if (data.size() != *it) {
            error =
                QStringLiteral("časť %1 zošita sa nedá rozbaliť (archív je poškodený)").arg(member);
            data.clear();
            return false;
        }
        return true;
    }

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    std::unique_ptr<QZipReader> m_reader;
    QHash<QString, qint64> m_sizes;
};

} // namespace

std::unique_ptr<QuestionImport::Archive> open(const QByteArray &bytes)
{
    auto archive = std::make_unique<QtZipArchive>(bytes);
    if (!archive->valid())
        return nullptr;
    return archive;
}

} // namespace ZipArchive
