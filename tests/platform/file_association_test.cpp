// The per-user registration of the document type: the files written, the
// quoting of the command line, the refused registrations and the failures
// that are told.
#include "platform/file_association.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

rf::CAssociate Filled(const QString &app = QStringLiteral("/opt/prog/ramifloxia"))
{
    rf::CAssociate a;
    a.Title = QStringLiteral("Esquema de Ramifloxia");
    a.Class = QStringLiteral("Qzm.Esquema");
    a.extension = QStringLiteral(".qzm");
    a.AppCommand = app;
    a.DefaultIcon = QString();
    return a;
}

// Sets an environment variable for one test and puts the old value back.
class EnvGuard
{
public:
    EnvGuard(const char *name, const QByteArray &value) : m_name(name), m_had(qEnvironmentVariableIsSet(name))
    {
        m_old = qgetenv(name);
        qputenv(name, value);
    }
    ~EnvGuard()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

QString Line(const QByteArray &entry, const char *key)
{
    for (const QByteArray &l : entry.split('\n'))
        if (l.startsWith(QByteArray(key) + '='))
            return QString::fromUtf8(l.mid(int(qstrlen(key)) + 1));
    return QString();
}

bool HaveAssociationTools()
{
    return !QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty()
           && !QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty();
}

} // namespace

