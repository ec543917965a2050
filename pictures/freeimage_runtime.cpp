#include "pictures/freeimage_runtime.h"

#include <QFile>
#include <QLibrary>

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <type_traits>
#include <limits>

namespace rf::pictures {

namespace {

// The library's own types, as its C interface declares them on this platform.
using FIF = int;  // FREE_IMAGE_FORMAT, -1 unknown
using FIBool = int32_t;
struct FIBITMAP;
struct FIMEMORY;

constexpr FIF kFifUnknown = -1;
// Largest picture accepted from the library (pixels, 256 MB at four bytes a
// pixel, as the Qt readers allow): beyond this a damaged header is more
// likely than a real picture.
constexpr qint64 kMaxPixels = 8192LL * 8192LL;
// Load flag: read the header only (the readers that do not know it load
// everything).
constexpr int kLoadNoPixels = 0x8000;

const char *const kDefaultName = "libfreeimage.so.3";

// The program asks available() from the threads that decode a document's
// pictures: the lookup of the library is made by one at a time.
std::mutex &LookupMutex()
{
    static std::mutex m;
    return m;
}

constexpr FIF kFifRas = 16;

// The size a Sun raster header claims (big-endian magic, width, height at
// the start). The library's header-only read refuses some raster files it
// then decodes in full, among them ones whose claimed size it spends
// seconds on before refusing them as too large; their size is read here.
bool SunRasterTooLarge(const QByteArray &b)
{
    if (b.size() < 12)
        return false;
    auto be = [&b](int at) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | uint8_t(b[at + i]);
        return v;
    };
    if (be(0) != 0x59A66A95u)
        return false;
    return uint64_t(be(4)) * uint64_t(be(8)) > uint64_t(kMaxPixels);
}

} // namespace

struct FreeImageRuntime::Api
{
    QLibrary lib;
    FIF (*GetFileType)(const char *, int) = nullptr;
    FIF (*GetFIFFromFilename)(const char *) = nullptr;
    FIBool (*FIFSupportsReading)(FIF) = nullptr;
    FIBITMAP *(*Load)(FIF, const char *, int) = nullptr;
    FIMEMORY *(*OpenMemory)(uint8_t *, uint32_t) = nullptr;
    FIF (*GetFileTypeFromMemory)(FIMEMORY *, int) = nullptr;
    FIBITMAP *(*LoadFromMemory)(FIF, FIMEMORY *, int) = nullptr;
    void (*CloseMemory)(FIMEMORY *) = nullptr;
    FIBITMAP *(*ConvertTo32Bits)(FIBITMAP *) = nullptr;
    unsigned (*GetWidth)(FIBITMAP *) = nullptr;
    unsigned (*GetHeight)(FIBITMAP *) = nullptr;
    unsigned (*GetPitch)(FIBITMAP *) = nullptr;
    uint8_t *(*GetBits)(FIBITMAP *) = nullptr;
    void (*Unload)(FIBITMAP *) = nullptr;
};

FreeImageRuntime &FreeImageRuntime::instance()
{
    static FreeImageRuntime rt;
    return rt;
}

FreeImageRuntime::FreeImageRuntime() : m_name(QString::fromLatin1(kDefaultName)) {}

FreeImageRuntime::~FreeImageRuntime()
{
    // The library stays mapped until the process ends: unloading it while
    // static objects of its own are being torn down gains nothing.
    delete m_api;
}

void FreeImageRuntime::setLibraryName(const QString &name)
{
    std::lock_guard<std::mutex> lock(LookupMutex());
    if (m_api) {
        m_api->lib.unload();
        delete m_api;
        m_api = nullptr;
    }
    m_name = name.isEmpty() ? QString::fromLatin1(kDefaultName) : name;
}

bool FreeImageRuntime::resolve()
{
    if (m_api)
        return true;
    auto api = std::make_unique<Api>();
    api->lib.setFileName(m_name);
    if (!api->lib.load())
        return false;
    bool ok = true;
    auto get = [&](auto &fn, const char *symbol) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(api->lib.resolve(symbol));
        ok = ok && fn != nullptr;
    };
    get(api->GetFileType, "FreeImage_GetFileType");
    get(api->GetFIFFromFilename, "FreeImage_GetFIFFromFilename");
    get(api->FIFSupportsReading, "FreeImage_FIFSupportsReading");
    get(api->Load, "FreeImage_Load");
    get(api->OpenMemory, "FreeImage_OpenMemory");
    get(api->GetFileTypeFromMemory, "FreeImage_GetFileTypeFromMemory");
    get(api->LoadFromMemory, "FreeImage_LoadFromMemory");
    get(api->CloseMemory, "FreeImage_CloseMemory");
    get(api->ConvertTo32Bits, "FreeImage_ConvertTo32Bits");
    get(api->GetWidth, "FreeImage_GetWidth");
    get(api->GetHeight, "FreeImage_GetHeight");
    get(api->GetPitch, "FreeImage_GetPitch");
    get(api->GetBits, "FreeImage_GetBits");
    get(api->Unload, "FreeImage_Unload");
    if (!ok) {
        api->lib.unload();
        return false;
    }
    m_api = api.release();
    return true;
}

