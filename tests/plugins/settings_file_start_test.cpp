// The per-user settings file ($XDG_CONFIG_HOME/Ramifloxia/Ramifloxia3.ini)
// as something other than a regular file, met by the main window as main()
// builds it, each start in a process of its own (the plug-ins' start host):
// the file goes through the check of every writer. A link to a regular file
// is followed (dotfiles kept in another folder); anything else is left as it
// is, said once a start, and the start goes on with the defaults.
#include "plugin_fixture.h"

#include "platform/ini_file.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>

namespace {

class SettingsFileStart : public PluginFixture
{
protected:
    void SetUp() override
    {
        PluginFixture::SetUp();
        SetIni("Main", "Language", QStringLiteral("English.ini"));
        ASSERT_TRUE(QDir().mkpath(m_config.filePath(QStringLiteral("Ramifloxia"))));
    }

    QString SettingsFile() const { return m_config.filePath(QStringLiteral("Ramifloxia/Ramifloxia3.ini")); }

    // The messages of one start; a start that does not end fails the test.
    QStringList Start()
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
        env.remove(QStringLiteral("QZMFALLA"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(RAMIFLOXIA_BUILD_DIR "/tests/plugin_start_host"), {});
        if (!p.waitForFinished(90000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "the start did not end";
            return {};
        }
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
        QStringList messages;
        for (const QByteArray &line : p.readAllStandardOutput().split('\n'))
            if (!line.isEmpty())
                messages << QString::fromUtf8(line);
        return messages;
    }

    // The messages that name the file left alone, as the host prints them,
    // with the reason of key `why`: how many there were (in whichever
    // language the start speaks; the start without its per-user values may
    // not take this test's).
    int Refusals(const QStringList &messages, const char *why = "noregular") const
    {
        int n = 0;
        for (const char *file : {"English.ini", "español.ini"}) {
            const QString text = rf::IniFile::read(m_prog.path() + QStringLiteral("/Idiomas/") + QString::fromUtf8(file),
                                                   QStringLiteral("messages"), QString::fromLatin1(why));
            n += int(messages.count(
                QString(SettingsFile() + QStringLiteral("\n\n") + text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        }
        return n;
    }

    static mode_t Kind(const QString &path)
    {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
    }

    QTemporaryDir m_config;
    QTemporaryDir m_elsewhere;
};

} // namespace

// Guards: with the file a link to a character device every start replaced
// the device node with a regular file (as root a link to /dev/null would
// have replaced /dev/null), and with the file a FIFO every start hung.
TEST_F(SettingsFileStart, AnythingButARegularFileIsLeftAloneAndNamedOncePerStart)
{
    const QString missing = m_elsewhere.filePath(QStringLiteral("falta.ini"));
    struct Case
    {
        const char *what;
        std::function<void()> make;
        mode_t kind;
        const char *why = "noregular";  // the key of the reason told
    } cases[] = {
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(SettingsFile()).constData(), 0600), 0); }, S_IFIFO},
        {"link to a device", [&] { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), SettingsFile())); }, S_IFLNK},
        {"link to a folder", [&] { ASSERT_TRUE(QFile::link(m_elsewhere.path(), SettingsFile())); }, S_IFLNK},
        {"link that leads nowhere", [&] { ASSERT_TRUE(QFile::link(missing, SettingsFile())); }, S_IFLNK, "nolink"},
        {"folder", [&] { ASSERT_TRUE(QDir().mkdir(SettingsFile())); }, S_IFDIR},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        // Twice: the file stays as it is, so every start says it once.
        for (int start = 0; start < 2; ++start) {
            const QStringList messages = Start();
            EXPECT_EQ(Refusals(messages, c.why), 1) << messages.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(Kind(SettingsFile()), c.kind);
        }
        EXPECT_FALSE(QFileInfo::exists(missing));
        EXPECT_EQ(Kind(QStringLiteral("/dev/null")), mode_t(S_IFCHR));
        EXPECT_TRUE(QDir(m_elsewhere.path()).isEmpty());  // nothing written where a link leads
        if (c.kind == S_IFDIR)
            ASSERT_TRUE(QDir().rmdir(SettingsFile()));
        else
            ASSERT_TRUE(QFile::remove(SettingsFile()));
    }
}

TEST_F(SettingsFileStart, ALinkToARegularFileIsFollowedAndKept)
{
    const QString real = m_elsewhere.filePath(QStringLiteral("Ramifloxia3.ini"));
    {
        QFile f(real);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Main]\nFirstTime=0\n");
    }
    ASSERT_TRUE(QFile::link(real, SettingsFile()));
    const QStringList messages = Start();
    EXPECT_EQ(Refusals(messages), 0) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Kind(SettingsFile()), mode_t(S_IFLNK));
    EXPECT_EQ(QFileInfo(SettingsFile()).symLinkTarget(), real);
    // The values of the run went to the file the link leads to.
    EXPECT_EQ(rf::IniFile::read(real, QStringLiteral("Main"), QStringLiteral("Running")), QStringLiteral("0"));
    EXPECT_EQ(rf::IniFile::read(real, QStringLiteral("Main"), QStringLiteral("FirstTime")), QStringLiteral("0"));
}