TEST(FileAssociation, EmptyRequiredFieldsRaiseTheirErrorsAndWriteNothing)
{
    QTemporaryDir home;
    EnvGuard data("XDG_DATA_HOME", home.path().toLocal8Bit());
    struct Case
    {
        const char *what;
        void (*blank)(rf::CAssociate &);
        int number;
        const char *description;
    } cases[] = {
        {"title", [](rf::CAssociate &a) { a.Title.clear(); }, 922,
         "Associate Class - Application title not specified"},
        {"class", [](rf::CAssociate &a) { a.Class.clear(); }, 926,
         "Associate Class - Application Class name not specified"},
        {"command", [](rf::CAssociate &a) { a.AppCommand.clear(); }, 930,
         "Associate Class - Command line of the program not specified"},
        {"title and class: the title is checked first", [](rf::CAssociate &a) { a.Title.clear(); a.Class.clear(); },
         922, "Associate Class - Application title not specified"},
    };
    for (const Case &c : cases) {
        rf::CAssociate a = Filled();
        c.blank(a);
        try {
            a.Associate();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const rf::AssociateError &e) {
            EXPECT_EQ(e.number, c.number) << c.what;
            EXPECT_EQ(e.source, QStringLiteral("Associate Class")) << c.what;
            EXPECT_EQ(e.description, QString::fromLatin1(c.description)) << c.what;
        }
    }
    EXPECT_TRUE(QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST(FileAssociation, TheMimePackageNamesTheGlobAndTheMagic)
{
    const rf::CAssociate a = Filled();
    EXPECT_EQ(a.MimeType(), QStringLiteral("application/x-qzm-esquema"));
    const QByteArray xml = a.MimePackage();
    EXPECT_TRUE(xml.contains("<mime-type type=\"application/x-qzm-esquema\">")) << xml.constData();
    EXPECT_TRUE(xml.contains("<comment>Esquema de Ramifloxia</comment>"));
    EXPECT_TRUE(xml.contains("<glob pattern=\"*.qzm\"/>"));
    EXPECT_TRUE(xml.contains("<match type=\"string\" offset=\"0\" value=\"ramifloxia-binary\"/>"));

    // Text that XML reserves is escaped; no extension, no glob.
    rf::CAssociate b = Filled();
    b.Title = QStringLiteral("A <b> & \"c\"");
    b.extension.clear();
    const QByteArray xml2 = b.MimePackage();
    EXPECT_TRUE(xml2.contains("<comment>A &lt;b&gt; &amp; &quot;c&quot;</comment>")) << xml2.constData();
    EXPECT_FALSE(xml2.contains("<glob"));
}

TEST(FileAssociation, ExecQuotesTheProgramPathWhenItMustForTheDesktop)
{
    struct Case
    {
        const char *path;
        const char *exec;   // as it stands in the file
    } cases[] = {
        {"/opt/prog/ramifloxia", "/opt/prog/ramifloxia"},
        {"/opt/my prog/ramifloxia", "\"/opt/my prog/ramifloxia\""},
        {"/opt/a\"b/ramifloxia", "\"/opt/a\\\\\"b/ramifloxia\""},
        {"/opt/$HOME/`x`/r", "\"/opt/\\\\$HOME/\\\\`x\\\\`/r\""},
        {"/opt/back\\slash/r", "\"/opt/back\\\\\\\\slash/r\""},
        {"/opt/100%/r", "/opt/100%%/r"},
        {"/opt/100% x/r", "\"/opt/100%% x/r\""},
        {"", "\"\""},
        {"/opt/it's;&|<>~*?#()/r", "\"/opt/it's;&|<>~*?#()/r\""},
    };
    for (const Case &c : cases) {
        const QString want = QString::fromUtf8(c.exec);
        EXPECT_EQ(rf::CAssociate::ExecArgument(QString::fromUtf8(c.path)), want) << c.path;
        const QByteArray entry = Filled(QString::fromUtf8(c.path)).DesktopEntry();
        EXPECT_EQ(Line(entry, "Exec"), rf::CAssociate::ExecLauncher(QString::fromUtf8(c.path)) + want +
                                           QStringLiteral(" %f"))
            << c.path;
    }
    // A "%" in the path puts a launcher first, one that cannot mistake the
    // path for something else.
    EXPECT_EQ(rf::CAssociate::ExecLauncher(QStringLiteral("/opt/prog/r")), QString());
    EXPECT_EQ(rf::CAssociate::ExecLauncher(QStringLiteral("/opt/100%/r")), QStringLiteral("env "));
    EXPECT_EQ(rf::CAssociate::ExecLauncher(QStringLiteral("/opt/a=b%/r")), QStringLiteral("nice -n 0 "));
    // A newline cannot stand in a desktop file: it is escaped.
    EXPECT_EQ(rf::CAssociate::ExecArgument(QStringLiteral("/a\nb")), QStringLiteral("\"/a\\nb\""));
}

TEST(FileAssociation, ExecReadsBackAsTheProgramPathWithAnIndependentReader)
{
    // File::DesktopEntry (perl) undoes the desktop file's escapes and the
    // Exec quoting and fills in %f, as a desktop does.
    if (QStandardPaths::findExecutable(QStringLiteral("perl")).isEmpty()
        || QProcess::execute(QStringLiteral("perl"), {QStringLiteral("-MFile::DesktopEntry"), QStringLiteral("-e1")})
               != 0)
        GTEST_SKIP() << "perl File::DesktopEntry not installed";
    QTemporaryDir dir;
    const QString paths[] = {
        QStringLiteral("/opt/my prog/ramifloxia"),
        QStringLiteral("/opt/a\"b 'c'/ramifloxia"),
        QStringLiteral("/opt/$HOME `x` \\y/100%/r"),
    };
    int n = 0;
    for (const QString &path : paths) {
        const QString file = dir.filePath(QStringLiteral("e%1.desktop").arg(n++));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Filled(path).DesktopEntry());
        f.close();
        QProcess p;
        p.start(QStringLiteral("perl"),
                {QStringLiteral("-MFile::DesktopEntry"), QStringLiteral("-e"),
                 QStringLiteral("my $e = File::DesktopEntry->new($ARGV[0]); "
                                "print join(\"\\0\", $e->parse_Exec($ARGV[1]));"),
                 file, QStringLiteral("/docs/a b.qzm")});
        ASSERT_TRUE(p.waitForFinished(60000));
        QList<QByteArray> argv = p.readAllStandardOutput().split('\0');
        // The launcher a "%" in the path brings comes first.
        const QStringList launcher = rf::CAssociate::ExecLauncher(path).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_EQ(argv.size(), launcher.size() + 2) << p.readAllStandardError().constData();
        for (const QString &word : launcher)
            EXPECT_EQ(QString::fromUtf8(argv.takeFirst()), word);
        EXPECT_EQ(QString::fromUtf8(argv[0]), path);
        EXPECT_EQ(QString::fromUtf8(argv[1]), QStringLiteral("/docs/a b.qzm"));
    }
}

// GLib's reader drops an entry whose program it cannot find, and looks for
// it under the first word of the Exec line as written. A program in each of
// these folders is started through its entry with a document, by `gio
// launch`; a "%" in the folder used to make GLib drop the entry.
TEST(FileAssociation, EveryProgramPathLaunchesThroughGlib)
{
    if (QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty())
        GTEST_SKIP() << "gio or desktop-file-validate not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folders[] = {
        QStringLiteral("plain"),      QStringLiteral("100%"),        QStringLiteral("50% off"),
        QStringLiteral("%f %u"),      QStringLiteral("a=b%c"),       QStringLiteral("it's \"q\" $x `y`"),
        QStringLiteral("back\\slash"),
    };
    int n = 0;
    for (const QString &folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        const QString progFolder = dir.filePath(folder);
        ASSERT_TRUE(QDir().mkpath(progFolder));
        const QString out = dir.filePath(QStringLiteral("out%1").arg(n));
        const QString program = progFolder + QStringLiteral("/ramifloxia");
        {
            QFile f(program);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // Writes its arguments, one a line, then renames the file in place
            // so that the test never reads half of it.
            f.write("#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$OUT.tmp\" && mv \"$OUT.tmp\" \"$OUT\"\n");
            f.close();
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        }
        const QString entryFile = dir.filePath(QStringLiteral("e%1.desktop").arg(n++));
        {
            QFile f(entryFile);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(Filled(program).DesktopEntry());
        }
        QProcess validate;
        validate.start(QStringLiteral("desktop-file-validate"), {entryFile});
        ASSERT_TRUE(validate.waitForFinished(30000));
        EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().constData();

        QProcess gio;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("OUT"), out);
        gio.setProcessEnvironment(env);
        gio.setProcessChannelMode(QProcess::MergedChannels);
        gio.start(QStringLiteral("gio"), {QStringLiteral("launch"), entryFile, QStringLiteral("/docs/a b.qzm")});
        ASSERT_TRUE(gio.waitForFinished(30000));
        ASSERT_EQ(gio.exitCode(), 0) << gio.readAll().constData();
        // The program runs on its own after gio returns: wait for its file.
        QFile result(out);
        for (int i = 0; i < 3000 && !result.exists(); ++i)
            QThread::msleep(10);
        ASSERT_TRUE(result.open(QIODevice::ReadOnly)) << "the program did not run";
        const QStringList args = QString::fromUtf8(result.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(args.size(), 2) << args.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(args[0], program);
        EXPECT_EQ(args[1], QStringLiteral("/docs/a b.qzm"));
    }
}

