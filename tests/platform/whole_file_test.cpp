// Whole-file writes go only to a regular file (a link to one counts as that
// file) or to a new name: a FIFO, a device, a folder or a link that leads
// nowhere is refused and left as it is.
#include "platform/whole_file.h"
#include "model/idioma.h"
#include "model/write_failure_text.h"
#include "tests/support/scoped_global.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool IsFifo(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

bool IsLink(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The interface language for the length of a test: a program folder of its
// own whose language file holds `text` as the refusal text ("noregular" of
// "messages"), or no such key when `text` is empty. The language, the
// program folder and the section are put back as they were.
class RefusalTextGuard
{
public:
    explicit RefusalTextGuard(const QString &text)
        : m_program(rf::test::ScopedEnv("RAMIFLOXIA_PROGRAM_DIR", QFile::encodeName(m_dir.path()))),
          m_language(rf::test::ScopedReplace(modIdioma::IdiomaActual, QStringLiteral("prueba.ini"))),
          m_section(rf::test::ScopedReplace(modIdioma::SeccionActual, modIdioma::SeccionActual))
    {
        QDir().mkpath(m_dir.filePath(QStringLiteral("Idiomas")));
        QFile f(m_dir.filePath(QStringLiteral("Idiomas/prueba.ini")));
        if (f.open(QIODevice::WriteOnly)) {
            f.write("[messages]\r\n");
            if (!text.isEmpty())
                f.write("noregular=" + text.toLatin1() + "\r\n");
        }
    }

private:
    QTemporaryDir m_dir;
    rf::test::ScopedRestore m_program;
    rf::test::ScopedRestore m_language;
    rf::test::ScopedRestore m_section;
};

} // namespace

// Saving onto a FIFO or a device used to replace it with a regular file
// (as root, "/dev/zero" itself). The device here is /dev/null reached
// through a link inside the test's folder; nothing under /dev is written.
TEST(WholeFile, OnlyRegularFilesOrNewNamesAreWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("tuberia"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString device = dir.filePath(QStringLiteral("dispositivo"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), device));
    const QString folder = dir.filePath(QStringLiteral("carpeta"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString dangling = dir.filePath(QStringLiteral("colgado"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("no/existe")), dangling));
    const QString regular = dir.filePath(QStringLiteral("normal.qzm"));
    {
        QFile f(regular);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("viejo");
    }
    const QString link = dir.filePath(QStringLiteral("enlace.qzm"));
    ASSERT_TRUE(QFile::link(regular, link));
    const QString fresh = dir.filePath(QStringLiteral("nuevo.qzm"));

    struct Case
    {
        QString path;
        rf::WriteTarget kind;
    } cases[] = {
        {fifo, rf::WriteTarget::NotRegular},     {device, rf::WriteTarget::NotRegular},
        {folder, rf::WriteTarget::NotRegular},   {dangling, rf::WriteTarget::NotRegular},
        {regular, rf::WriteTarget::Regular},     {link, rf::WriteTarget::Regular},
        {fresh, rf::WriteTarget::New},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(rf::CheckWriteTarget(c.path), c.kind);
        for (const bool synced : {true, false}) {
            rf::WriteError error;
            const bool ok = synced ? rf::WriteWholeFile(c.path, QByteArrayLiteral("nuevo"), &error)
                                   : rf::WriteWholeFileUnsynced(c.path, QByteArrayLiteral("nuevo"), &error);
            EXPECT_EQ(ok, c.kind != rf::WriteTarget::NotRegular);
            if (!ok) {
                EXPECT_EQ(error.failure, rf::WriteFailure::NotRegular);
                EXPECT_EQ(error.danglingLink, c.path == dangling);
                EXPECT_EQ(rf::WriteFailureText(error),
                          c.path == dangling ? rf::DanglingLinkText() : rf::NotRegularFileText());
            } else {
                EXPECT_EQ(error.failure, rf::WriteFailure::None);
            }
        }
    }
    // Each refused target is as it was.
    EXPECT_TRUE(IsFifo(fifo));
    EXPECT_TRUE(IsLink(device));
    EXPECT_EQ(QFileInfo(device).symLinkTarget(), QStringLiteral("/dev/null"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(IsLink(dangling));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("no"))));
    // A link to a regular file counts as that file.
    EXPECT_EQ(ReadAll(regular), QByteArrayLiteral("nuevo"));
    EXPECT_EQ(ReadAll(fresh), QByteArrayLiteral("nuevo"));
    // Nothing else was left in the folder (no temporary files).
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot).size(),
              7);
}

TEST(WholeFile, TheRefusalIsToldInTheTextTheLanguageSets)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("tuberia"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    rf::WriteError error;
    {
        RefusalTextGuard guard(QStringLiteral("no es un archivo normal"));
        EXPECT_FALSE(rf::WriteWholeFile(fifo, QByteArrayLiteral("x"), &error));
        EXPECT_EQ(rf::WriteFailureText(error), QStringLiteral("no es un archivo normal"));
    }
    {
        // Without a text of its own the reason is still given.
        RefusalTextGuard guard{QString()};
        EXPECT_FALSE(rf::WriteWholeFile(fifo, QByteArrayLiteral("x"), &error));
        EXPECT_FALSE(rf::WriteFailureText(error).isEmpty());
    }
}

