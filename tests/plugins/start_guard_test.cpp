// Plug-in libraries that fail while the program starts them: whatever they
// throw stops at the host, and one that crashes the program is left out at
// the next start (named in a message), tried again at the start after that
// or as soon as its file changes. The crashes run in a host process of
// their own.
#include "plugin_fixture.h"

#include "platform/ini_file.h"
#include "plugins/start_guard.h"

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>

#include <cstdlib>

#include <sys/stat.h>

namespace {

const char *const kFalla = "libqzmfalla.so";

// Sets (or clears, for nullptr) an environment variable for one scope.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const char *value) : m_name(name)
    {
        if (const char *old = std::getenv(name))
            m_old = QByteArray(old);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_old)
            setenv(m_name, m_old->constData(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char *m_name;
    std::optional<QByteArray> m_old;
};

class PluginStart : public PluginFixture
{
protected:
    void SetUp() override
    {
        PluginFixture::SetUp();
        QDir(rf::plugins::StartGuard::MarkFolder()).removeRecursively();
    }

    // The libraries marked as being started or as skipped.
    static QStringList Marks() { return QDir(rf::plugins::StartGuard::MarkFolder()).entryList(QDir::Files); }

    QString Falla() const { return Plugins() + QLatin1Char('/') + QLatin1String(kFalla); }

    // Copies the failing test library into this program's plug-in folder.
    void PutFalla()
    {
        QDir().mkpath(Plugins());
        QFile::remove(Falla());
        ASSERT_TRUE(QFile::copy(QStringLiteral(RAMIFLOXIA_BUILD_DIR "/TestPlugins/") + QLatin1String(kFalla), Falla()));
    }

    struct Run
    {
        bool crashed = false;
        int exitCode = -1;
        QStringList messages;
    };

    // Starts the window with its plug-ins in a host process of its own;
    // `mode` is how the failing library fails there (nullptr: not at all).
    static Run StartInChild(const char *mode)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Under AddressSanitizer the crash must still end the host by its
        // signal, as it does in the program, not by the sanitizer's report.
        QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), asan + (asan.isEmpty() ? "" : ":") + QStringLiteral("handle_segv=0"));
        if (mode)
            env.insert(QStringLiteral("QZMFALLA"), QString::fromLatin1(mode));
        else
            env.remove(QStringLiteral("QZMFALLA"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(RAMIFLOXIA_BUILD_DIR "/tests/plugin_start_host"), {});
        Run r;
        if (!p.waitForFinished(90000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "the host did not end";
            return r;
        }
        r.crashed = p.exitStatus() == QProcess::CrashExit;
        r.exitCode = p.exitCode();
        for (const QByteArray &line : p.readAllStandardOutput().split('\n'))
            if (!line.isEmpty())
                r.messages << QString::fromUtf8(line);
        return r;
    }

    QString SkippedMessage() const
    {
        return rf::IniFile::read(m_prog.path() + QStringLiteral("/Idiomas/English.ini"), QStringLiteral("messages"),
                                 QStringLiteral("plugskipped"))
            .replace(QLatin1String("%1"), QLatin1String(kFalla));
    }
};

} // namespace

TEST_F(PluginStart, WhatALibraryThrowsInCreationOrMainStopsAtTheHost)
{
    // Thrown ints used to end the program ("terminate called...").
    struct Case { const char *mode; int objects; };
    const Case cases[] = {{"crear-int", 1}, {"main-int", 2}};
    for (const Case &c : cases) {
        const ScopedEnv env("QZMFALLA", c.mode);
        PutFalla();
        Put("libqzmmuestra.so");
        auto f = StartedWithPlugins();
        EXPECT_TRUE(f->isVisible()) << c.mode;
        // The failing library comes first; the next one starts as ever.
        const QVariantList objects = f->property("plugObj").toList();
        ASSERT_EQ(objects.size(), c.objects) << c.mode;
        EXPECT_EQ(rf::Dispatch::get(objects.last().value<QObject *>(), QStringLiteral("Numero")).toInt(), c.objects);
        EXPECT_NE(f->MenuItem(QStringLiteral("mEPlug(1)")), nullptr) << c.mode;
        // Nothing is left marked as being started.
        EXPECT_TRUE(Marks().isEmpty()) << c.mode;
        for (const auto &r : m_messages->log())
            ADD_FAILURE() << c.mode << ": unexpected message: " << r.text.toStdString();
        m_messages->clear();
    }
}

