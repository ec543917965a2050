#include "plugins/start_guard.h"

#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/whole_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <signal.h>
#include <unistd.h>

namespace rf::plugins {

namespace {

// The marks, one small file per library file name in MarkFolder():
//   "iniciando;<process id>;<file size>;<file time>"  being started
//   "omitido;<file size>;<file time>"                 skipped at the last start
// A mark is written without waiting for the disk. It has to outlast a crash
// of this process, which it does as soon as it is written; waiting for the
// disk as well (twice for every library at every start) made the start
// several times slower. A mark lost to a power cut only means that the
// library is tried again.
const QString kStarting = QStringLiteral("iniciando");
const QString kSkipped = QStringLiteral("omitido");

// What tells a changed file from the one that was being started: its size
// and the time of its last change in milliseconds.
QString StampText(const QString &path)
{
    const FileStamp st = StampOf(path);
    if (!st.valid)
        return QStringLiteral("0;0");
    return QString::number(st.size) + QLatin1Char(';') + QString::number(st.mtimeNs / 1000000);
}

// The mark of the library at `library`: a file named as the library.
QString MarkPath(const QString &library)
{
    return StartGuard::MarkFolder() + QLatin1Char('/') + QFileInfo(library).fileName();
}

// What the mark at `mark` holds, or an empty text when there is none.
QString ReadMark(const QString &mark)
{
    // A mark is a few dozen bytes in a regular file.
    if (!QFileInfo(mark).isFile())
        return QString();
    QFile f(mark);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.read(256)).trimmed();
}

// Writes the mark through the check of every writer: a path taken by
// anything but a regular file is refused and left as it is. False when the
// mark could not be written.
bool WriteMark(const QString &mark, const QString &text)
{
    // The folder is made when the mark cannot be written without it.
    const QByteArray bytes = text.toUtf8();
    if (WriteWholeFileUnsynced(mark, bytes))
        return true;
    QDir().mkpath(QFileInfo(mark).path());
    return WriteWholeFileUnsynced(mark, bytes);
}

bool ProcessRuns(qint64 pid)
{
    if (pid <= 0 || pid == QCoreApplication::applicationPid())
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace

QString StartGuard::MarkFolder()
{
    return Paths::stateFolder() + QStringLiteral("/plugin-start");
}

bool StartGuard::SkipAtStart(const QString &path)
{
    const QString markPath = MarkPath(path);
    const QStringList mark = ReadMark(markPath).split(QLatin1Char(';'));
    if (mark.size() != 4 || mark[0] != kStarting)
        return false;
    // Another instance starting it right now is no crash.
    if (ProcessRuns(mark[1].toLongLong()))
        return false;
    const QString stamp = StampText(path);
    if (mark[2] + QLatin1Char(';') + mark[3] != stamp)
        return false;
    WriteMark(markPath, kSkipped + QLatin1Char(';') + stamp);
    return true;
}

StartGuard::StartGuard(const QString &path) : m_mark(MarkPath(path))
{
    m_marked = WriteMark(m_mark, kStarting + QLatin1Char(';') + QString::number(QCoreApplication::applicationPid())
                                     + QLatin1Char(';') + StampText(path));
}

StartGuard::~StartGuard()
{
    // Only a mark of ours is cleared: what stood in its place stays.
    if (m_marked)
        ::unlink(QFile::encodeName(m_mark).constData());
}

} // namespace rf::plugins
