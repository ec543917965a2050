/*
 * Keeps pictures at their drawn size in a list ordered by last use, with a hash map from key to
 * list node. Find moves a hit to the front, Keep adds there, and eviction takes from the back
 * until the bytes fit the capacity FitTo last set.
 */
#include "render/picture_copies.h"

#include "pictures/made_copies.h"

#include <QHash>
#include <QHashFunctions>

#include <algorithm>

namespace rf::render {

size_t PictureCopies::KeyHash::operator()(const Key &k) const
{
    return qHashMulti(0, k.id.hash, k.id.size, k.w, k.h, k.back);
}

std::optional<PictureCopy> PictureCopies::Find(const PictureId &id, int w, int h, int32_t back)
{
    const auto it = m_map.find(Key{id, w, h, back});
    if (it == m_map.end())
        return std::nullopt;
    // Splicing relinks the node without copying it, so the iterators held in the map stay valid.
    m_lru.splice(m_lru.begin(), m_lru, it->second);
    return it->second->copy;
}

void PictureCopies::Keep(const PictureId &id, int w, int h, int32_t back, const PictureCopy &copy)
{
    const Key key{id, w, h, back};
    const qint64 cost = copy.image.sizeInBytes();
    if (cost > kMaxCopyBytes || cost > m_capacity || m_map.count(key))
        return;
    m_lru.push_front(Item{key, copy, cost});
    m_map.emplace(key, m_lru.begin());
    m_bytes += cost;
    EvictBeyond(m_capacity);
}

void PictureCopies::FitTo(qint64 need)
{
    need = std::clamp<qint64>(need, 0, Ceiling());
    // A need of 10 MiB gives 32 MiB, 100 gives 200, 300 gives 512, and 600 stays 600 if the
    // ceiling allows.
    m_capacity = std::max(std::clamp(2 * need, kMinBytes, kMaxBytes), need);
    EvictBeyond(m_capacity);
}

qint64 PictureCopies::Ceiling()
{
    return std::max(kMaxBytes, pictures::CopiesCeiling());
}

void PictureCopies::EvictBeyond(qint64 capacity)
{
    while (m_bytes > capacity && !m_lru.empty()) {
        const Item &last = m_lru.back();
        m_bytes -= last.cost;
        // The key lives in the list node, so the map entry must go before the node.
        m_map.erase(last.key);
        m_lru.pop_back();
        ++m_drops;
    }
}

void PictureCopies::Clear()
{
    m_drops += quint64(m_lru.size());
    m_map.clear();
    m_lru.clear();
    m_bytes = 0;
    pictures::ForgetUnusedPictureBuffers();
}

PictureCopies &KeptPictureCopies()
{
    static PictureCopies copies;
    return copies;
}

} // namespace rf::render