bool FreeImageRuntime::available()
{
    std::lock_guard<std::mutex> lock(LookupMutex());
    return resolve();
}

QImage FreeImageRuntime::toQImage(void *dibPtr)
{
    auto *dib = static_cast<FIBITMAP *>(dibPtr);
    FIBITMAP *bgra = m_api->ConvertTo32Bits(dib);
    if (!bgra)
        return {};
    QImage out;
    const qint64 w = m_api->GetWidth(bgra);
    const qint64 h = m_api->GetHeight(bgra);
    const qint64 pitch = m_api->GetPitch(bgra);
    const uint8_t *bits = m_api->GetBits(bgra);
    if (w > 0 && h > 0 && w * h <= kMaxPixels && bits && pitch >= w * 4) {
        out = QImage(int(w), int(h), QImage::Format_ARGB32);
        if (!out.isNull()) {
            // The library keeps rows bottom-up, blue first in each pixel: the
            // byte order of Format_ARGB32 on a little-endian machine.
            for (qint64 y = 0; y < h; ++y)
                std::memcpy(out.scanLine(int(y)), bits + (h - 1 - y) * pitch, size_t(w * 4));
        }
    }
    m_api->Unload(bgra);
    return out;
}

QImage FreeImageRuntime::loadFile(const QString &path)
{
    if (!resolve())
        return {};
    const QByteArray name = QFile::encodeName(path);
    FIF fif = m_api->GetFileType(name.constData(), 0);
    if (fif == kFifUnknown)
        fif = m_api->GetFIFFromFilename(name.constData());
    if (fif == kFifUnknown || !m_api->FIFSupportsReading(fif))
        return {};
    // The size the header claims is checked before the pixels are read.
    if (FIBITMAP *head = m_api->Load(fif, name.constData(), kLoadNoPixels)) {
        const bool tooBig = qint64(m_api->GetWidth(head)) * qint64(m_api->GetHeight(head)) > kMaxPixels;
        m_api->Unload(head);
        if (tooBig)
            return {};
    }
    FIBITMAP *dib = m_api->Load(fif, name.constData(), 0);
    if (!dib)
        return {};
    QImage out = toQImage(dib);
    m_api->Unload(dib);
    return out;
}

QImage FreeImageRuntime::loadMemory(const QByteArray &bytes, const QString &nameHint)
{
    if (bytes.isEmpty() || bytes.size() > qint64(std::numeric_limits<int32_t>::max()) || !resolve())
        return {};
    // The streams only read the bytes; they want a writable pointer all the same.
    QByteArray copy = bytes;
    uint8_t *data = reinterpret_cast<uint8_t *>(copy.data());
    const uint32_t size = uint32_t(copy.size());

    FIMEMORY *mem = m_api->OpenMemory(data, size);
    if (!mem)
        return {};
    FIF fif = m_api->GetFileTypeFromMemory(mem, 0);
    if (fif == kFifUnknown && !nameHint.isEmpty())
        fif = m_api->GetFIFFromFilename(QFile::encodeName(nameHint).constData());
    bool ok = fif != kFifUnknown && m_api->FIFSupportsReading(fif);
    // The size the header claims is checked before the pixels are read: a
    // picture beyond kMaxPixels is never handed back (toQImage).
    if (ok && fif == kFifRas && SunRasterTooLarge(bytes))
        ok = false;
    if (ok) {
        if (FIBITMAP *head = m_api->LoadFromMemory(fif, mem, kLoadNoPixels)) {
            ok = qint64(m_api->GetWidth(head)) * qint64(m_api->GetHeight(head)) <= kMaxPixels;
            m_api->Unload(head);
        }
    }
    m_api->CloseMemory(mem);
    if (!ok)
        return {};

    QImage out;
    mem = m_api->OpenMemory(data, size);
    if (!mem)
        return {};
    if (FIBITMAP *dib = m_api->LoadFromMemory(fif, mem, 0)) {
        out = toQImage(dib);
        m_api->Unload(dib);
    }
    m_api->CloseMemory(mem);
    return out;
}

} // namespace rf::pictures