TEST(FileAssociation, TheDesktopEntryIsValid)
{
    if (QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty())
        GTEST_SKIP() << "desktop-file-validate not installed";
    QTemporaryDir dir;
    rf::CAssociate a = Filled(QStringLiteral("/opt/my \"prog\"/ramifloxia"));
    a.DefaultIcon = QStringLiteral("/opt/my prog/ramifloxia.png");
    const QString file = dir.filePath(QStringLiteral("ramifloxia.desktop"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(a.DesktopEntry());
    f.close();
    QProcess p;
    p.start(QStringLiteral("desktop-file-validate"), {file});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAll().constData();
    const QByteArray entry = a.DesktopEntry();
    EXPECT_EQ(Line(entry, "MimeType"), QStringLiteral("application/x-qzm-esquema;"));
    EXPECT_EQ(Line(entry, "Icon"), QStringLiteral("/opt/my prog/ramifloxia.png"));
    EXPECT_EQ(Line(entry, "NoDisplay"), QStringLiteral("true"));
}

TEST(FileAssociation, RegistersTheTypeAndTheDefaultHandler)
{
    if (!HaveAssociationTools())
        GTEST_SKIP() << "shared-mime-info or xdg-utils not installed";
    QTemporaryDir home;
    const QString data = home.filePath(QStringLiteral("my data"));
    const QString config = home.filePath(QStringLiteral("my config"));
    EnvGuard d("XDG_DATA_HOME", data.toLocal8Bit());
    EnvGuard c("XDG_CONFIG_HOME", config.toLocal8Bit());
    EXPECT_EQ(rf::CAssociate::DataHome(), data);

    // `xdg-mime query default` names only an entry whose program exists.
    const rf::CAssociate a = Filled(QCoreApplication::applicationFilePath());
    EXPECT_EQ(a.Associate(), QString());
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("/applications/ramifloxia.desktop")));
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("/mime/packages/ramifloxia.xml")));
    // The compiled database knows the type.
    QFile types(data + QStringLiteral("/mime/types"));
    ASSERT_TRUE(types.open(QIODevice::ReadOnly));
    EXPECT_TRUE(types.readAll().contains("application/x-qzm-esquema"));

    QProcess q;
    q.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), a.MimeType()});
    ASSERT_TRUE(q.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(q.readAllStandardOutput()).trimmed(), QStringLiteral("ramifloxia.desktop"));

    // Registering again replaces, nothing piles up.
    EXPECT_EQ(a.Associate(), QString());
    QFile list(config + QStringLiteral("/mimeapps.list"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_EQ(list.readAll().count("application/x-qzm-esquema=ramifloxia.desktop"), 1);
}

TEST(FileAssociation, FailuresAreToldNotHidden)
{
    QTemporaryDir home;
    {
        // The data folder cannot be made: a file stands in its way.
        QFile blocker(home.filePath(QStringLiteral("file")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        EnvGuard d("XDG_DATA_HOME", (blocker.fileName() + QStringLiteral("/data")).toLocal8Bit());
        const QString failure = Filled().Associate();
        EXPECT_TRUE(failure.contains(QStringLiteral("ramifloxia.xml"))) << failure.toStdString();
        EXPECT_TRUE(failure.contains(QStringLiteral("ramifloxia.desktop"))) << failure.toStdString();
    }
    {
        // The helper programs are not there.
        EnvGuard d("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
        EnvGuard path("PATH", home.filePath(QStringLiteral("nothing")).toLocal8Bit());
        const QString failure = Filled().Associate();
        EXPECT_TRUE(failure.contains(QStringLiteral("update-mime-database: not found"))) << failure.toStdString();
        EXPECT_TRUE(failure.contains(QStringLiteral("xdg-mime: not found"))) << failure.toStdString();
        // The files themselves were written.
        EXPECT_TRUE(QFileInfo::exists(home.filePath(QStringLiteral("data/applications/ramifloxia.desktop"))));
    }
}
