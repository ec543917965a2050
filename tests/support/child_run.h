#pragma once
// A test whose subject could hang (a hostile document, a FIFO where a file
// belongs) runs in a child process of the same test program, which the
// parent waits for with a bound: a hang fails the parent's test instead of
// holding the suite. The child test runs only in the child; in an ordinary
// run of the program it is skipped.
#include "tests/support/wait.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

namespace rf::test {

inline constexpr char kChildRunVariable[] = "RAMIFLOXIA_CHILD_RUN";

// The full name ("Suite.Name") of the running test.
inline QString CurrentTestName()
{
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? QString::fromLatin1(info->test_suite_name()) + QLatin1Char('.') + QString::fromLatin1(info->name())
                : QString();
}

// True in the child process started for the running test.
inline bool InChildRun()
{
    return qEnvironmentVariable(kChildRunVariable) == CurrentTestName();
}

struct ChildRun
{
    bool finished = false;  // ended before the ceiling
    bool passed = false;    // ended normally with the child test passed
    QByteArray output;      // what the child wrote (both channels)
};

// Runs the test `test` ("Suite.Name") of this program in a child process and
// waits until it ends, at most `ceilingMs`; a child still running then is
// killed.
inline ChildRun RunTestInChild(const QString &test, int ceilingMs = kHungTestMs)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildRunVariable), test);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    ChildRun r;
    QObject::connect(&p, &QProcess::readyRead, [&] { r.output += p.readAll(); });
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
    if (!p.waitForStarted(ceilingMs))
        return r;
    r.finished = WaitFor([&] { return p.state() == QProcess::NotRunning; }, ceilingMs);
    if (!r.finished) {
        p.kill();
        p.waitForFinished(ceilingMs);
    }
    r.output += p.readAll();
    // The child ran its one test (not skipped: it knew it was the child)
    // and it passed.
    r.passed = r.finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0
               && r.output.contains("[       OK ] " + test.toLatin1())
               && !r.output.contains("[  SKIPPED ]");
    return r;
}

}  // namespace rf::test

// The body of a test that runs only in its child process.
#define RF_CHILD_ONLY()                                                                                    \
    do {                                                                                                   \
        if (!rf::test::InChildRun())                                                                       \
            GTEST_SKIP() << "runs in a child process of its parent test";                                 \
    } while (0)
