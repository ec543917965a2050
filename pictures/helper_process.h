#pragma once
// The picture helper process, started with posix_spawn: the program runs
// threads (the picture pool among them), and a fork of a threaded process
// copies locks other threads may hold; spawning execs at once and is what a
// race detector's runtime follows. Its input is a socket (a write to a
// helper that has gone fails instead of raising SIGPIPE), its output a
// pipe, its errors go nowhere. Argument list, no shell: nothing in the
// picture or its name reaches a command line. Going, it kills a helper
// still running and reaps it.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace rf::pictures {

class HelperProcess
{
public:
    HelperProcess() = default;
    HelperProcess(const HelperProcess &) = delete;
    HelperProcess &operator=(const HelperProcess &) = delete;
    ~HelperProcess();

    // "" when the helper runs; else why it could not start.
    QString Start(const QString &program, const QStringList &args);
    // Waits up to `ms` for the helper to take input or give output, hands
    // it what is left of `input` from `written` on and appends what it
    // answered to `answer`.
    void Step(const QByteArray &input, qint64 &written, QByteArray &answer, int ms);
    // The helper's answer is read to its end and the helper has ended.
    bool Ended() const { return m_out < 0 && m_exited; }
    bool NormalExit() const;
    int ExitCode() const;
    // Kills the helper and reaps it.
    void Kill();

private:
    void CloseInput();
    void WriteInput(const QByteArray &input, qint64 &written);
    void ReadAnswer(QByteArray &answer);
    // Reaps the helper once it has ended, waiting up to `ms` for it.
    void Reap(int ms);

    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    int m_status = 0;
    bool m_exited = false;
};

} // namespace rf::pictures