// A link that leads nowhere (what it names does not exist, or links that go
// round in a loop) is refused and told as what it is, in each language,
// never as a device, a pipe or a folder; those are told as before.
TEST(WholeFile, ALinkThatLeadsNowhereIsToldAsOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString dangling = dir.filePath(QStringLiteral("colgado.qzm"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("no/existe.qzm")), dangling));
    const QString loopA = dir.filePath(QStringLiteral("vuelta-a.png"));
    const QString loopB = dir.filePath(QStringLiteral("vuelta-b.png"));
    ASSERT_TRUE(QFile::link(loopB, loopA));
    ASSERT_TRUE(QFile::link(loopA, loopB));
    const QString fifo = dir.filePath(QStringLiteral("tuberia"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString regular = dir.filePath(QStringLiteral("normal.qzm"));
    const QString link = dir.filePath(QStringLiteral("enlace.qzm"));
    ASSERT_TRUE(QFile::link(regular, link));
    {
        QFile f(regular);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(rf::IsDanglingLink(dangling));
    EXPECT_TRUE(rf::IsDanglingLink(loopA));
    for (const QString &p : {fifo, regular, link, dir.filePath(QStringLiteral("nuevo.qzm"))})
        EXPECT_FALSE(rf::IsDanglingLink(p)) << p.toStdString();

    const auto program = rf::test::ScopedEnv("RAMIFLOXIA_PROGRAM_DIR", RAMIFLOXIA_SOURCE_DIR "/resources");
    const auto section = rf::test::ScopedReplace(modIdioma::SeccionActual, modIdioma::SeccionActual);
    for (const QString language : {QStringLiteral("English.ini"), QStringLiteral("espa\u00f1ol.ini")}) {
        SCOPED_TRACE(language.toStdString());
        const auto chosen = rf::test::ScopedReplace(modIdioma::IdiomaActual, language);
        const QString nowhere = rf::DanglingLinkText();
        const QString notRegular = rf::NotRegularFileText();
        // The language's own words, not the fall-back, and not the other reason.
        EXPECT_EQ(nowhere, modIdioma::LeerTextoEn(QStringLiteral("messages"), QStringLiteral("nolink")));
        EXPECT_FALSE(nowhere.isEmpty());
        EXPECT_NE(nowhere, notRegular);
        for (const QString &target : {dangling, loopA}) {
            SCOPED_TRACE(target.toStdString());
            for (const bool synced : {true, false}) {
                rf::WriteError error;
                EXPECT_FALSE(synced ? rf::WriteWholeFile(target, QByteArrayLiteral("x"), &error)
                                    : rf::WriteWholeFileUnsynced(target, QByteArrayLiteral("x"), &error));
                EXPECT_EQ(rf::WriteFailureText(error), nowhere);
            }
            EXPECT_EQ(rf::RefusedTargetText(target), nowhere);
            EXPECT_TRUE(IsLink(target));
        }
        rf::WriteError error;
        EXPECT_FALSE(rf::WriteWholeFile(fifo, QByteArrayLiteral("x"), &error));
        EXPECT_EQ(rf::WriteFailureText(error), notRegular);
        EXPECT_EQ(rf::RefusedTargetText(fifo), notRegular);
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("no"))));
}

// Any other failure is told in the system's own words, never as a refused
// target.
TEST(WholeFile, AFailureOfTheSystemIsToldInItsOwnWords)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("no/existe/nuevo.qzm"));
    ASSERT_EQ(rf::CheckWriteTarget(path), rf::WriteTarget::New);
    for (const bool synced : {true, false}) {
        SCOPED_TRACE(synced);
        rf::WriteError error;
        const bool ok = synced ? rf::WriteWholeFile(path, QByteArrayLiteral("nuevo"), &error)
                               : rf::WriteWholeFileUnsynced(path, QByteArrayLiteral("nuevo"), &error);
        EXPECT_FALSE(ok);
        EXPECT_EQ(error.failure, rf::WriteFailure::System);
        EXPECT_FALSE(error.systemText.isEmpty());
        EXPECT_EQ(rf::WriteFailureText(error), error.systemText);
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("no"))));
}

