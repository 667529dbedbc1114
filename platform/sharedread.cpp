/*
 * Reads a regular file whole under a size limit, treating the size reported beforehand only as a
 * first estimate. The path is checked first, then the opened file, and reading goes on until the
 * end or one byte past the limit.
 */
#include "platform/sharedread.h"

#include <QFileInfo>

namespace SharedRead {

Status readAll(const QString &fileName, qint64 limit, QByteArray &bytes, qint64 &size,
               QString &error)
{
    bytes.clear();
    const QFileInfo info(fileName);
    // A missing file passes this test, so that open can supply the system's reason.
    if (info.exists() && !info.isFile()) {
        error = QStringLiteral("nie je obyčajný súbor");
        return Status::Failed;
    }
    size = info.size();
    if (size > limit)
        return Status::TooBig;
    QFile file;
    if (!open(file, fileName, error))
        return Status::Failed;
    // Checked again on the open file, since the path may have come to name a pipe meanwhile.
    if (file.isSequential()) {
        error = QStringLiteral("nie je obyčajný súbor");
        return Status::Failed;
    }

    // Room for the size seen, one byte more to notice a file that has grown
    // since; never more than one byte past the limit.
    QByteArray buffer(qMin(size, limit) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        const qint64 n = file.read(buffer.data() + got, buffer.size() - got);
        if (n < 0) {
            error = file.errorString();
            return Status::Failed;
        }
        if (n == 0)
            break;
        got += n;
        if (got == buffer.size()) {
            if (got > limit)
                break;
            // With a limit of 100 and a size of 10 seen, the buffer grows 11, 22, 44, 88, 101;
            // filling the last proves the file too big.
            buffer.resize(qMin<qsizetype>(buffer.size() * 2, limit + 1));
        }
    }
    file.close();
    if (got > limit) {
        size = qMax<qint64>(got, QFileInfo(fileName).size());
        return Status::TooBig;
    }
    buffer.truncate(got);
    size = got;
    bytes = std::move(buffer);
    return Status::Read;
}

} // namespace SharedRead
