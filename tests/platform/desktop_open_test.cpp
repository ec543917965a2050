// Handing addresses to the desktop: xdg-open is started with the address as
// its one argument, without waiting, whatever xdg-mime names as the default
// program, and its failure status within the watch comes back as "nothing
// opened it". Stand-ins for xdg-open and xdg-mime first in the PATH record
// what they were given and answer as the test says.
#include "platform/desktop_open.h"

#include "tests/support/wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class DesktopOpen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_oldPath = qgetenv("PATH");
        qputenv("PATH", m_dir.path().toLocal8Bit() + ':' + m_oldPath);
        // A desktop that names a program for every type, unless a test says
        // otherwise.
        Asker("stand-in.desktop", 0);
    }
    void TearDown() override
    {
        // Every started process has ended before the PATH goes back.
        Release();
        EXPECT_TRUE(rf::test::WaitFor([] { return Running() == 0; }));
        qputenv("PATH", m_oldPath);
    }

    // A stand-in program `name` that writes its arguments, one a line, to
    // its log, prints `output` and exits with `code`; with `slow` it first
    // waits until the test releases it.
    void StandIn(const QString &name, const QByteArray &output, int code, bool slow = false)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QByteArray text = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + Log(name).toLocal8Bit() + "'; done\n";
        if (slow)
            text += "while [ ! -e '" + m_dir.filePath(QStringLiteral("release")).toLocal8Bit() + "' ]; do sleep 0.05; done\n";
        if (!output.isEmpty())
            text += "printf '%s\\n' '" + output + "'\n";
        text += "exit " + QByteArray::number(code) + "\n";
        f.write(text);
        f.close();
        ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QFile::remove(Log(name));
    }
    void Launcher(int code, bool slow = false) { StandIn(QStringLiteral("xdg-open"), {}, code, slow); }
    void Asker(const QByteArray &program, int code) { StandIn(QStringLiteral("xdg-mime"), program, code); }
    // Lets a slow stand-in end.
    void Release()
    {
        QFile f(m_dir.filePath(QStringLiteral("release")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    }

    QString Log(const QString &name) const { return m_dir.filePath(name + QStringLiteral(".args")); }
    QStringList Arguments(const QString &name = QStringLiteral("xdg-open")) const
    {
        QFile f(Log(name));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    static int Running() { return int(QCoreApplication::instance()->findChildren<QProcess *>().size()); }

    QTemporaryDir m_dir;
    QByteArray m_oldPath;
};

// A handler that ends with a failure status (nothing could open the
// address, or the browser refused to run): the caller hears of it later.
TEST_F(DesktopOpen, FailureStatusMeansNothingOpenedIt)
{
    Launcher(3);
    EXPECT_EQ(rf::Escritorio::Lanzador(), m_dir.filePath(QStringLiteral("xdg-open")));
    int failed = 0;
    EXPECT_TRUE(rf::Escritorio::Abrir(QUrl(QStringLiteral("https://example.org/a b?x=1&y=2")), [&] { ++failed; }));
    EXPECT_EQ(failed, 0);  // nothing waits for the handler
    ASSERT_TRUE(rf::test::WaitFor([&] { return failed == 1; }));
    EXPECT_EQ(Arguments(), QStringList{QStringLiteral("https://example.org/a%20b?x=1&y=2")});
    ASSERT_TRUE(rf::test::WaitFor([] { return Running() == 0; }));
    EXPECT_EQ(failed, 1);
}

// A file goes to xdg-open by its path, whole, as one argument, whatever the
// desktop names as its default program (none, one, or no answer, or no
// xdg-mime at all): xdg-open's own fallbacks may open what no default
// names. Only the opener's status decides; xdg-mime is never asked.
TEST_F(DesktopOpen, AFileGoesToTheOpenerWhateverTheDesktopNamesAsItsDefault)
{
    const struct
    {
        const char *desktop;
        QByteArray program;  // what xdg-mime prints
        int askerCode;       // -1: no xdg-mime
    } desktops[] = {
        {"no default", {}, 0}, {"a default", "stand-in.desktop", 0}, {"a failing xdg-mime", {}, 5},
        {"no xdg-mime", {}, -1}};
    for (const auto &d : desktops) {
        for (int code : {0, 4}) {
            SCOPED_TRACE(std::string(d.desktop) + ", opener " + std::to_string(code));
            Launcher(code);
            if (d.askerCode >= 0) {
                Asker(d.program, d.askerCode);
            } else {
                QFile::remove(m_dir.filePath(QStringLiteral("xdg-mime")));
                ASSERT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("xdg-mime"))));
            }
            const QString file = m_dir.filePath(QStringLiteral("my page; $(x).odt"));
            int failed = 0;
            EXPECT_TRUE(rf::Escritorio::Abrir(QUrl::fromLocalFile(file), [&] { ++failed; }));
            EXPECT_EQ(failed, 0);
            ASSERT_TRUE(rf::test::WaitFor([] { return Running() == 0; }));
            EXPECT_EQ(failed, code == 0 ? 0 : 1);
            EXPECT_EQ(Arguments(), QStringList{file});
            EXPECT_TRUE(Arguments(QStringLiteral("xdg-mime")).isEmpty());
        }
    }
}

// A failure status that comes after the watch is that of a program the
// opener started and the user worked with: no answer about the opening.
// Here the watch is as short as can be, and the opener ends only once the
// test has seen it start.
TEST_F(DesktopOpen, AFailureAfterTheWatchIsNotTold)
{
    Launcher(3, true);
    int failed = 0;
    EXPECT_TRUE(rf::Escritorio::Abrir(QUrl(QStringLiteral("https://example.org")), [&] { ++failed; }, nullptr, 0));
    ASSERT_TRUE(rf::test::WaitFor([&] { return !Arguments().isEmpty(); }));
    Release();
    ASSERT_TRUE(rf::test::WaitFor([] { return Running() == 0; }));
    EXPECT_EQ(failed, 0);
}

// The report goes only to a caller that is still there.
TEST_F(DesktopOpen, NoReportToAContextThatIsGone)
{
    for (bool file : {false, true}) {
        Launcher(4);
        int failed = 0;
        auto *context = new QObject;
        const QUrl url = file ? QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("a.odt")))
                              : QUrl(QStringLiteral("https://example.org"));
        EXPECT_TRUE(rf::Escritorio::Abrir(url, [&] { ++failed; }, context));
        delete context;
        ASSERT_TRUE(rf::test::WaitFor([] { return Running() == 0; }));
        EXPECT_EQ(failed, 0);
    }
}

} // namespace
