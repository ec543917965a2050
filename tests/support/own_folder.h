#pragma once
// A folder of the user's own that the program must never touch, and the
// record of everything in it, to compare before and after.
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <map>

#include <sys/stat.h>

namespace rf::test {

// Everything a folder holds, each entry with what it is, its bytes or the
// link's target, and its change time (a file made and removed again changes
// the time of the folder that held it).
inline std::map<QString, QByteArray> FolderContents(const QString &folder)
{
    std::map<QString, QByteArray> all;
    const auto note = [&](const QString &path, const QString &key) {
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            return;
        QByteArray what = QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.'
                          + QByteArray::number(qint64(st.st_mtim.tv_nsec)) + ' '
                          + QByteArray::number(qint64(st.st_ino)) + ' ';
        if (S_ISLNK(st.st_mode)) {
            what += "link " + QFile::encodeName(QFileInfo(path).symLinkTarget());
        } else if (S_ISDIR(st.st_mode)) {
            what += "folder";
        } else {
            QFile f(path);
            what += f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable");
        }
        all[key] = what;
    };
    note(folder, QStringLiteral("."));
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        note(path, QDir(folder).relativeFilePath(path));
    }
    return all;
}

// Fills `folder`, a folder of the user's own, with files, some of them named
// as what the program keeps in its private folder (its lock, an undo folder
// `undoName` with a level and a pack of the store), which a write or a
// removal through a link to it would reach. (Fails the test where it cannot.)
inline void FillOwnFolder(const QString &folder, const QString &undoName)
{
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/") + undoName + QStringLiteral("/store")));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/fotos")));
    const char *files[] = {"nota.txt", "instance.lock", "fotos/playa.png"};
    for (const char *f : files) {
        QFile file(folder + QLatin1Char('/') + QString::fromLatin1(f));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("the user's own ") + f);
    }
    for (const QString &f : {undoName + QStringLiteral("/qzm_undo_9.qzm"), undoName + QStringLiteral("/store/pack-3.bin")}) {
        QFile file(folder + QLatin1Char('/') + f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own " + f.toUtf8());
    }
}

} // namespace rf::test
