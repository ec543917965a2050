/*
 * Loads libsane at run time, lists its devices and turns one scan into a QImage. LoadApi fills a
 * table of function pointers, and a Session brackets each operation with initialisation and exit.
 * For an acquisition, a Device owns the opened handle and reads raw frames, which GrayImage or
 * ColourImage then converts. The objects depend on that nesting: the device must be closed before
 * its session ends, and both use the function table throughout.
 */
#include "twain_plugin/sane_access.h"

#include <QByteArray>
#include <QLibrary>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace qzmtwain {

namespace {

// ---- The part of the SANE standard (version 1) that we call ----------------

using SANE_Int = int;
using SANE_Word = int;
using SANE_Bool = int;
using SANE_Byte = unsigned char;
using SANE_Handle = void *;
using SANE_Status = int;

constexpr SANE_Status SANE_STATUS_GOOD = 0;
constexpr SANE_Status SANE_STATUS_EOF = 5;

// Frame kinds: one grey or interleaved colour frame, or one frame per
// primary of a three-pass scanner.
constexpr int SANE_FRAME_GRAY = 0;
constexpr int SANE_FRAME_RGB = 1;
constexpr int SANE_FRAME_RED = 2;
constexpr int SANE_FRAME_GREEN = 3;
constexpr int SANE_FRAME_BLUE = 4;
// The three passes of a three-pass scanner are stored by frame kind - red.
static_assert(SANE_FRAME_GREEN == SANE_FRAME_RED + 1 && SANE_FRAME_BLUE == SANE_FRAME_RED + 2);

// The library builds these records itself and they are read in place, so the order and types of
// the fields must stay those of the SANE C interface.
struct SANE_Device
{
    const char *name;
    const char *vendor;
    const char *model;
    const char *type;
};

// Filled in by sane_get_parameters through a pointer, so its layout too must match the C interface
// exactly.
struct SANE_Parameters
{
    int format;
    SANE_Bool last_frame;
    SANE_Int bytes_per_line;
    SANE_Int pixels_per_line;
    SANE_Int lines;
    SANE_Int depth;
};

using AuthCallback = void (*)(const char *resource, char *username, char *password);

// The functions found under one library name. The pointers may be called only when ok is true,
// because a failed lookup stops the resolving and leaves the later ones null.
struct Api
{
    QString name;
    bool ok = false;
    SANE_Status (*init)(SANE_Int *, AuthCallback) = nullptr;
    void (*exit)() = nullptr;
    SANE_Status (*get_devices)(const SANE_Device ***, SANE_Bool) = nullptr;
    SANE_Status (*open)(const char *, SANE_Handle *) = nullptr;
    void (*close)(SANE_Handle) = nullptr;
    SANE_Status (*get_parameters)(SANE_Handle, SANE_Parameters *) = nullptr;
    SANE_Status (*start)(SANE_Handle) = nullptr;
    SANE_Status (*read)(SANE_Handle, SANE_Byte *, SANE_Int, SANE_Int *) = nullptr;
    void (*cancel)(SANE_Handle) = nullptr;
    const char *(*strstatus)(SANE_Status) = nullptr;
};

QString &LibraryName()
{
    static QString name = QStringLiteral("libsane.so.1");
    return name;
}

// Stores the symbol's address with the type of the pointer it is given. The type is not checked
// against the library, so the declarations in Api must be right.
template <typename F>
bool Resolve(QLibrary &lib, const char *symbol, F *fn)
{
    *fn = reinterpret_cast<F>(lib.resolve(symbol));
    return *fn != nullptr;
}

// The library is loaded once per name and never unloaded: its backends are
// libraries of their own that it loads, and SANE may keep threads or
// handlers of theirs for the life of the process.
const Api &LoadApi()
{
    // Each entry is held by pointer so that its address stays the same when the vector grows;
    // sessions and devices keep references to it. Failed loads are kept as well, so the same name
    // is not tried again in this process.
    static std::vector<std::unique_ptr<Api>> loaded;
    for (const auto &a : loaded)
        if (a->name == LibraryName())
            return *a;
    auto api = std::make_unique<Api>();
    api->name = LibraryName();
    auto *lib = new QLibrary(api->name);  // kept loaded, see above
    if (lib->load()) {
        // The chain stops at the first missing function, so ok means that the whole set was found.
        api->ok = Resolve(*lib, "sane_init", &api->init) && Resolve(*lib, "sane_exit", &api->exit)
                  && Resolve(*lib, "sane_get_devices", &api->get_devices)
                  && Resolve(*lib, "sane_open", &api->open) && Resolve(*lib, "sane_close", &api->close)
                  && Resolve(*lib, "sane_get_parameters", &api->get_parameters)
                  && Resolve(*lib, "sane_start", &api->start) && Resolve(*lib, "sane_read", &api->read)
                  && Resolve(*lib, "sane_cancel", &api->cancel)
                  && Resolve(*lib, "sane_strstatus", &api->strstatus);
    } else {
        // Nothing was loaded, so the object can go; the entry is still stored, with ok false.
        delete lib;
    }
    loaded.push_back(std::move(api));
    return *loaded.back();
}

QString StatusText(const Api &api, SANE_Status st)
{
    // A status without a text from the library is shown by its number, for instance "SANE status
    // 7".
    const char *t = api.strstatus ? api.strstatus(st) : nullptr;
    return t ? QString::fromLocal8Bit(t) : QStringLiteral("SANE status %1").arg(st);
}

// sane_init ... sane_exit around one operation.
class Session
{
public:
    explicit Session(const Api &api) : m_api(api)
    {
        SANE_Int version = 0;
        // No authorisation callback is passed, so SANE has no way to ask here for a user name or
        // password.
        m_status = api.init(&version, nullptr);
    }
    ~Session()
    {
        // sane_exit must only follow a successful sane_init, so a failed session leaves without
        // it.
        if (m_status == SANE_STATUS_GOOD)
            m_api.exit();
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;
    SANE_Status status() const { return m_status; }

private:
    const Api &m_api;
    SANE_Status m_status;
};

// Appends copies of the device texts to `out`. The list and its strings belong to SANE and do not
// outlive the session, which is why no pointer into them is kept.
SaneResult ListDevices(const Api &api, QList<SaneDeviceInfo> *out, QString *detail)
{
    const SANE_Device **list = nullptr;
    // The 0 asks for network devices too, not just the local ones.
    const SANE_Status st = api.get_devices(&list, 0);
    if (st != SANE_STATUS_GOOD) {
        if (detail)
            *detail = StatusText(api, st);
        return SaneResult::NoDevice;
    }
    // The array ends with a null pointer; there is no separate count.
    for (int i = 0; list && list[i]; ++i) {
        const SANE_Device *d = list[i];
        // The name is what opens a device, so an entry without one is of no use to the caller.
        if (!d->name)
            continue;
        out->append({QString::fromLocal8Bit(d->name), QString::fromLocal8Bit(d->vendor ? d->vendor : ""),
                     QString::fromLocal8Bit(d->model ? d->model : ""),
                     QString::fromLocal8Bit(d->type ? d->type : "")});
    }
    return SaneResult::Ok;
}

// One frame as the device sent it.
struct Frame
{
    int format = SANE_FRAME_GRAY;
    int depth = 8;
    int width = 0;
    int bytesPerLine = 0;
    int lines = 0;
    QByteArray data;