// A file written piece by piece takes the name only once every piece is
// out: a fill that fails part way (in the system's words, or for a reason
// of the caller's own) leaves the old file and no temporary file.
TEST(WholeFile, APiecewiseWriteIsWholeOrNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("nivel.qzm"));
    const auto pieces = [](bool fail, int why) {
        return [fail, why](int fd) {
            for (const char *piece : {"uno ", "dos ", "tres"}) {
                if (!rf::WriteToDescriptor(fd, QByteArray(piece)))
                    return false;
                if (fail && piece[0] == 'd') {
                    errno = why;
                    return false;
                }
            }
            return true;
        };
    };
    ASSERT_TRUE(rf::WriteWholeFileUnsynced(path, QByteArrayLiteral("viejo")));
    struct Case
    {
        int why;  // errno set by the failing fill; 0: its own failure
        bool systemText;
    } cases[] = {{ENOSPC, true}, {0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        rf::WriteError error;
        EXPECT_FALSE(rf::WriteWholeFileUnsynced(path, pieces(true, c.why), &error));
        EXPECT_EQ(error.failure, rf::WriteFailure::System);
        EXPECT_EQ(!error.systemText.isEmpty(), c.systemText);
        EXPECT_EQ(ReadAll(path), QByteArrayLiteral("viejo"));
    }
    rf::WriteError error;
    EXPECT_TRUE(rf::WriteWholeFileUnsynced(path, pieces(false, 0), &error));
    EXPECT_EQ(error.failure, rf::WriteFailure::None);
    EXPECT_EQ(ReadAll(path), QByteArrayLiteral("uno dos tres"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("nivel.qzm")});
}

// ---- what a write killed in the middle leaves --------------------------------

namespace {

// A regular file at `path` holding `bytes`.
void MakeRegular(const QString &path, const QByteArray &bytes = "resto")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// Guards: a kill -9 during a save left a 3 MB temporary file beside the
// diagram for good ("d.qzm.NOrDsv"). The next write of that file removes
// the temporary files of the writer's own name pattern that no running
// writer holds; nothing else beside it is touched.
TEST(WholeFile, TheNextWriteRemovesWhatAKilledWriteLeft)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("d.qzm"));
    MakeRegular(target, "viejo");
    // What a writer killed in the middle of its write leaves: its file of
    // the pattern (Qt's writer names it so where it cannot keep it nameless
    // until it is done, and names it so as it takes the target's place).
    const QString left = dir.filePath(QStringLiteral("d.qzm.NOrDsv"));
    MakeRegular(left, QByteArray(3 * 1024 * 1024, 'x'));

    // Beside it: what is not of the pattern, not a regular file, another
    // file's, or held by a running writer.
    const QStringList others = {QStringLiteral("d.qzm.AbCdE"),   QStringLiteral("d.qzm.AbCdEfG"),
                                QStringLiteral("d.qzm.AbCd3f"),  QStringLiteral("d.qzmXAbCdEf"),
                                QStringLiteral("e.qzm.AbCdEf"),  QStringLiteral("xd.qzm.AbCdEf"),
                                QStringLiteral("d.qzm.bak"),     QStringLiteral(".d.qzm.AbCdEf"),
                                // a user's own copies named in a word
                                QStringLiteral("d.qzm.backup"),  QStringLiteral("d.qzm.Backup"),
                                QStringLiteral("d.qzm.BACKUP")};
    for (const QString &name : others)
        MakeRegular(dir.filePath(name));
    const QString fifo = dir.filePath(QStringLiteral("d.qzm.TuBeri"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = dir.filePath(QStringLiteral("d.qzm.EnLace"));
    QDir(dir.path()).mkdir(QStringLiteral("fuera"));
    MakeRegular(dir.filePath(QStringLiteral("fuera/ajeno")), "ajeno");
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("fuera/ajeno")), link));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("d.qzm.CarPet")));
    const QString held = dir.filePath(QStringLiteral("d.qzm.ToMado"));
    MakeRegular(held);
    const int holder = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);  // as a running writer holds its file

    ASSERT_TRUE(rf::WriteWholeFile(target, "nuevo"));
    EXPECT_EQ(ReadAll(target), QByteArray("nuevo"));
    EXPECT_FALSE(QFileInfo::exists(left));
    for (const QString &name : others)
        EXPECT_EQ(ReadAll(dir.filePath(name)), QByteArray("resto")) << name.toStdString();
    EXPECT_TRUE(IsFifo(fifo));
    EXPECT_TRUE(IsLink(link));
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("fuera/ajeno"))), QByteArray("ajeno"));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("d.qzm.CarPet"))).isDir());
    EXPECT_TRUE(QFileInfo::exists(held));
    ::close(holder);
    // Let go, it is litter too; the start's clean-up finds it.
    EXPECT_EQ(rf::RemoveLeftoverTemporaries(target), 1);
    EXPECT_FALSE(QFileInfo::exists(held));
}

// Writers of one file at the same moment each clean up before they write:
// none takes another's temporary file while that one writes it.
TEST(WholeFile, WritersAtTheSameMomentLeaveEachOthersFilesAlone)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("plan.qzm"));
    constexpr int kWriters = 6;
    constexpr int kWrites = 25;
    std::atomic<int> failed{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            const QByteArray bytes(256 * 1024, char('a' + w));
            for (int i = 0; i < kWrites; ++i) {
                rf::WriteError why;
                if (!rf::WriteWholeFile(target, bytes, &why) && ++failed == 1)
                    ADD_FAILURE() << int(why.failure) << " " << why.systemText.toStdString();
            }
        });
    for (std::thread &t : writers)
        t.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("plan.qzm")});
    const QByteArray last = ReadAll(target);
    ASSERT_EQ(last.size(), 256 * 1024);
    EXPECT_EQ(last.count(last.at(0)), last.size());
}
