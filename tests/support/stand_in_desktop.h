#pragma once
// The desktop's opener and its question about a file's program, played by
// scripts of the test's own.
#include "tests/support/scoped_global.h"
#include "tests/support/wait.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace rf::test {

// Stand-ins for the desktop's programs, first in the PATH for their scope:
// xdg-mime names `program` for every type (none when empty, as on a machine
// where no default application was ever set); xdg-open writes its
// arguments, one a line, then waits until released when `slow`, and exits
// with `code`.
class StandInDesktop
{
public:
    StandInDesktop(int code, bool slow, const QByteArray &program = {})
    {
        Write(QStringLiteral("xdg-mime"), program.isEmpty() ? "exit 0\n" : "printf '%s\\n' '" + program + "'\n");
        QByteArray open = "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + Path("args") + "'; done\n";
        if (slow)
            open += "while [ ! -e '" + Path("release") + "' ]; do sleep 0.05; done\n";
        open += "exit " + QByteArray::number(code) + "\n";
        Write(QStringLiteral("xdg-open"), open);
    }
    ~StandInDesktop()
    {
        // Every program started has ended before the PATH goes back.
        Release();
        EXPECT_TRUE(rf::test::WaitFor([] { return QCoreApplication::instance()->findChildren<QProcess *>().isEmpty(); }));
    }
    // What xdg-open was given, once it has started.
    QStringList Arguments() const
    {
        QFile f(QString::fromLocal8Bit(Path("args")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    bool OpenerStarted() const { return QFile::exists(QString::fromLocal8Bit(Path("args"))); }
    void Release()
    {
        QFile f(QString::fromLocal8Bit(Path("release")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    }

private:
    QByteArray Path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)).toLocal8Bit(); }
    void Write(const QString &name, const QByteArray &body)
    {
        QFile f(m_dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body);
        f.close();
        ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    QTemporaryDir m_dir;
    rf::test::ScopedRestore m_path = rf::test::ScopedEnv("PATH", m_dir.path().toLocal8Bit() + ':' + qgetenv("PATH"));
};

} // namespace rf::test
