/*
 * Runs one child process and exchanges bytes with it in short timed steps. After Start, a caller
 * repeats Step with the same input, offset and answer; Step polls the open descriptors and hands
 * the ready ones to WriteInput and ReadAnswer. A descriptor of -1 marks that direction as
 * finished, and m_exited marks the child as reaped. Once the answer is closed, Step turns to
 * reaping, and the exit status has a meaning from then on.
 */
#include "pictures/helper_process.h"

#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace rf::pictures {

HelperProcess::~HelperProcess()
{
    if (m_pid > 0 && !m_exited)
        Kill();
    CloseInput();
    if (m_out >= 0)
        ::close(m_out);
}

QString HelperProcess::Start(const QString &program, const QStringList &args)
{
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    // Close-on-exec keeps the parent's ends out of the helper, which could otherwise hold its own
    // input open and never see its end. The dup2 copies made for it do not carry the flag.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (::pipe2(out, O_CLOEXEC) != 0) {
        // Saved first, because close may overwrite errno.
        const int e = errno;
        ::close(in[0]);
        ::close(in[1]);
        return QString::fromLocal8Bit(std::strerror(e));
    }
    std::vector<QByteArray> argBytes{QFile::encodeName(program)};
    for (const QString &a : args)
        argBytes.push_back(a.toLocal8Bit());
    // These pointers lead into argBytes, which must stay unchanged until the spawn returns.
    std::vector<char *> argv;
    for (QByteArray &a : argBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The helper starts with no signal blocked and SIGPIPE as it comes by
    // default, whatever this thread has.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // The error comes back as the return value, not through errno.
    const int error = ::posix_spawn(&m_pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[1]);
    ::close(out[1]);
    // Stored before the error check, so that the destructor closes both ends after a failed spawn
    // too.
    m_in = in[0];
    m_out = out[0];
    if (error != 0) {
        m_pid = -1;
        return QString::fromLocal8Bit(std::strerror(error));
    }
    ::fcntl(m_in, F_SETFL, ::fcntl(m_in, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_out, F_SETFL, ::fcntl(m_out, F_GETFL) | O_NONBLOCK);
    return QString();
}

void HelperProcess::Step(const QByteArray &input, qint64 &written, QByteArray &answer, int ms)
{
    pollfd fds[2];
    nfds_t n = 0;
    if (m_out >= 0)
        fds[n++] = pollfd{m_out, POLLIN, 0};
    const bool writing = m_in >= 0 && written < input.size();
    // Closing the socket is how the helper learns that its input is complete; empty input gets
    // here on the first Step.
    if (m_in >= 0 && !writing)
        CloseInput();
    if (writing)
        fds[n++] = pollfd{m_in, POLLOUT, 0};
    if (n == 0) {
        // The answer is complete: the helper's end is awaited.
        Reap(ms);
        return;
    }
    // An interrupted poll falls through harmlessly: every revents is still 0, so the loop below
    // does nothing.
    if (::poll(fds, n, ms) < 0 && errno != EINTR)
        return;
    for (nfds_t i = 0; i < n; ++i) {
        if (fds[i].fd == m_out && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
            ReadAnswer(answer);
        else if (fds[i].fd == m_in && (fds[i].revents & (POLLOUT | POLLHUP | POLLERR)))
            WriteInput(input, written);
    }
    if (m_out < 0)
        Reap(0);
}

bool HelperProcess::NormalExit() const
{
    return WIFEXITED(m_status);
}

int HelperProcess::ExitCode() const
{
    // m_status starts at 0, which reads as a normal exit with code 0, so ask only after Ended(). A
    // helper ended by a signal gives -1.
    return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
}

void HelperProcess::Kill()
{
    // A reaped pid may belong to another process by now, so it must not be signalled again.
    if (m_pid <= 0 || m_exited)
        return;
    ::kill(m_pid, SIGKILL);
    while (::waitpid(m_pid, &m_status, 0) < 0 && errno == EINTR) {
    }
    m_exited = true;
}

void HelperProcess::CloseInput()
{
    if (m_in >= 0)
        ::close(m_in);
    m_in = -1;
}

void HelperProcess::WriteInput(const QByteArray &input, qint64 &written)
{
    // A send may take only part of the bytes; `written` moves on by that part and the next Step
    // continues there.
    const ssize_t w =
        ::send(m_in, input.constData() + written, size_t(input.size() - written), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (w > 0)
        written += w;
    else if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        CloseInput(); // the helper stopped reading
    if (m_in >= 0 && written >= input.size())
        CloseInput();
}

void HelperProcess::ReadAnswer(QByteArray &answer)
{
    char buffer[65536];
    // Reads until the pipe is empty, which relies on the O_NONBLOCK set in Start: a blocking read
    // would hold the caller past its time limit.
    for (;;) {
        const ssize_t r = ::read(m_out, buffer, sizeof buffer);
        if (r > 0) {
            answer.append(buffer, qsizetype(r));
            continue;
        }
        if (r == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            ::close(m_out);
            m_out = -1;
        }
        return;
    }
}

void HelperProcess::Reap(int ms)
{
    if (m_exited || m_pid <= 0)
        return;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // 0 means still running. The check comes before the clock, so that Reap(0) looks exactly
        // once without sleeping.
        const pid_t r = ::waitpid(m_pid, &m_status, WNOHANG);
        if (r == m_pid || (r < 0 && errno != EINTR)) {
            m_exited = true;
            return;
        }
        if (clock.elapsed() >= ms)
            return;
        ::usleep(2000);
    }
}

} // namespace rf::pictures
