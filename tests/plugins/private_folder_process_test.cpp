// The program itself, as main() builds it, started as a process of its own
// with a temporary folder and a home below the test's: its private folder
// ("ramifloxia-XXXXXX") swapped for a link to a folder of the user's own
// before a held key, in the middle of one and until the program has quit.
// The steps plug-in (tests/plugins/steps) takes the program through the
// keys from inside it. Nothing in the user's folder is written, changed or
// removed, not even at the exit; the failed writes are told once; Ctrl+Z
// undoes every level from memory; the program ends normally and leaves its
// own folder empty.
#include "docfile/document_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/support/own_folder.h"
#include "tests/support/wait.h"

namespace {

void WriteFile(const QString &path, const QByteArray &bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void CopyFolder(const QString &from, const QString &to)
{
    ASSERT_TRUE(QDir().mkpath(to));
    for (const QString &f : QDir(from).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(from + QLatin1Char('/') + f, to + QLatin1Char('/') + f));
}

} // namespace

TEST(PrivateFolderProcess, ALinkInPlaceOfTheProgramsFolderIsNeverWrittenThroughNorEmptiedAtTheExit)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString home = root.filePath(QStringLiteral("casa"));
    const QString tmp = root.filePath(QStringLiteral("tmp"));
    const QString program = root.filePath(QStringLiteral("programa"));
    const QString steps = root.filePath(QStringLiteral("pasos"));
    const QString own = root.filePath(QStringLiteral("mia"));
    for (const QString &f : {home, tmp, steps})
        ASSERT_TRUE(QDir().mkpath(f));
    // The program folder: the language files, and the steps plug-in as its
    // only plug-in.
    CopyFolder(QStringLiteral(RAMIFLOXIA_SOURCE_DIR "/resources/Idiomas"), program + QStringLiteral("/Idiomas"));
    ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("/Plugins")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(RAMIFLOXIA_BUILD_DIR "/TestPlugins/libqzmpasos.so"),
                            program + QStringLiteral("/Plugins/libqzmpasos.so")));
    // Not a first start: no questions of one.
    WriteFile(home + QStringLiteral("/.config/Ramifloxia/Ramifloxia3.ini"), "[Main]\nFirstTime=0\n");
    // A diagram of two boxes.
    const QString diagram = root.filePath(QStringLiteral("dos.qzm"));
    {
        rf::Document d;
        d.ResetDefault();
        d.AddBoxFromBox0();
        d.MutableBox(0).Caption = QStringLiteral("caja");
        d.MutableBox(0).Left = 600;
        d.MutableBox(1).Left = 4000;
        ASSERT_TRUE(rf::GuardarEsquema(d, diagram, false, {}));
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("TMPDIR"), tmp);
    for (const char *v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        env.remove(QString::fromLatin1(v));
    env.insert(QStringLiteral("RAMIFLOXIA_PROGRAM_DIR"), program);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QZMPASOS"), steps);
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral(RAMIFLOXIA_BUILD_DIR "/ramifloxia"), {diagram});
    ASSERT_TRUE(p.waitForStarted());
    struct Ender
    {
        QProcess &p;
        ~Ender()
        {
            if (p.state() != QProcess::NotRunning) {
                p.kill();
                p.waitForFinished();
            }
        }
    } ender{p};
    const auto running = [&] { return p.state() == QProcess::Running; };
    ASSERT_TRUE(rf::test::WaitFor([&] { return QFileInfo::exists(steps + QStringLiteral("/started")) || !running(); },
                                  5 * rf::test::kHungTestMs))
        << "the program did not start";
    ASSERT_TRUE(running());
    int next = 1;
    const auto step = [&](const QByteArray &what) {
        const int k = next++;
        WriteFile(steps + QStringLiteral("/step-") + QString::number(k), what);
        ASSERT_TRUE(rf::test::WaitFor(
            [&] { return QFileInfo::exists(steps + QStringLiteral("/done-") + QString::number(k)) || !running(); },
            5 * rf::test::kHungTestMs))
            << "step " << k;
        ASSERT_TRUE(running()) << "step " << k;
    };

    const QStringList made = QDir(tmp).entryList({QStringLiteral("ramifloxia-*")}, QDir::Dirs | QDir::Hidden);
    ASSERT_EQ(made.size(), 1) << made.join(QLatin1Char(' ')).toStdString();
    const QString folder = tmp + QLatin1Char('/') + made.first();
    const QString aside = folder + QStringLiteral("-aparte");
    // Two levels kept in the folder before anything happens to it.
    step("press 1\nrelease\npress 1\nrelease\n");
    const QStringList undo = QDir(folder).entryList({QStringLiteral("undo-*")}, QDir::Dirs);
    ASSERT_EQ(undo.size(), 1);
    ASSERT_FALSE(QDir(folder + QLatin1Char('/') + undo.first())
                     .entryList({QStringLiteral("qzm_undo_*.qzm")}, QDir::Files)
                     .isEmpty());
    // The user's folder, with names the program keeps in its own.
    rf::test::FillOwnFolder(own, undo.first());
    const auto before = rf::test::FolderContents(own);
    const auto swap = [&] {
        ASSERT_TRUE(QDir().rename(folder, aside));
        ASSERT_TRUE(QFile::link(own, folder));
    };
    const auto restore = [&] {
        ASSERT_TRUE(QFile::remove(folder));
        ASSERT_TRUE(QDir().rename(aside, folder));
    };

    // Before a held key.
    swap();
    step("press 5\nrelease\n");
    EXPECT_EQ(rf::test::FolderContents(own), before);
    restore();
    // In the middle of one, and until the program has quit.
    step("press 3\n");
    swap();
    step("press 4\nrelease\n");
    EXPECT_EQ(rf::test::FolderContents(own), before);
    // The levels kept in memory (the newest twelve) undo: each Ctrl+Z gives
    // back the place of box 0 before the press it undoes.
    step("undo 11\n");
    QList<QByteArray> pressed, undone;
    for (const QByteArray &line : ReadFile(steps + QStringLiteral("/lefts")).split('\n')) {
        if (line.startsWith("L "))
            pressed << line.mid(2);
        else if (line.startsWith("U "))
            undone << line.mid(2);
    }
    ASSERT_EQ(pressed.size(), 14);
    ASSERT_EQ(undone.size(), 11);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(undone[i], pressed[12 - i]) << "Ctrl+Z " << i + 1;
    EXPECT_EQ(rf::test::FolderContents(own), before);

    step("quit\n");
    ASSERT_TRUE(p.waitForFinished(5 * rf::test::kHungTestMs));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(rf::test::FolderContents(own), before);
    EXPECT_TRUE(QFileInfo(folder).isSymLink());
    // What the program made it removed through its folder as it had opened
    // it, wherever that folder was moved to.
    EXPECT_TRUE(QDir(aside).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                    .isEmpty());
    // The levels not written were told once (the message names the undo
    // folder), whatever else was asked (the exit question).
    int failures = 0;
    for (const QByteArray &line : ReadFile(steps + QStringLiteral("/told")).split('\n'))
        if (line.contains(QFile::encodeName(folder + QLatin1Char('/') + undo.first())))
            ++failures;
    EXPECT_EQ(failures, 1) << ReadFile(steps + QStringLiteral("/told")).constData();
}