    // A frame of a three-pass scanner counts as one channel, like a grey one, since it carries a
    // single primary.
    int channels() const { return format == SANE_FRAME_RGB ? 3 : 1; }

    // Sample `c` of pixel x of line y, scaled to 0..255.
    int sample(int x, int y, int c) const
    {
        const char *row = data.constData() + qint64(y) * bytesPerLine;
        // Samples of a line are counted across channels: channel 2 of pixel 5 in a colour frame is
        // sample 5 * 3 + 2 = 17.
        const int i = x * channels() + c;
        if (depth == 8)
            return static_cast<unsigned char>(row[i]);
        // Grey pixel 10 is in byte 1 (10 >> 3) and is shifted down by 5 (7 - 2); if the bit is set
        // the result is 0, otherwise 255.
        if (depth == 1) {
            // Packed bits, first sample in the high bit; a set bit is black
            // in a grey frame and full intensity in a colour one.
            const bool set = (static_cast<unsigned char>(row[i >> 3]) >> (7 - (i & 7))) & 1;
            return (set != (format == SANE_FRAME_GRAY)) ? 255 : 0;
        }
        quint16 v;  // 16-bit samples come in the host's byte order
        // Copied rather than read through a cast pointer, because the sample need not be aligned
        // for a 16-bit access.
        std::memcpy(&v, row + 2 * i, 2);
        // Keeps the high byte: 0xABCD becomes 0xAB.
        return v >> 8;
    }
};

// Owns an open handle and gives it back on every way out of an acquisition. It must be destroyed
// while its session is still alive.
class Device
{
public:
    Device(const Api &api, SANE_Handle h) : m_api(api), m_h(h) {}
    ~Device()
    {
        // SANE wants the cancel even after a scan that ran to its end, and it also stops one that
        // was broken off. It has to come before the close, which makes the handle invalid.
        m_api.cancel(m_h);
        m_api.close(m_h);
    }
    Device(const Device &) = delete;
    Device &operator=(const Device &) = delete;

