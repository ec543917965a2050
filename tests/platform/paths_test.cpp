// Paths service and per-user settings.
#include "platform/held_folder.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/user_settings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using rf::Paths;
using rf::ProgramFileKind;

namespace {

// Points the program folder somewhere else for one test.
class ProgramDir
{
public:
    // The initialiser saves the old value before the body overwrites it.
    explicit ProgramDir(const QString &path) : m_old(qgetenv("RAMIFLOXIA_PROGRAM_DIR"))
    {
        qputenv("RAMIFLOXIA_PROGRAM_DIR", path.toLocal8Bit());
    }
    // Nested objects are destroyed in reverse order, so each puts back the value set by the one
    // before it.
    ~ProgramDir() { qputenv("RAMIFLOXIA_PROGRAM_DIR", m_old); }

private:
    QByteArray m_old;
};

TEST(Paths, PerUserFoldersFollowXdgAndAreCreated)
{
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An empty variable would turn the expected path below into "/ramifloxia", so the test stops
    // here.
    ASSERT_FALSE(config.isEmpty());
    EXPECT_EQ(Paths::configFolder(), config + QStringLiteral("/ramifloxia"));
    EXPECT_EQ(Paths::dataFolder(), qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/ramifloxia"));
    EXPECT_EQ(Paths::stateFolder(), qEnvironmentVariable("XDG_STATE_HOME") + QStringLiteral("/ramifloxia"));
    // The folders must exist once their paths have been asked for; nothing in the test creates
    // them.
    for (const QString &f : {Paths::configFolder(), Paths::dataFolder(), Paths::stateFolder()})
        EXPECT_TRUE(QFileInfo(f).isDir()) << f.toStdString();
    // Without a trailing slash, a caller can join a name with a single '/'.
    EXPECT_FALSE(Paths::systemTempFolder().endsWith(u'/'));
}

TEST(Paths, ProgramFolderHonoursTheEnvironment)
{
    QTemporaryDir dir;
    // The trailing slash is added on purpose: programFolder must return the path without it.
    ProgramDir p(dir.path() + QStringLiteral("/"));
    EXPECT_EQ(Paths::programFolder(), dir.path());
}

TEST(Paths, ProgramFolderFollowsEveryChangeOfTheEnvironmentAndOfTheCurrentFolder)
{
    QTemporaryDir a, b;
    const QString cwd = QDir::currentPath();
    // Restores the current folder on each way out, a failed assertion included. Declared after the
    // two temporary folders, it is destroyed before them, so the process has left them when they
    // are removed.
    struct Restore
    {
        QString cwd;
        ~Restore() { QDir::setCurrent(cwd); }
    } restore{cwd};
    {
        ProgramDir p(a.path());
        EXPECT_EQ(Paths::programFolder(), a.path());
        ProgramDir q(b.path() + QStringLiteral("//"));
        EXPECT_EQ(Paths::programFolder(), b.path());
        // Going back to the first value shows that an answer remembered for the second folder is
        // not given once the variable has changed.
        ProgramDir r(a.path());
        EXPECT_EQ(Paths::programFolder(), a.path());
    }
    {
        // A relative name is taken from the current folder of each call.
        ProgramDir p(QStringLiteral("sub"));
        ASSERT_TRUE(QDir::setCurrent(a.path()));
        // "sub" is never created: the name is resolved against the current folder whether or not
        // it exists, and again at the next call after the folder changes.
        EXPECT_EQ(Paths::programFolder(), a.path() + QStringLiteral("/sub"));
        ASSERT_TRUE(QDir::setCurrent(b.path()));
        EXPECT_EQ(Paths::programFolder(), b.path() + QStringLiteral("/sub"));
    }
}

TEST(Paths, InstanceTempFolderIsPrivateAndStable)
{
    const QString t = Paths::instanceTempFolder();
    EXPECT_TRUE(QFileInfo(t).isDir());
    EXPECT_EQ(Paths::instanceTempFolder(), t);
    EXPECT_TRUE(t.startsWith(Paths::systemTempFolder()));
    EXPECT_NE(t, Paths::systemTempFolder());
    // Only reading and writing by others are tested here;
    // ThePrivateFolderIsUsedOnlyWhileItsNameLeadsToIt checks the whole group and other mode of a
    // folder made again.
    EXPECT_EQ(QFileInfo(t).permissions() & (QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
}

namespace {

// The files and folders below `folder`, with each file's bytes.
QStringList Listing(const QString &folder)
{
    QStringList out;
    // Hidden and system entries are included so that nothing left behind goes unseen. Links are
    // listed but not entered, as FollowSymlinks is not given.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        // An entry is "name=bytes", and what cannot be opened as a file, such as a folder, gets
        // "-". A tree with nota.txt and sub/foto.png gives "nota.txt=mine", "sub=-" and
        // "sub/foto.png=photo".
        out << QDir(folder).relativeFilePath(path) + QLatin1Char('=')
                   + QString::fromUtf8(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("-"));
    }
    // The iterator promises no order, so two listings can be compared only once sorted.
    out.sort();
    return out;
}

// Creates the parent folders as needed and replaces an existing file. The file closes on return,
// so a Listing made afterwards sees the bytes. A failed assertion leaves only this function, not
// the calling test.
void Put(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// The private folder is reached through what was opened when it was made:
// once its name leads elsewhere (moved away, a link put in its place)
// nothing is opened through that name; back at its name it is used again;
// removed (a cleaner of the temporary folder), it is made again.
TEST(Paths, ThePrivateFolderIsUsedOnlyWhileItsNameLeadsToIt)
{
    const QString folder = Paths::instanceTempFolder();
    ASSERT_FALSE(folder.isEmpty());
    // A trailing slash still names the folder itself, but a path inside it does not count as the
    // folder.
    EXPECT_TRUE(Paths::isInstanceTempFolder(folder + QStringLiteral("/")));
    EXPECT_FALSE(Paths::isInstanceTempFolder(folder + QStringLiteral("/undo-1")));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString own = dir.filePath(QStringLiteral("mia"));
    Put(own + QStringLiteral("/nota.txt"), "mine");
    // Taken before the link is made; comparing it at the end shows that nothing was written or
    // removed through the link.
    const QStringList before = Listing(own);
    // Keeps the identity of the folder as first made, to be compared by inode number after it has
    // been moved away and back.
    struct stat made {};
    {
        const int fd = Paths::openInstanceTempFolder();
        // The caller owns the descriptor and closes it.
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::fstat(fd, &made), 0);
        ::close(fd);
    }
    // A sibling name keeps the move within the same parent folder, so the rename changes the name
    // and not the folder's inode.
    const QString aside = folder + QStringLiteral("-aparte");
    ASSERT_TRUE(QDir().rename(folder, aside));
    ASSERT_TRUE(QFile::link(own, folder));
    // Cleared so that the ELOOP checked below can only come from this call.
    errno = 0;
    EXPECT_EQ(Paths::openInstanceTempFolder(), -1);
    EXPECT_EQ(errno, ELOOP);
    // The path as text stays the same even while opening is refused, so having the path does not
    // show that the folder is still the one made.
    EXPECT_EQ(Paths::instanceTempFolder(), folder);
    // Another folder at its name is no better than a link.
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().mkdir(folder));
    // A plain folder is not a link, so this refusal has to rest on the folder's identity and not
    // on the kind of entry found.
    EXPECT_EQ(Paths::openInstanceTempFolder(), -1);
    ASSERT_TRUE(QDir().rmdir(folder));
    ASSERT_TRUE(QDir().rename(aside, folder));
    {
        const int fd = Paths::openInstanceTempFolder();
        ASSERT_GE(fd, 0);
        struct stat now {};
        ASSERT_EQ(::fstat(fd, &now), 0);
        EXPECT_EQ(now.st_ino, made.st_ino);
        ::close(fd);
    }
    EXPECT_EQ(Listing(own), before);
    // Removed with what it held: made again, private, at its name.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    {
        const int fd = Paths::openInstanceTempFolder();
        ASSERT_GE(fd, 0);
        struct stat now {};
        ASSERT_EQ(::fstat(fd, &now), 0);
        EXPECT_TRUE(S_ISDIR(now.st_mode));
        // The mask 077 covers all group and other bits: mode 0700 leaves 0, while 0750 would leave
        // 050 and fail.
        EXPECT_EQ(now.st_mode & 077, 0u);
        ::close(fd);
    }
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_FALSE(QFileInfo(folder).isSymLink());
    EXPECT_EQ(Paths::instanceTempFolder(), folder);
}

// A folder removed through what was opened: everything in it goes, links
// themselves but never what they lead to, also when the folder was moved
// and a link put at its name before the removal.
TEST(Paths, AHeldFolderIsRemovedWithoutFollowingALink)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString own = dir.filePath(QStringLiteral("mia"));
    Put(own + QStringLiteral("/nota.txt"), "mine");
    Put(own + QStringLiteral("/sub/foto.png"), "photo");
    const QStringList before = Listing(own);
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "moved and a link put at its name" : "at its name");
        // The same tree is built anew in each pass; the first pass removes the folder altogether,
        // which leaves the name free for the second.
        const QString made = dir.filePath(QStringLiteral("hecha"));
        Put(made + QStringLiteral("/a.txt"), "a");
        Put(made + QStringLiteral("/b/c/d.txt"), "d");
        // One link leads to a folder and the next to a file. A removal that followed the first
        // would empty `own`, which the listing further down would show.
        ASSERT_TRUE(QFile::link(own, made + QStringLiteral("/enlace")));
        ASSERT_TRUE(QFile::link(own + QStringLiteral("/nota.txt"), made + QStringLiteral("/b/nota")));
        const int parent = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(parent, 0);
        // The descriptor stays with this folder whatever later happens to its name, and O_NOFOLLOW
        // refuses a link in its place.
        const int held = ::openat(parent, "hecha", O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        ASSERT_GE(held, 0);
        const QString aside = dir.filePath(QStringLiteral("aparte"));
        if (moved) {
            ASSERT_TRUE(QDir().rename(made, aside));
            ASSERT_TRUE(QFile::link(own, made));
        }
        // The contents go through `held`, while the entry itself is removed by name from `parent`.
        // When the name leads to something else the call empties the folder but returns false, as
        // the folder itself remains.
        EXPECT_EQ(rf::RemoveHeldFolder(parent, "hecha", held), !moved);
        ::close(held);
        ::close(parent);
        EXPECT_EQ(Listing(own), before);
        if (moved) {
            // Emptied where it went; the link at its name left as it is.
            EXPECT_TRUE(QDir(aside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
            EXPECT_TRUE(QFileInfo(made).isSymLink());
            ASSERT_TRUE(QFile::remove(made));
            ASSERT_TRUE(QDir().rmdir(aside));
        } else {
            EXPECT_FALSE(QFileInfo::exists(made));
        }
    }
}

TEST(Paths, WritableProgramFileRule)
{
    QTemporaryDir dir;
    {
        ProgramDir p(dir.path());
        // With no such file yet, the name is used as given, in the program folder.
        EXPECT_EQ(Paths::writableProgramFile(QStringLiteral("ramifloxia.ini"), ProgramFileKind::Settings),
                  dir.filePath(QStringLiteral("ramifloxia.ini")));
        // An existing file of another letter case is the same file.
        QFile f(dir.filePath(QStringLiteral("Ramifloxia.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        EXPECT_EQ(Paths::writableProgramFile(QStringLiteral("ramifloxia.ini"), ProgramFileKind::Settings),
                  dir.filePath(QStringLiteral("Ramifloxia.ini")));
        EXPECT_EQ(Paths::programFile(QStringLiteral("RAMIFLOXIA.INI")), dir.filePath(QStringLiteral("Ramifloxia.ini")));
    }
    {
        // A program folder that cannot take files: the per-user folders.
        ProgramDir p(dir.filePath(QStringLiteral("missing")));
        // "missing" is never created, so the program folder cannot take files. The kind then
        // decides: settings go to the config folder, logs and caches to the state folder.
        EXPECT_EQ(Paths::writableProgramFile(QStringLiteral("ramifloxia.ini"), ProgramFileKind::Settings),
                  Paths::configFolder() + QStringLiteral("/ramifloxia.ini"));
        EXPECT_EQ(Paths::writableProgramFile(QStringLiteral("ramifloxia.log"), ProgramFileKind::Log),
                  Paths::stateFolder() + QStringLiteral("/ramifloxia.log"));
        EXPECT_EQ(Paths::writableProgramFile(QStringLiteral("preview.cache"), ProgramFileKind::Cache),
                  Paths::stateFolder() + QStringLiteral("/preview.cache"));
    }
}

TEST(Paths, FoundWritableProgramFileIsTheSameFileWithItsStamp)
{
    QTemporaryDir dir;
    // Written in another letter case than the one asked for, so the first row below has to find it
    // by a match that ignores case.
    QFile settings(dir.filePath(QStringLiteral("RAMIFLOXIA.ini")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[Main]\nk=v\n");
    settings.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("read-only")));
    QFile::setPermissions(dir.filePath(QStringLiteral("read-only")), QFile::ReadOwner | QFile::ExeOwner);
    // The superuser can write into a folder without write permission, so the check that the
    // read-only folder is passed over holds only for other users.
    const bool rootIgnoresModes = ::geteuid() == 0;
    // Program folder, name, kind, and whether a regular file is found.
    struct Case
    {
        const char *program;
        const char *name;
        ProgramFileKind kind;
        bool regular;
    };
    // The fifth row names a regular file as the program folder: it exists but is no folder, so the
    // settings go to the config folder. A row marked false relies on no file of that name being
    // where the search ends.
    const Case cases[] = {
        {"", "ramifloxia.ini", ProgramFileKind::Settings, true},
        {"", "ramifloxia.log", ProgramFileKind::Log, false},
        {"missing", "ramifloxia.ini", ProgramFileKind::Settings, false},
        {"missing", "ramifloxia.log", ProgramFileKind::Log, false},
        {"RAMIFLOXIA.ini", "ramifloxia.ini", ProgramFileKind::Settings, false},
        {"read-only", "Miniaturas", ProgramFileKind::Cache, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.name);
        ProgramDir p(dir.filePath(QString::fromUtf8(c.program)));
        const QString name = QString::fromUtf8(c.name);
        // Path and stamp come from one call; the checks below hold them to what
        // writableProgramFile and StampOf give separately.
        const rf::FoundFile f = Paths::findWritableProgramFile(name, c.kind);
        EXPECT_EQ(f.path, Paths::writableProgramFile(name, c.kind));
        EXPECT_EQ(f.stamp.valid, c.regular);
        EXPECT_EQ(f.stamp, rf::StampOf(f.path));
        const QString program = Paths::programFolder();
        // The expected folder is worked out afresh from the rule: the program folder if writable,
        // otherwise the per-user folder for the kind.
        const QString folder = Paths::isWritableFolder(program) ? program
                               : c.kind == ProgramFileKind::Settings ? Paths::configFolder()
                                                                      : Paths::stateFolder();
        // In the first row the joined name ends in ramifloxia.ini and resolves to the existing
        // RAMIFLOXIA.ini.
        EXPECT_EQ(f.path, rf::IniFile::resolveCase(folder + QLatin1Char('/') + name));
        if (!rootIgnoresModes && QString::fromUtf8(c.program) == QLatin1String("read-only")) {
            EXPECT_TRUE(f.path.startsWith(Paths::stateFolder()));
        }
    }
    // Gives the owner write permission back before the temporary folder removes its tree.
    QFile::setPermissions(dir.filePath(QStringLiteral("read-only")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(Paths, ProgramFileResolvesEachComponentCase)
{
    QTemporaryDir dir;
    ProgramDir p(dir.path());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Idiomas")));
    QFile f(dir.filePath(QStringLiteral("Idiomas/español.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The backslash counts as a separator, and each component is matched by itself: "idiomas"
    // finds Idiomas, then "ESPAÑOL.ini" finds español.ini, so the match reaches beyond ASCII
    // letters.
    EXPECT_EQ(Paths::programFile(QStringLiteral("idiomas\\ESPAÑOL.ini")),
              dir.filePath(QStringLiteral("Idiomas/español.ini")));
    // A last component that does not exist is kept as written, so the caller still gets a usable
    // path.
    EXPECT_EQ(Paths::programFile(QStringLiteral("Idiomas/none.ini")), dir.filePath(QStringLiteral("Idiomas/none.ini")));
}

TEST(UserSettings, ValuesPersistAndMatchWithoutRegardToCase)
{
    using rf::UserSettings;
    // Shows that the values written below go under the test's own configuration folder.
    EXPECT_TRUE(UserSettings::fileName().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    // Relies on the key not being set yet: the third argument is returned only when the key is
    // absent.
    EXPECT_EQ(UserSettings::get(QStringLiteral("Main"), QStringLiteral("FirstTime"), QStringLiteral("1")),
              QStringLiteral("1"));
    UserSettings::set(QStringLiteral("Main"), QStringLiteral("FirstTime"), QStringLiteral("0"));
    EXPECT_EQ(UserSettings::get(QStringLiteral("main"), QStringLiteral("firsttime"), QStringLiteral("1")),
              QStringLiteral("0"));
    UserSettings::set(QStringLiteral("MAIN"), QStringLiteral("FIRSTTIME"), QStringLiteral("2"));
    // Setting the key in capitals changed the existing entry: there is still one key, with the
    // spelling it was first written in.
    EXPECT_EQ(UserSettings::keys(QStringLiteral("Main")), QStringList{"FirstTime"});
    EXPECT_EQ(UserSettings::get(QStringLiteral("Main"), QStringLiteral("FirstTime")), QStringLiteral("2"));
    // An empty value is a value (only absence gives the default).
    UserSettings::set(QStringLiteral("PlugComm"), QStringLiteral("reply"), QString());
    EXPECT_TRUE(UserSettings::contains(QStringLiteral("plugcomm"), QStringLiteral("Reply")));
    // Had the empty value been taken for an absent one, the default "d" would come back here.
    EXPECT_EQ(UserSettings::get(QStringLiteral("PlugComm"), QStringLiteral("reply"), QStringLiteral("d")), QString());
    // Section and key are both given in another letter case than when set, so removal has to match
    // as loosely as reading does.
    UserSettings::remove(QStringLiteral("plugcomm"), QStringLiteral("REPLY"));
    EXPECT_FALSE(UserSettings::contains(QStringLiteral("PlugComm"), QStringLiteral("reply")));
    // Texts with separators and non-Latin characters survive.
    const QString odd = QStringLiteral("a=b;c/d\\e [x] ñ 中");
    UserSettings::set(QStringLiteral("Main"), QStringLiteral("LastPath"), odd);
    // The text holds characters with a meaning of their own in an ini file, such as '=', ';' and
    // brackets, so storing it must neither cut it short nor split it.
    EXPECT_EQ(UserSettings::get(QStringLiteral("Main"), QStringLiteral("LastPath")), odd);
}

} // namespace
