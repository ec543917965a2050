/*
 * Runs one picture through the helper program and turns its answer into an image or a status with
 * a short text. The settings come first: DecodeControl::Current gathers the program, library and
 * time limit, using the two process-wide overrides where they are set. DecodeOutside then starts
 * the helper and steps it in a loop, passing the input and gathering the answer, until it ends,
 * breaks a limit or is stopped. Only an answer from a helper that exited normally with code 0
 * reaches ParseDecoderAnswer, which checks its exact length before copying pixels.
 */
#include "pictures/picture_decoder.h"

#include "pictures/freeimage_runtime.h"
#include "pictures/helper_process.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace rf::pictures {

namespace {

const char *const kHelperName = "ramifloxia-picdecode";

// An empty path means that no override is set and the helper is looked up.
QString &ProgramOverride()
{
    static QString path;
    return path;
}

int &TimeoutOverride()
{
    static int ms = 0;
    return ms;
}

bool IsProgram(const QString &path)
{
    // Folders can carry the executable bit too, so being a plain file is asked as well.
    const QFileInfo fi(path);
    return fi.isFile() && fi.isExecutable();
}

// Reads four bytes, lowest first: 00 01 00 00 gives 256. The caller makes sure that at + 4 bytes
// are there.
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
    // An override is returned without a look at the disk; a wrong one shows up only when the
    // helper is started, as NoHelper.
    if (!ProgramOverride().isEmpty())
        return ProgramOverride();
    const QString name = QString::fromLatin1(kHelperName);
    // applicationDirPath needs the application object, so without one only the program folder is
    // tried.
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

int PictureDecoderTimeoutMs()
{
    return TimeoutOverride() > 0 ? TimeoutOverride() : decoder::kTimeoutMs;
}

void SetPictureDecoderTimeout(int ms)
{
    // A negative time becomes 0, which stands for the default limit.
    TimeoutOverride() = std::max(0, ms);
}

DecodeControl DecodeControl::Current()
{
    DecodeControl c;
    c.program = PictureDecoderProgram();
    c.library = FreeImageRuntime::instance().libraryName();
    c.timeoutMs = PictureDecoderTimeoutMs();
    return c;
}

DecodeResult DecodeOutside(const QByteArray &bytes, const QString &nameHint)
{
    return DecodeOutside(bytes, nameHint, DecodeControl::Current());
}

DecodeResult DecodeOutside(const QByteArray &bytes, const QString &nameHint, const DecodeControl &control)
{
    using namespace decoder;
    // Checked before a process is started, so empty or oversized input costs none.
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

    // 12 + 67108864 * 4 = 268435468 bytes, the longest answer a picture within the limit can have.
    const qint64 maxAnswer = kHeaderBytes + kMaxPixels * 4;
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    bool tooLong = false;
    bool badHeader = false;
    bool headerChecked = false;
    qint64 written = 0;
    while (!proc.Ended()) {
        // Recomputed each round, so all steps share one time limit. With 10000 ms allowed and 9950
        // gone, the next step gets 50; otherwise it gets at most 100, so that the stop flag is
        // looked at again soon.
        const qint64 left = control.timeoutMs - clock.elapsed();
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
    // A helper that ended during the very step that set tooLong or badHeader skips this block; its
    // exit code and ParseDecoderAnswer then judge the answer, whose size or header fails there
    // too.
    if (!proc.Ended()) {
        proc.Kill();
        if (tooLong)
            return Failure(DecodeStatus::Nonsense, QStringLiteral("The picture decoder gave too much data."));
        if (badHeader)
            return Failure(DecodeStatus::Nonsense, QStringLiteral("The picture decoder gave a damaged picture."));
        // The empty text tells a requested stop from a real timeout, as both have the same status.
        if (stopped())
            return Failure(DecodeStatus::TimedOut, QString());
        return Failure(DecodeStatus::TimedOut, QStringLiteral("The picture decoder did not answer in time."));
    }

    // Asked before the exit code, which means something only after a normal exit.
    if (!proc.NormalExit())
        return Failure(DecodeStatus::Crashed, QStringLiteral("The picture decoder stopped on this picture."));
    switch (proc.ExitCode()) {
    case 0:
        break;
    case kExitUnreadable:
        return Failure(DecodeStatus::Unreadable, QStringLiteral("Invalid picture"));
    case kExitNoLibrary:
        return Failure(DecodeStatus::NoLibrary, QStringLiteral("Error in loading DLL: %1").arg(library));
    // kExitBadUsage lands here as well.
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
    // A zero side is refused before the division by h. A 100 x 50 picture must come as exactly 12
    // + 100 * 50 * 4 = 20012 bytes.
    const qint64 w = U32(out, 4);
    const qint64 h = U32(out, 8);
    // Each side is below 2^32, so w * h could pass 2^63: the pixel count is
    // judged by division before anything is multiplied.
    if (w < 1 || h < 1 || w > kMaxPixels / h || out.size() != kHeaderBytes + w * h * 4)
        return Failure(DecodeStatus::Nonsense, QStringLiteral("The picture decoder gave a damaged picture."));
    DecodeResult r;
    // Both sides are at least 1 and their product at most kMaxPixels, so each fits in an int.
    QImage img(int(w), int(h), QImage::Format_ARGB32);
    if (img.isNull())
        return Failure(DecodeStatus::Unreadable, QStringLiteral("Not enough memory for the picture."));
    // Rows follow each other without padding: at width 100, row 2 starts 800 bytes after the
    // header.
    const char *src = out.constData() + kHeaderBytes;
    for (int y = 0; y < int(h); ++y)
        std::memcpy(img.scanLine(y), src + qint64(y) * w * 4, size_t(w * 4));
    r.image = img;
    r.status = DecodeStatus::Decoded;
    return r;
}

} // namespace rf::pictures
