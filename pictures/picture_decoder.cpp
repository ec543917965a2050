#include "pictures/picture_decoder.h"

#include "pictures/freeimage_runtime.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <QFile>

#include <algorithm>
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

namespace {

// The helper process, started with posix_spawn: the program runs threads
// (the picture pool among them), and a fork of a threaded process copies
// locks other threads may hold; spawning execs at once and is what a race
// detector's runtime follows. Its input is a socket (a write to a helper
// that has gone fails instead of raising SIGPIPE), its output a pipe, its
// errors go nowhere. Argument list, no shell: nothing in the picture or its
// name reaches a command line. Going, it kills a helper still running and
// reaps it.
class HelperProcess
{
public:
    HelperProcess() = default;
    HelperProcess(const HelperProcess &) = delete;
    HelperProcess &operator=(const HelperProcess &) = delete;
    ~HelperProcess()
    {
        if (m_pid > 0 && !m_exited)
            Kill();
        CloseInput();
        if (m_out >= 0)
            ::close(m_out);
    }

    // "" when the helper runs; else why it could not start.
    QString Start(const QString &program, const QStringList &args)
    {
        int in[2] = {-1, -1};
        int out[2] = {-1, -1};
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0)
            return QString::fromLocal8Bit(std::strerror(errno));
        if (::pipe2(out, O_CLOEXEC) != 0) {
            const int e = errno;
            ::close(in[0]);
            ::close(in[1]);
            return QString::fromLocal8Bit(std::strerror(e));
        }
        std::vector<QByteArray> argBytes{QFile::encodeName(program)};
        for (const QString &a : args)
            argBytes.push_back(a.toLocal8Bit());
        std::vector<char *> argv;
        for (QByteArray &a : argBytes)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[1], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // The helper starts with no signal blocked and SIGPIPE as it comes
        // by default, whatever this thread has.
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        const int error = ::posix_spawn(&m_pid, argv[0], &actions, &attr, argv.data(), environ);
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[1]);
        ::close(out[1]);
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

