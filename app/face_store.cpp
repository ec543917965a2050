// Where the pixels of the large faces live.
#include "app/face_store.h"

#include <sys/mman.h>
#include <unistd.h>

#include <vector>

namespace {

size_t PageBytes()
{
    static const size_t bytes = [] {
        const long b = sysconf(_SC_PAGESIZE);
        return b > 0 ? size_t(b) : size_t(4096);
    }();
    return bytes;
}

size_t ReservedBytes(qsizetype bytesPerLine, int height)
{
    const size_t bytes = size_t(bytesPerLine) * size_t(height);
    const size_t page = PageBytes();
    return (bytes + page - 1) / page * page;
}

void Unmap(void *info)
{
    auto *picture = static_cast<std::pair<void *, size_t> *>(info);
    munmap(picture->first, picture->second);
    delete picture;
}

} // namespace

QImage SparsePicture(QSize size)
{
    if (size.isEmpty())
        return {};
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    const size_t bytes = ReservedBytes(bytesPerLine, size.height());
    // Reserved, not taken: the system gives a page of memory at its first
    // write, and zeros where nothing was written.
    void *data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (data == MAP_FAILED)
        return {};
    auto *info = new std::pair<void *, size_t>(data, bytes);
    QImage picture(static_cast<uchar *>(data), size.width(), size.height(), bytesPerLine, QImage::Format_RGB32,
                   Unmap, info);
    if (picture.isNull()) {
        Unmap(info);
        return {};
    }
    return picture;
}

void ForgetSparsePixels(const QImage &picture)
{
    if (picture.isNull())
        return;
    // Read only: writing through bits() would detach the picture.
    auto *data = const_cast<uchar *>(picture.constBits());
    madvise(data, ReservedBytes(picture.bytesPerLine(), picture.height()), MADV_DONTNEED);
}

FaceStore &FaceStore::Shared()
{
    static FaceStore store;
    return store;
}

void FaceStore::Keeps(Holder *h, qint64 bytes)
{
    Drops(h);
    if (bytes <= 0)
        return;
    m_order.push_front({h, bytes});
    m_where[h] = m_order.begin();
    m_bytes += bytes;
    // Letting go calls back into Drops: the ones to let go are taken first.
    std::vector<Holder *> out;
    qint64 left = m_bytes;
    for (auto it = m_order.rbegin(); it != m_order.rend() && left > kBudgetBytes; ++it) {
        if (it->holder == h)
            break;
        out.push_back(it->holder);
        left -= it->bytes;
    }
    for (Holder *o : out) {
        Drops(o);
        o->LetGo();
    }
}

void FaceStore::Drops(Holder *h)
{
    const auto at = m_where.find(h);
    if (at == m_where.end())
        return;
    m_bytes -= at->second->bytes;
    m_order.erase(at->second);
    m_where.erase(at);
}
