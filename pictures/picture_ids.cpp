#include "pictures/picture_ids.h"

#include "platform/byte_buffers.h"

#include <QHashFunctions>

#include <mutex>
#include <unordered_map>

namespace rf::pictures {

namespace {

// The identity of each buffer asked for, keeping a reference to it (see
// IdentifyPicture). The buffers only the record holds go when it has grown
// to twice what it held after the last sweep, and at each sweep asked for.
class PictureIds
{
public:
    PictureId Identify(const QByteArray &bytes)
    {
        if (bytes.isEmpty() || !OwnsBuffer(bytes))
            return HashOf(bytes);
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_buffers.find(bytes.constData());
        if (it != m_buffers.end() && it->second.bytes.size() == bytes.size())
            return it->second.id;
        const PictureId id = HashOf(bytes);
        m_buffers.insert_or_assign(bytes.constData(), Buffer{bytes, id});
        if (m_buffers.size() >= 2 * m_afterSweep + 64)
            SweepLocked();
        return id;
    }

    void Sweep()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        SweepLocked();
    }

    int Known() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return int(m_buffers.size());
    }

private:
    struct Buffer
    {
        QByteArray bytes; // keeps the buffer, and so its address, as it is
        PictureId id;
    };

    static PictureId HashOf(const QByteArray &bytes)
    {
        return PictureId{::qHash(QByteArrayView(bytes), QHashSeed::globalSeed()), bytes.size()};
    }

    void SweepLocked()
    {
        for (auto it = m_buffers.begin(); it != m_buffers.end();) {
            if (it->second.bytes.isDetached())
                it = m_buffers.erase(it);
            else
                ++it;
        }
        m_afterSweep = m_buffers.size();
    }

    mutable std::mutex m_mutex;
    std::unordered_map<const char *, Buffer> m_buffers;
    size_t m_afterSweep = 0;
};

PictureIds &Ids()
{
    static PictureIds ids;
    return ids;
}

} // namespace

size_t qHash(const PictureId &id, size_t seed)
{
    return qHashMulti(seed, id.hash, id.size);
}

PictureId IdentifyPicture(const QByteArray &bytes)
{
    return Ids().Identify(bytes);
}

void ForgetUnusedPictureBuffers()
{
    Ids().Sweep();
}

int KnownPictureBuffers()
{
    return Ids().Known();
}

} // namespace rf::pictures