    // Waits up to `ms` for the helper to take input or give output, hands
    // it what is left of `input` from `written` on and appends what it
    // answered to `answer`.
    void Step(const QByteArray &input, qint64 &written, QByteArray &answer, int ms)
    {
        pollfd fds[2];
        nfds_t n = 0;
        if (m_out >= 0)
            fds[n++] = pollfd{m_out, POLLIN, 0};
        const bool writing = m_in >= 0 && written < input.size();
        if (m_in >= 0 && !writing)
            CloseInput();
        if (writing)
            fds[n++] = pollfd{m_in, POLLOUT, 0};
        if (n == 0) {
            // The answer is complete: the helper's end is awaited.
            Reap(ms);
            return;
        }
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

    // The helper's answer is read to its end and the helper has ended.
    bool Ended() const { return m_out < 0 && m_exited; }
    bool NormalExit() const { return WIFEXITED(m_status); }
    int ExitCode() const { return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1; }

    void Kill()
    {
        if (m_pid <= 0 || m_exited)
            return;
        ::kill(m_pid, SIGKILL);
        while (::waitpid(m_pid, &m_status, 0) < 0 && errno == EINTR) {
        }
        m_exited = true;
    }

private:
    void CloseInput()
    {
        if (m_in >= 0)
            ::close(m_in);
        m_in = -1;
    }

    void WriteInput(const QByteArray &input, qint64 &written)
    {
        const ssize_t w = ::send(m_in, input.constData() + written, size_t(input.size() - written),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (w > 0)
            written += w;
        else if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            CloseInput(); // the helper stopped reading
        if (m_in >= 0 && written >= input.size())
            CloseInput();
    }

    void ReadAnswer(QByteArray &answer)
    {
        char buffer[65536];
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

    // Reaps the helper once it has ended, waiting up to `ms` for it.
    void Reap(int ms)
    {
        if (m_exited || m_pid <= 0)
            return;
        QElapsedTimer clock;
        clock.start();
        for (;;) {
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

    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    int m_status = 0;
    bool m_exited = false;
};

const char *const kHelperName = "ramifloxia-picdecode";

QString &ProgramOverride()
{
    static QString path;
    return path;
}

bool IsProgram(const QString &path)
{
    const QFileInfo fi(path);
    return fi.isFile() && fi.isExecutable();
}

uint32_t U32(const QByteArray &b, int at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(b[at + i]);
    return v;
}

// The first bytes of an answer name a picture within the limits (the rest
// is checked when the answer is complete).
bool AnswerHeaderFits(const QByteArray &b)
{
    using namespace decoder;
    if (std::memcmp(b.constData(), kMagic, 4) != 0)
        return false;
    const uint64_t w = U32(b, 4);
    const uint64_t h = U32(b, 8);
    // Both below 2^32: the product fits in 64 unsigned bits.
    return w >= 1 && h >= 1 && w * h <= uint64_t(kMaxPixels);
}

DecodeResult Failure(DecodeStatus status, const QString &detail)
{
    DecodeResult r;
    r.status = status;
    r.detail = detail;
    return r;
}

} // namespace

QString PictureDecoderProgram()
{
    if (!ProgramOverride().isEmpty())
        return ProgramOverride();
    const QString name = QString::fromLatin1(kHelperName);
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
        if (IsProgram(beside))
            return beside;
    }
    const QString inProgramFolder = Paths::programFolder() + QLatin1Char('/') + name;
    if (IsProgram(inProgramFolder))
        return inProgramFolder;
    return QString();
}

void SetPictureDecoderProgram(const QString &path)
{
    ProgramOverride() = path;
}

DecodeControl DecodeControl::Current()
{
    DecodeControl c;
    c.program = PictureDecoderProgram();
    c.library = FreeImageRuntime::instance().libraryName();
    return c;
}

DecodeResult DecodeOutside(const QByteArray &bytes, const QString &nameHint)
{
    return DecodeOutside(bytes, nameHint, DecodeControl::Current());
}

DecodeResult DecodeOutside(const QByteArray &bytes, const QString &nameHint, const DecodeControl &control)
{
    using namespace decoder;
    if (bytes.isEmpty() || bytes.size() > kMaxInputBytes)
        return Failure(DecodeStatus::Unreadable, QStringLiteral("Invalid picture"));
    const QString &program = control.program;
    if (program.isEmpty())
        return Failure(DecodeStatus::NoHelper,
                       QStringLiteral("The picture decoder %1 was not found.").arg(QLatin1String(kHelperName)));
    const auto stopped = [&control] { return control.stop && control.stop->load(); };

    QStringList args;
    const QString &library = control.library;
    if (!library.isEmpty())
        args << QStringLiteral("--library") << library;
    if (!nameHint.isEmpty())
        args << QStringLiteral("--name") << QFileInfo(nameHint).fileName();

    HelperProcess proc;
    if (const QString error = proc.Start(program, args); !error.isEmpty())
        return Failure(DecodeStatus::NoHelper, QStringLiteral("The picture decoder could not be started: %1").arg(error));

    const qint64 maxAnswer = kHeaderBytes + kMaxPixels * 4;
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    bool tooLong = false;
    bool badHeader = false;
    bool headerChecked = false;
    qint64 written = 0;
    while (!proc.Ended()) {
        const qint64 left = kTimeoutMs - clock.elapsed();
        if (left <= 0 || stopped())
            break;
        proc.Step(bytes, written, out, int(std::min<qint64>(left, 100)));
        // The answer's size is judged from its header as soon as that has
        // come: a picture beyond the limit is not read to its end.
        if (!headerChecked && out.size() >= kHeaderBytes) {
            headerChecked = true;
            if (!AnswerHeaderFits(out)) {
                badHeader = true;
                break;
            }
        }
        if (out.size() > maxAnswer) {
            tooLong = true;
            break;
        }
    }
    if (!proc.Ended()) {
        proc.Kill();
        if (tooLong)
            return Failure(DecodeStatus::Nonsense, QStringLiteral("The picture decoder gave too much data."));
        if (badHeader)
            return Failure(DecodeStatus::Nonsense, QStringLiteral("The picture decoder gave a damaged picture."));
        if (stopped())
            return Failure(DecodeStatus::TimedOut, QString());
        return Failure(DecodeStatus::TimedOut, QStringLiteral("The picture decoder did not answer in time."));
    }

    if (!proc.NormalExit())
        return Failure(DecodeStatus::Crashed, QStringLiteral("The picture decoder stopped on this picture."));
    switch (proc.ExitCode()) {
    case 0:
        break;
    case kExitUnreadable:
        return Failure(DecodeStatus::Unreadable, QStringLiteral("Invalid picture"));
    case kExitNoLibrary:
        return Failure(DecodeStatus::NoLibrary, QStringLiteral("Error in loading DLL: %1").arg(library));
    default:
        return Failure(DecodeStatus::Crashed,
                       QStringLiteral("The picture decoder stopped with code %1.").arg(proc.ExitCode()));
    }

    return ParseDecoderAnswer(out);
}

DecodeResult ParseDecoderAnswer(const QByteArray &out)
{
    using namespace decoder;
    if (out.size() < kHeaderBytes || std::memcmp(out.constData(), kMagic, 4) != 0)
        return Failure(DecodeStatus::Nonsense, QStringLiteral("The picture decoder gave no picture."));
    const qint64 w = U32(out, 4);
    const qint64 h = U32(out, 8);
    // Each side is below 2^32, so w * h could pass 2^63: the pixel count is
    // judged by division before anything is multiplied.
    if (w < 1 || h < 1 || w > kMaxPixels / h || out.size() != kHeaderBytes + w * h * 4)
        return Failure(DecodeStatus::Nonsense, QStringLiteral("The picture decoder gave a damaged picture."));
    DecodeResult r;
    QImage img(int(w), int(h), QImage::Format_ARGB32);
    if (img.isNull())
        return Failure(DecodeStatus::Unreadable, QStringLiteral("Not enough memory for the picture."));
    const char *src = out.constData() + kHeaderBytes;
    for (int y = 0; y < int(h); ++y)
        std::memcpy(img.scanLine(y), src + qint64(y) * w * 4, size_t(w * 4));
    r.image = img;
    r.status = DecodeStatus::Decoded;
    return r;
}

} // namespace rf::pictures
