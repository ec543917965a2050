// Handing addresses to the desktop: xdg-open is started with the address as
// its one argument, without waiting, and its failure status comes back as
// "nothing opened it". A stand-in xdg-open first in the PATH records what it
// was given and answers as the test says.
#include "platform/desktop_open.h"

#include "tests/support/wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class DesktopOpen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_oldPath = qgetenv("PATH");
        qputenv("PATH", m_dir.path().toLocal8Bit() + ':' + m_oldPath);
    }
    void TearDown() override
    {
        // Every started process has ended before the PATH goes back.
        EXPECT_TRUE(rf::test::WaitFor([] { return Running() == 0; }));
        qputenv("PATH", m_oldPath);
    }

    // The stand-in: writes its arguments, one a line, and exits with `code`.
    void Launcher(int code)
    {
        const QString path = m_dir.filePath(QStringLiteral("xdg-open"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\nexit %2\n")
                    .arg(Log())
                    .arg(code)
                    .toLocal8Bit());
        f.close();
        ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QFile::remove(Log());
    }
    QString Log() const { return m_dir.filePath(QStringLiteral("args.txt")); }
    QStringList Arguments() const
    {
        QFile f(Log());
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
}

// A handler that succeeds: no report; a file goes by its path, whole, as
// one argument.
TEST_F(DesktopOpen, SuccessIsSilentAndAFileGoesByItsPath)
{
    Launcher(0);
    int failed = 0;
    const QString file = m_dir.filePath(QStringLiteral("my page; $(x).html"));
    EXPECT_TRUE(rf::Escritorio::Abrir(QUrl::fromLocalFile(file), [&] { ++failed; }));
    ASSERT_TRUE(rf::test::WaitFor([&] { return Running() == 0; }));
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(Arguments(), QStringList{file});
}

// The report goes only to a caller that is still there.
TEST_F(DesktopOpen, NoReportToAContextThatIsGone)
{
    Launcher(4);
    int failed = 0;
    auto *context = new QObject;
    EXPECT_TRUE(rf::Escritorio::Abrir(QUrl(QStringLiteral("https://example.org")), [&] { ++failed; }, context));
    delete context;
    ASSERT_TRUE(rf::test::WaitFor([&] { return Running() == 0; }));
    EXPECT_EQ(failed, 0);
}

} // namespace
