#pragma once
// Pictures that the Qt readers cannot read are decoded by FreeImage in a
// short-lived helper process of our own, "ramifloxia-picdecode", installed
// beside the program (pictures/picdecode/main.cpp). The helper gets the
// bytes on its standard input and answers plain pixels; it limits its own
// CPU time and address space, and the program waits for it at most
// kTimeoutMs (PictureDecoderTimeoutMs). A helper that crashes, hangs, is
// missing or answers anything but a well-formed picture gives no image and
// a status that says why, so a hostile picture costs at most one helper
// process.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <atomic>

namespace rf::pictures {

namespace decoder {

// The helper's answer: kMagic, u32 LE width, u32 LE height, then the pixels.
inline constexpr char kMagic[4] = {'R', 'F', 'P', 'X'};
inline constexpr int kHeaderBytes = 12;
// Largest input handed to the helper.
inline constexpr qint64 kMaxInputBytes = 256LL * 1024 * 1024;
// Largest picture accepted back (the same bound the helper keeps).
inline constexpr qint64 kMaxPixels = 8192LL * 8192LL;
// The helper's own limits.
inline constexpr int kCpuSeconds = 5;
inline constexpr qint64 kMaxAddressSpace = 2LL * 1024 * 1024 * 1024;
// How long the program waits for one answer.
inline constexpr int kTimeoutMs = 10000;

// Exit codes of the helper other than 0.
inline constexpr int kExitUnreadable = 2;
inline constexpr int kExitNoLibrary = 3;
inline constexpr int kExitBadUsage = 4;

} // namespace decoder

enum class DecodeStatus {
    Decoded,    // image holds the picture
    Unreadable, // FreeImage does not read these bytes
    NoLibrary,  // FreeImage is not installed
    NoHelper,   // the helper program was not found or could not start
    Crashed,    // the helper died (a signal, its own limits)
    TimedOut,   // the helper did not answer in time and was killed
    Nonsense,   // the helper's answer was not a well-formed picture
};

struct DecodeResult
{
    QImage image;
    DecodeStatus status = DecodeStatus::Unreadable;
    // A short English description for the failures (empty for Decoded).
    QString detail;
};

// Decodes `bytes` in the helper process. `nameHint` (a file name) lets the
// helper find the format of types without a signature (Targa). Blocks for
// at most PictureDecoderTimeoutMs().
DecodeResult DecodeOutside(const QByteArray &bytes, const QString &nameHint = QString());

// What a decoding on another thread needs, read once on the window's thread
// (the helper program, the FreeImage library name and how long an answer
// may take), and a flag that stops the waiting: when it becomes true the
// helper is killed and the result is TimedOut with an empty detail.
struct DecodeControl
{
    QString program;
    QString library;
    int timeoutMs = decoder::kTimeoutMs;
    const std::atomic<bool> *stop = nullptr;
    // The control of this moment (program, library and time limit as
    // DecodeOutside would use them), without a stop flag.
    static DecodeControl Current();
};
DecodeResult DecodeOutside(const QByteArray &bytes, const QString &nameHint, const DecodeControl &control);

// Reads a helper's answer (decoder::kMagic, width, height, pixels): the
// picture, or Nonsense when the answer is anything but exactly that.
DecodeResult ParseDecoderAnswer(const QByteArray &answer);

// The helper program used: the one set by SetPictureDecoderProgram, else
// "ramifloxia-picdecode" beside the running executable, else in the program
// folder; empty when none is there.
QString PictureDecoderProgram();
// Points the decoding at another helper program (an empty text restores the
// lookup beside the executable).
void SetPictureDecoderProgram(const QString &path);

// How long the program waits for one helper's answer: decoder::kTimeoutMs,
// unless SetPictureDecoderTimeout gave another limit (a stand-in helper that
// a test holds back for longer; 0 restores kTimeoutMs).
int PictureDecoderTimeoutMs();
void SetPictureDecoderTimeout(int ms);

} // namespace rf::pictures
