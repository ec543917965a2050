// Whole files as the document file reads and writes them, and the version
// text a document carries.
#include "docfile/document_file.h"

#include "model/write_failure_text.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace rf {

QString ProgramVersionText()
{
    return ProgramVersionParts().join(QLatin1Char(':'));
}

QByteArray ReadFile(const QString &FileName, QString *error)
{
    if (FileName.isEmpty()) {
        if (error)
            *error = QStringLiteral("No file name.");
        return {};
    }
    // Only regular files of a sane size are read: a device (/dev/zero) or a
    // pipe would never end, a huge file would end the program on memory.
    const QFileInfo info(FileName);
    if (info.exists() && !info.isFile()) {
        if (error)
            *error = QStringLiteral("Not a regular file.");
        return {};
    }
    if (info.size() > kMaxWholeFileBytes) {
        if (error)
            *error = QStringLiteral("The file is larger than %1 MB.").arg(kMaxWholeFileBytes / (1024 * 1024));
        return {};
    }
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return {};
    }
    // Read at the size the file has (asking for the whole limit at once
    // would set aside that much memory on every read). A file that grew
    // since it was looked at is read on, cut off at the limit + 1, which is
    // refused below.
    const qint64 expected = std::min<qint64>(f.size(), kMaxWholeFileBytes);
    QByteArray all = f.read(expected + 1);
    if (all.size() > expected && f.error() == QFileDevice::NoError)
        all += f.read(kMaxWholeFileBytes + 1 - all.size());
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = f.errorString();
        return {};
    }
    if (all.size() > kMaxWholeFileBytes) {
        if (error)
            *error = QStringLiteral("The file is larger than %1 MB.").arg(kMaxWholeFileBytes / (1024 * 1024));
        return {};
    }
    return all;
}

bool SaveFile(const QString &FileName, const QByteArray &byteArray, QString *error)
{
    QString name = FileName;
    while (name.contains(QLatin1String("\\\\")))
        name.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    return WriteWholeFileTold(name, byteArray, error);
}

QByteArray FirstLine(const QByteArray &bytes)
{
    const qsizetype cr = bytes.indexOf('\r');
    return cr < 0 ? bytes : bytes.left(cr);
}

bool IsBinary(const QString &FileName)
{
    if (!FileName.endsWith(QLatin1String("qzm"), Qt::CaseSensitive))
        return false;
    if (!QFileInfo(FileName).isFile())
        return false;
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The magic stands at the very start of every document this program
    // writes; a first line is looked at up to 64 KiB.
    const QByteArray head = f.read(64 * 1024);
    if (head.isEmpty())
        return false;
    return FirstLine(head).contains(kDiagramMagic);
}

}  // namespace rf