    // Starts the next frame and reads it whole.
    SaneResult ReadFrame(Frame *f, bool *last, QString *detail)
    {
        // Starting comes first because SANE guarantees exact parameters only once the frame has
        // been started; before that they are an estimate.
        SANE_Status st = m_api.start(m_h);
        if (st != SANE_STATUS_GOOD)
            return Fail(st, detail);
        SANE_Parameters p{};
        st = m_api.get_parameters(m_h, &p);
        if (st != SANE_STATUS_GOOD)
            return Fail(st, detail);
        *last = p.last_frame != 0;
        // The frame takes over the parameters before they are checked, since channels() below
        // depends on the format. A refused frame is therefore partly filled and must not be used.
        f->format = p.format;
        f->depth = p.depth;
        f->width = p.pixels_per_line;
        f->bytesPerLine = p.bytes_per_line;
        // The limits on format and depth are what sample() and the frame index in acquire rely on.
        if (p.format < SANE_FRAME_GRAY || p.format > SANE_FRAME_BLUE || p.pixels_per_line <= 0
            || (p.depth != 1 && p.depth != 8 && p.depth != 16)) {
            return Refuse(QStringLiteral("unsupported frame (format %1, depth %2, %3 pixels a line)")
                              .arg(p.format).arg(p.depth).arg(p.pixels_per_line), detail);
        }
        // Bits rounded up to whole bytes: 10 one-bit grey pixels need (10 + 7) / 8 = 2 bytes, and
        // 100 colour pixels of 8 bits need 300. The result is at least 1, so a line length that
        // passes the next check is never zero and can be divided by further down.
        const qint64 needed = (qint64(p.pixels_per_line) * f->channels() * p.depth + 7) / 8;
        if (p.bytes_per_line < needed)
            return Refuse(QStringLiteral("a line of %1 bytes cannot hold %2 pixels").arg(p.bytes_per_line).arg(p.pixels_per_line), detail);
        // Lines are unknown (-1) for hand scanners: read to the end.
        qint64 limit = SaneAccess::kMaxBytes;
        if (p.lines > 0) {
            // Multiplied in 64 bits, since the product of two ints from the device may not fit in
            // 32.
            if (qint64(p.bytes_per_line) * p.lines > SaneAccess::kMaxBytes)
                return Refuse(QStringLiteral("picture too large"), detail);
            limit = qint64(p.bytes_per_line) * p.lines;
        }
        f->data.clear();
        std::vector<SANE_Byte> buf(65536);
        // Reads until the device reports the end of the frame. A good status with fewer bytes than
        // asked for, even none, just leads to another read.
        for (;;) {
            SANE_Int len = 0;
            st = m_api.read(m_h, buf.data(), SANE_Int(buf.size()), &len);
            if (st == SANE_STATUS_EOF)
                break;
            if (st != SANE_STATUS_GOOD)
                return Fail(st, detail);
            // The length comes from the backend and is used as a count into the buffer, so it is
            // checked before anything is copied.
            if (len < 0 || len > SANE_Int(buf.size()))
                return Refuse(QStringLiteral("read returned %1 bytes").arg(len), detail);
            // With an announced size, room falls to 0 and further data is read but dropped, which
            // lets the device finish its frame. Without one, going past the limit refuses the
            // picture. For example, with a limit of 3000 and 2900 bytes stored, a block of 400
            // adds only 100.
            const qint64 room = limit - f->data.size();
            if (len > room && p.lines <= 0)
                return Refuse(QStringLiteral("picture too large"), detail);
            // Bytes past the announced size are dropped, never stored.
            f->data.append(reinterpret_cast<const char *>(buf.data()), int(std::min<qint64>(len, room)));
        }
        // A device that stops short keeps the whole lines it sent.
        f->lines = int(f->data.size() / p.bytes_per_line);
        if (p.lines > 0)
            f->lines = std::min(f->lines, p.lines);
        // Less than one full line counts as a failure of the device, not as a bad picture, hence
        // the result given here.
        if (f->lines <= 0)
            return Refuse(QStringLiteral("the device sent no picture lines"), detail, SaneResult::DeviceFailed);
        return SaneResult::Ok;
    }

private:
    SaneResult Fail(SANE_Status st, QString *detail)
    {
        if (detail)
            *detail = StatusText(m_api, st);
        return SaneResult::DeviceFailed;
    }
    // For refusals decided here, where SANE has no status text to offer. The result is BadPicture
    // unless the caller names another.
    static SaneResult Refuse(const QString &why, QString *detail, SaneResult r = SaneResult::BadPicture)
    {
        if (detail)
            *detail = why;
        return r;
    }

