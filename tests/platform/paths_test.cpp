// Paths service and per-user settings.
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/user_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using rf::Paths;
using rf::ProgramFileKind;

namespace {

// Points the program folder somewhere else for one test.
class ProgramDir
{
public:
    explicit ProgramDir(const QString &path) : m_old(qgetenv("RAMIFLOXIA_PROGRAM_DIR"))
    {
        qputenv("RAMIFLOXIA_PROGRAM_DIR", path.toLocal8Bit());
    }
    ~ProgramDir() { qputenv("RAMIFLOXIA_PROGRAM_DIR", m_old); }

private:
    QByteArray m_old;
};

TEST(Paths, PerUserFoldersFollowXdgAndAreCreated)
{
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    ASSERT_FALSE(config.isEmpty());
    EXPECT_EQ(Paths::configFolder(), config + QStringLiteral("/ramifloxia"));
    EXPECT_EQ(Paths::dataFolder(), qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/ramifloxia"));
    EXPECT_EQ(Paths::stateFolder(), qEnvironmentVariable("XDG_STATE_HOME") + QStringLiteral("/ramifloxia"));
    for (const QString &f : {Paths::configFolder(), Paths::dataFolder(), Paths::stateFolder()})
        EXPECT_TRUE(QFileInfo(f).isDir()) << f.toStdString();
    EXPECT_FALSE(Paths::systemTempFolder().endsWith(u'/'));
}

TEST(Paths, ProgramFolderHonoursTheEnvironment)
{
    QTemporaryDir dir;
    ProgramDir p(dir.path() + QStringLiteral("/"));
    EXPECT_EQ(Paths::programFolder(), dir.path());
}

TEST(Paths, ProgramFolderFollowsEveryChangeOfTheEnvironmentAndOfTheCurrentFolder)
{
    QTemporaryDir a, b;
    const QString cwd = QDir::currentPath();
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
        ProgramDir r(a.path());
        EXPECT_EQ(Paths::programFolder(), a.path());
    }
    {
        // A relative name is taken from the current folder of each call.
        ProgramDir p(QStringLiteral("sub"));
        ASSERT_TRUE(QDir::setCurrent(a.path()));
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
    EXPECT_EQ(QFileInfo(t).permissions() & (QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
}

TEST(Paths, WritableProgramFileRule)
{
    QTemporaryDir dir;
    {
        ProgramDir p(dir.path());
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
    QFile settings(dir.filePath(QStringLiteral("RAMIFLOXIA.ini")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[Main]\nk=v\n");
    settings.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("read-only")));
    QFile::setPermissions(dir.filePath(QStringLiteral("read-only")), QFile::ReadOwner | QFile::ExeOwner);
    const bool rootIgnoresModes = ::geteuid() == 0;
    // Program folder, name, kind, and whether a regular file is found.
    struct Case
    {
        const char *program;
        const char *name;
        ProgramFileKind kind;
        bool regular;
    };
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
        const rf::FoundFile f = Paths::findWritableProgramFile(name, c.kind);
        EXPECT_EQ(f.path, Paths::writableProgramFile(name, c.kind));
        EXPECT_EQ(f.stamp.valid, c.regular);
        EXPECT_EQ(f.stamp, rf::StampOf(f.path));
        const QString program = Paths::programFolder();
        const QString folder = Paths::isWritableFolder(program) ? program
                               : c.kind == ProgramFileKind::Settings ? Paths::configFolder()
                                                                      : Paths::stateFolder();
        EXPECT_EQ(f.path, rf::IniFile::resolveCase(folder + QLatin1Char('/') + name));
        if (!rootIgnoresModes && QString::fromUtf8(c.program) == QLatin1String("read-only")) {
            EXPECT_TRUE(f.path.startsWith(Paths::stateFolder()));
        }
    }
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
    EXPECT_EQ(Paths::programFile(QStringLiteral("idiomas\\ESPAÑOL.ini")),
              dir.filePath(QStringLiteral("Idiomas/español.ini")));
    EXPECT_EQ(Paths::programFile(QStringLiteral("Idiomas/none.ini")), dir.filePath(QStringLiteral("Idiomas/none.ini")));
}

TEST(UserSettings, ValuesPersistAndMatchWithoutRegardToCase)
{
    using rf::UserSettings;
    EXPECT_TRUE(UserSettings::fileName().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    EXPECT_EQ(UserSettings::get(QStringLiteral("Main"), QStringLiteral("FirstTime"), QStringLiteral("1")),
              QStringLiteral("1"));
    UserSettings::set(QStringLiteral("Main"), QStringLiteral("FirstTime"), QStringLiteral("0"));
    EXPECT_EQ(UserSettings::get(QStringLiteral("main"), QStringLiteral("firsttime"), QStringLiteral("1")),
              QStringLiteral("0"));
    UserSettings::set(QStringLiteral("MAIN"), QStringLiteral("FIRSTTIME"), QStringLiteral("2"));
    EXPECT_EQ(UserSettings::keys(QStringLiteral("Main")), QStringList{"FirstTime"});
    EXPECT_EQ(UserSettings::get(QStringLiteral("Main"), QStringLiteral("FirstTime")), QStringLiteral("2"));
    // An empty value is a value (only absence gives the default).
    UserSettings::set(QStringLiteral("PlugComm"), QStringLiteral("reply"), QString());
    EXPECT_TRUE(UserSettings::contains(QStringLiteral("plugcomm"), QStringLiteral("Reply")));
    EXPECT_EQ(UserSettings::get(QStringLiteral("PlugComm"), QStringLiteral("reply"), QStringLiteral("d")), QString());
    UserSettings::remove(QStringLiteral("plugcomm"), QStringLiteral("REPLY"));
    EXPECT_FALSE(UserSettings::contains(QStringLiteral("PlugComm"), QStringLiteral("reply")));
    // Texts with separators and non-Latin characters survive.
    const QString odd = QStringLiteral("a=b;c/d\\e [x] ñ 中");
    UserSettings::set(QStringLiteral("Main"), QStringLiteral("LastPath"), odd);
    EXPECT_EQ(UserSettings::get(QStringLiteral("Main"), QStringLiteral("LastPath")), odd);
}

} // namespace
