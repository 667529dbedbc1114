#pragma once

// Zip archives for the workbook formats' tests; the writer is Qt's private
// one, so a test that includes this links its private module.

#if __has_include(<QtCore/private/qzipwriter_p.h>)
#include <QtCore/private/qzipwriter_p.h>
#else
#include <QtGui/private/qzipwriter_p.h>
#endif

#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

using ZipParts = QList<QPair<QString, QByteArray>>;

// An archive of the named parts, as a workbook is one.
inline QByteArray zip(const ZipParts &parts)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QZipWriter writer(&buffer);
    for (const auto &part : parts)
        writer.addFile(part.first, part.second);
    writer.close();
    return buffer.data();
}