TEST_F(PluginStart, ALibraryThatCrashesTheStartIsLeftOutOnceAndNamed)
{
    SetIni("Main", "Language", QStringLiteral("English.ini"));
    ASSERT_TRUE(QFileInfo::exists(QStringLiteral(RAMIFLOXIA_BUILD_DIR "/tests/plugin_start_host")));
    PutFalla();
    // A crash in the creation of its object: the next start leaves it out
    // and says which library it was.
    Run r = StartInChild("crear-crash");
    ASSERT_TRUE(r.crashed) << "the library did not crash the start";
    r = StartInChild("crear-crash");
    ASSERT_FALSE(r.crashed);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.messages.contains(SkippedMessage())) << r.messages.join(QLatin1Char('|')).toStdString();

    // A crash in its Main: left out once, tried again at the start after.
    r = StartInChild("main-crash");
    ASSERT_TRUE(r.crashed);
    r = StartInChild("main-crash");
    ASSERT_FALSE(r.crashed);
    EXPECT_TRUE(r.messages.contains(SkippedMessage())) << r.messages.join(QLatin1Char('|')).toStdString();
    r = StartInChild("main-crash");
    EXPECT_TRUE(r.crashed);
    // A changed file is tried at once.
    {
        QFile f(Falla());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QFileInfo(f).lastModified().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    r = StartInChild("main-crash");
    EXPECT_TRUE(r.crashed);
    r = StartInChild("main-crash");
    ASSERT_FALSE(r.crashed);
    EXPECT_TRUE(r.messages.contains(SkippedMessage()));
    // Mended (here: no longer asked to fail), it starts at the next start
    // and leaves no mark behind.
    r = StartInChild(nullptr);
    ASSERT_FALSE(r.crashed);
    EXPECT_FALSE(r.messages.contains(SkippedMessage()));
    EXPECT_TRUE(Marks().isEmpty());
}

// Guards: a FIFO at a library's start mark turned the guard off (the mark
// could not be written, the library was started anyway), so a library that
// crashes the start crashed every start. A mark that cannot be written now
// leaves its library out of that start, as a crash would, and says why; the
// FIFO stays as it is. Once the mark can be written again, the library
// starts as ever.
TEST_F(PluginStart, ALibraryWhoseMarkCannotBeWrittenIsLeftOutOfThatStart)
{
    SetIni("Main", "Language", QStringLiteral("English.ini"));
    PutFalla();
    ASSERT_TRUE(QDir().mkpath(rf::plugins::StartGuard::MarkFolder()));
    const QString mark = rf::plugins::StartGuard::MarkFolder() + QLatin1Char('/') + QLatin1String(kFalla);
    ASSERT_EQ(::mkfifo(QFile::encodeName(mark).constData(), 0600), 0);
    const QString told = rf::IniFile::read(m_prog.path() + QStringLiteral("/Idiomas/English.ini"),
                                           QStringLiteral("messages"), QStringLiteral("plugnomark"))
                             .replace(QLatin1String("%1"), QLatin1String(kFalla))
                             .replace(QLatin1String("%2"), rf::plugins::StartGuard::MarkFolder());
    ASSERT_FALSE(told.isEmpty());

    for (int start = 0; start < 2; ++start) {
        const Run r = StartInChild("crear-crash");
        ASSERT_FALSE(r.crashed) << "the library was started without its mark";
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.messages.count(told), 1) << r.messages.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(r.messages.contains(SkippedMessage()));
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(mark).constData(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
    }
    ASSERT_TRUE(QFile::remove(mark));
    EXPECT_TRUE(StartInChild("crear-crash").crashed);  // tried again, with its mark
    const Run r = StartInChild("crear-crash");
    EXPECT_FALSE(r.crashed);
    EXPECT_TRUE(r.messages.contains(SkippedMessage()));
}
