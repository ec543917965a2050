// Handing addresses to the desktop: xdg-open is started with the address as
// its one argument, without waiting, and its failure status comes back as
// "nothing opened it". A file is first shown to xdg-mime, which names the
// program for its type; when it names none, that is the answer, at once.
// Stand-ins for xdg-open and xdg-mime first in the PATH record what they
// were given and answer as the test says.
#include "platform/desktop_open.h"

#include "tests/support/wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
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
        // A desktop that has a program for every type, unless a test says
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
// An address is handed over without a question about its program.
TEST_F(DesktopOpen, FailureStatusMeansNothingOpenedIt)
{
    Launcher(3);
    EXPECT_EQ(rf::Escritorio::Lanzador(), m_dir.filePath(QStringLiteral("xdg-open")));
    EXPECT_EQ(rf::Escritorio::Consultor(), m_dir.filePath(QStringLiteral("xdg-mime")));
    int failed = 0;
    EXPECT_TRUE(rf::Escritorio::Abrir(QUrl(QStringLiteral("https://example.org/a b?x=1&y=2")), [&] { ++failed; }));
    EXPECT_EQ(failed, 0);  // nothing waits for the handler
    ASSERT_TRUE(rf::test::WaitFor([&] { return failed == 1; }));
    EXPECT_EQ(Arguments(), QStringList{QStringLiteral("https://example.org/a%20b?x=1&y=2")});
    EXPECT_TRUE(Arguments(QStringLiteral("xdg-mime")).isEmpty());
}

// A handler that succeeds: no report; a file goes by its path, whole, as
// one argument, once the desktop has named a program for its type.
TEST_F(DesktopOpen, SuccessIsSilentAndAFileGoesByItsPath)
{
    Launcher(0);
    int failed = 0;
    const QString file = m_dir.filePath(QStringLiteral("my page; $(x).html"));
    EXPECT_TRUE(rf::Escritorio::Abrir(QUrl::fromLocalFile(file), [&] { ++failed; }));
    ASSERT_TRUE(rf::test::WaitFor([&] { return Running() == 0; }));
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(Arguments(QStringLiteral("xdg-mime")),
              (QStringList{QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/html")}));
    EXPECT_EQ(Arguments(), QStringList{file});
}

// A file of a type the desktop has no program for is not handed over: the
// caller hears at once (as soon as the desktop has answered), not when a
// slow handler gives up; the handler is never started.
TEST_F(DesktopOpen, AFileOfATypeWithoutAProgramIsToldWithoutHandingItOver)
{
    Launcher(3, true);
    Asker({}, 0);
    QTemporaryDir docs;
    const QString file = docs.filePath(QStringLiteral("diagram.odt"));
    int failed = 0;
    EXPECT_TRUE(rf::Escritorio::Abrir(QUrl::fromLocalFile(file), [&] { ++failed; }));
    EXPECT_EQ(failed, 0);
    ASSERT_TRUE(rf::test::WaitFor([&] { return failed == 1; }));
    EXPECT_EQ(Arguments(QStringLiteral("xdg-mime")).value(2), QMimeDatabase().mimeTypeForFile(file).name());
    ASSERT_TRUE(rf::test::WaitFor([] { return Running() == 0; }));
    EXPECT_TRUE(Arguments().isEmpty());
    EXPECT_EQ(failed, 1);
}

// A question that fails (no answer to it) or no xdg-mime at all: the file
// is handed over all the same, and the handler's status decides.
TEST_F(DesktopOpen, WithoutAnAnswerAboutItsProgramTheFileIsHandedOver)
{
    for (bool withAsker : {true, false}) {
        SCOPED_TRACE(withAsker ? "xdg-mime fails" : "no xdg-mime");
        Launcher(3);
        if (withAsker) {
            Asker({}, 5);
        } else {
            // A PATH of the stand-in launcher alone: a system without xdg-mime.
            ASSERT_TRUE(QFile::remove(m_dir.filePath(QStringLiteral("xdg-mime"))));
            qputenv("PATH", m_dir.path().toLocal8Bit());
            ASSERT_TRUE(rf::Escritorio::Consultor().isEmpty());
        }
        const QString file = m_dir.filePath(QStringLiteral("page.html"));
        int failed = 0;
        EXPECT_TRUE(rf::Escritorio::Abrir(QUrl::fromLocalFile(file), [&] { ++failed; }));
        ASSERT_TRUE(rf::test::WaitFor([&] { return failed == 1; }));
        EXPECT_EQ(Arguments(), QStringList{file});
    }
}

// The report goes only to a caller that is still there.
TEST_F(DesktopOpen, NoReportToAContextThatIsGone)
{
    for (bool file : {false, true}) {
        Launcher(4);
        Asker(file ? QByteArray() : QByteArray("stand-in.desktop"), 0);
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