    const Api &m_api;
    SANE_Handle m_h;
};

// Turns a grey frame into a one-bit image when the depth is 1, and into 8-bit grey otherwise,
// 16-bit samples being reduced by sample().
QImage GrayImage(const Frame &f)
{
    if (f.depth == 1) {
        // In a one-bit frame a set bit is black.
        QImage img(f.width, f.lines, QImage::Format_Mono);
        // Entry 0 is white and entry 1 black. With this table the device's bits can be copied as
        // they are, since Format_Mono also puts the first pixel in the high bit.
        img.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        // Only the bytes that hold pixels are copied, because the device may pad its lines and
        // QImage aligns its own to 32 bits, so the two line lengths can differ.
        const int rowBytes = (f.width + 7) / 8;
        for (int y = 0; y < f.lines; ++y)
            std::memcpy(img.scanLine(y), f.data.constData() + qint64(y) * f.bytesPerLine, rowBytes);
        return img;
    }
    QImage img(f.width, f.lines, QImage::Format_Grayscale8);
    for (int y = 0; y < f.lines; ++y) {
        uchar *row = img.scanLine(y);
        for (int x = 0; x < f.width; ++x)
            row[x] = uchar(f.sample(x, y, 0));
    }
    return img;
}

// Builds the colour picture from one interleaved frame, passed three times, or from three frames
// of one primary each. The caller makes sure that the frames are equally wide and that each has at
// least `lines` lines.
QImage ColourImage(const Frame *r, const Frame *g, const Frame *b, int lines)
{
    QImage img(r->width, lines, QImage::Format_RGB888);
    // The same address for red and green marks the interleaved case, where the channel picks the
    // primary; separate frames have only channel 0.
    const bool interleaved = r == g;
    for (int y = 0; y < lines; ++y) {
        uchar *row = img.scanLine(y);
        for (int x = 0; x < r->width; ++x) {
            row[3 * x] = uchar(r->sample(x, y, 0));
            row[3 * x + 1] = uchar(g->sample(x, y, interleaved ? 1 : 0));
            row[3 * x + 2] = uchar(b->sample(x, y, interleaved ? 2 : 0));
        }
    }
    return img;
}

} // namespace

// Takes effect at the next LoadApi, which looks its table up by this name. A library already
// loaded under another name stays loaded.
void SaneAccess::setLibraryName(const QString &name) { LibraryName() = name; }
QString SaneAccess::libraryName() { return LibraryName(); }

bool SaneAccess::available() { return LoadApi().ok; }

// An empty list still returns Ok here, so the caller has to check for it; acquire treats it as
// NoDevice.
SaneResult SaneAccess::devices(QList<SaneDeviceInfo> *out, QString *detail)
{
    out->clear();
    const Api &api = LoadApi();
    if (!api.ok)
        return SaneResult::NoLibrary;
    Session s(api);
    if (s.status() != SANE_STATUS_GOOD) {
        if (detail)
            *detail = StatusText(api, s.status());
        return SaneResult::NoLibrary;
    }
    return ListDevices(api, out, detail);
}

SaneResult SaneAccess::acquire(const QString &name, QImage *out, QString *detail)
{
    *out = QImage();
    const Api &api = LoadApi();
    if (!api.ok)
        return SaneResult::NoLibrary;
    // Declared before the Device below, so it is destroyed after it: the handle is closed first
    // and sane_exit runs last.
    Session s(api);
    if (s.status() != SANE_STATUS_GOOD) {
        if (detail)
            *detail = StatusText(api, s.status());
        return SaneResult::NoLibrary;
    }
    // The device list is asked for in every case: backends expect it before
    // a device is opened, and an empty name means its first device.
    QList<SaneDeviceInfo> list;
    if (ListDevices(api, &list, detail) != SaneResult::Ok || list.isEmpty())
        return SaneResult::NoDevice;
    const QString device = name.isEmpty() ? list.first().name : name;

    SANE_Handle h = nullptr;
    const SANE_Status st = api.open(device.toLocal8Bit().constData(), &h);
    // A null handle is refused even with a good status, since everything after this needs one.
    if (st != SANE_STATUS_GOOD || !h) {
        if (detail)
            *detail = StatusText(api, st);
        return SaneResult::NoDevice;
    }
    // From here on each return cancels the scan and closes the handle through the destructor.
    Device dev(api, h);

    // Grey and interleaved colour come in one frame; three-pass scanners send
    // red, green and blue frames one after the other.
    Frame frames[3];
    // Tells which primaries have arrived, because the passes may come in any order and one might
    // come twice.
    bool have[3] = {false, false, false};
    Frame single;
    bool haveSingle = false;
    // Three rounds are enough for three passes, and the bound ends the loop even if the device
    // never marks a last frame.
    for (int guard = 0; guard < 3; ++guard) {
        Frame f;
        bool last = true;
        const SaneResult r = dev.ReadFrame(&f, &last, detail);
        if (r != SaneResult::Ok)
            return r;
        if (f.format == SANE_FRAME_GRAY || f.format == SANE_FRAME_RGB) {
            single = std::move(f);
            haveSingle = true;
            break;  // a one-frame picture, whatever last_frame says
        }
        // Red, green and blue have the kinds 2, 3 and 4 and go to places 0, 1 and 2.
        const int i = f.format - SANE_FRAME_RED;
        frames[i] = std::move(f);
        have[i] = true;
        if (last)
            break;
    }
    if (haveSingle) {
        *out = single.format == SANE_FRAME_GRAY ? GrayImage(single) : ColourImage(&single, &single, &single, single.lines);
        return SaneResult::Ok;
    }
    // All three primaries must be there, and equally wide, because ColourImage takes the width
    // from the red frame and reads the others with it.
    if (!have[0] || !have[1] || !have[2] || frames[0].width != frames[1].width
        || frames[0].width != frames[2].width) {
        if (detail)
            *detail = QStringLiteral("incomplete three-pass picture");
        return SaneResult::BadPicture;
    }
    // A pass may have stopped short, so the picture ends with the shortest one: 1000, 1000 and 998
    // lines give 998.
    const int lines = std::min({frames[0].lines, frames[1].lines, frames[2].lines});
    *out = ColourImage(&frames[0], &frames[1], &frames[2], lines);
    return SaneResult::Ok;
}

} // namespace qzmtwain
