// ramifloxia-picdecode: decodes one picture with FreeImage in a process of
// its own, so that a damaged or hostile picture that makes the library
// crash, loop or eat memory costs only this process.
//
//   ramifloxia-picdecode [--library <FreeImage library>] [--name <file name>]
//
// Reads the picture's bytes from standard input (at most kMaxInputBytes),
// decodes them (format from the contents, then from --name) and writes
// pixels to standard output:
//
//   "RFPX"  u32 LE width  u32 LE height  width * height * 4 bytes
//
// the rows top-down, each pixel one 32-bit value 0xAARRGGBB in machine byte
// order (QImage::Format_ARGB32). Exit code 0 with pixels; kExitUnreadable
// when the bytes are no picture FreeImage reads; kExitNoLibrary when the
// library cannot be loaded; kExitBadUsage for wrong arguments or input.
//
// Before touching the bytes the process limits itself: no core files, no
// files written, CPU time and (outside sanitizer builds, whose shadow memory
// needs the address space) address space. The parent adds a wall-clock
// timeout and checks every answer.
#include "pictures/freeimage_runtime.h"
#include "pictures/picture_decoder.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define RF_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define RF_SANITIZED 1
#endif

namespace {

using namespace rf::pictures::decoder;

void Limit(int resource, rlim_t value)
{
    rlimit r{value, value};
    setrlimit(resource, &r);
}

void LimitSelf()
{
    Limit(RLIMIT_CORE, 0);
    Limit(RLIMIT_FSIZE, 0);
    // SIGXCPU at the soft limit ends the process; the hard one is a backstop.
    rlimit cpu{kCpuSeconds, kCpuSeconds + 1};
    setrlimit(RLIMIT_CPU, &cpu);
#ifndef RF_SANITIZED
    Limit(RLIMIT_AS, rlim_t(kMaxAddressSpace));
#endif
}

bool ReadAllInput(QByteArray *out)
{
    char buf[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(0, buf, sizeof buf);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (out->size() + n > kMaxInputBytes)
            return false;
        out->append(buf, n);
    }
}

bool WriteAll(const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(1, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

void PutU32(char *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xFF);
}

} // namespace

int main(int argc, char **argv)
{
    LimitSelf();

    QString library;
    QString name;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (i + 1 < argc && a == "--library")
            library = QString::fromLocal8Bit(argv[++i]);
        else if (i + 1 < argc && a == "--name")
            name = QString::fromLocal8Bit(argv[++i]);
        else
            return kExitBadUsage;
    }

    QByteArray bytes;
    if (!ReadAllInput(&bytes) || bytes.isEmpty())
        return kExitBadUsage;

    auto &fi = rf::pictures::FreeImageRuntime::instance();
    if (!library.isEmpty())
        fi.setLibraryName(library);
    if (!fi.available())
        return kExitNoLibrary;
    QImage img = fi.loadMemory(bytes, name);
    if (img.isNull())
        return kExitUnreadable;
    if (img.format() != QImage::Format_ARGB32)
        img = img.convertToFormat(QImage::Format_ARGB32);

    char head[kHeaderBytes];
    std::memcpy(head, kMagic, 4);
    PutU32(head + 4, uint32_t(img.width()));
    PutU32(head + 8, uint32_t(img.height()));
    if (!WriteAll(head, kHeaderBytes))
        return kExitBadUsage;
    for (int y = 0; y < img.height(); ++y)
        if (!WriteAll(reinterpret_cast<const char *>(img.constScanLine(y)), qint64(img.width()) * 4))
            return kExitBadUsage;
    return 0;
}
