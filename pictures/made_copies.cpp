/*
 * Draws stretched copies of pictures and keeps them in a list bounded by bytes. New copies and
 * copies just taken go to the back, so dropping from the front removes the oldest. Keep and
 * KeepTaken add a copy and then call Shrink, which compares m_bytes with Bound(); SetWanted only
 * changes that bound and takes effect at the next of these calls. m_bytes and m_takenBytes must
 * change together with the list and the taken flags.
 */
#include "pictures/made_copies.h"

#include <QPainter>

#include <algorithm>

#include <unistd.h>

namespace rf::pictures {

QImage StretchedPicture(const QImage &image, const PictureCopyForm &form)
{
    QImage out(form.size, QImage::Format_RGB32);
    if (out.isNull())
        return out;
    // Filled before drawing, so that `back` shows through transparent parts; a null picture leaves
    // the plain colour.
    out.fill(QColor::fromRgba(form.back));
    if (!image.isNull()) {
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform, form.smooth);
        p.drawImage(QRect(QPoint(0, 0), form.size), image);
    }
    return out;
}

qint64 CopiesCeiling()
{
    static const qint64 ceiling = [] {
        // sysconf gives -1 when it cannot tell; the ceiling is then 0 and Bound() falls back to
        // kLeastBytes. With 16 GiB of memory the ceiling is 4 GiB.
        const long pages = ::sysconf(_SC_PHYS_PAGES);
        const long size = ::sysconf(_SC_PAGESIZE);
        return pages > 0 && size > 0 ? qint64(pages) * size / 4 : 0;
    }();
    return ceiling;
}

qint64 CopyBytes(const PictureCopyForm &form)
{
    // An invalid QSize has sides of -1, which count as 0. A 200 x 100 copy takes 80000 bytes.
    return qint64(std::max(0, form.size.width())) * std::max(0, form.size.height()) * 4;
}

void MadeCopies::SetWanted(const QList<QByteArray> &pictures, const QList<QList<PictureCopyForm>> &copies)
{
    m_wanted = 0;
    m_wantedCopies.clear();
    for (qsizetype n = 0; n < pictures.size() && n < copies.size(); ++n) {
        for (const PictureCopyForm &form : copies.at(n)) {
            // A form asked for twice is counted twice, which only raises the bound.
            m_wanted += CopyBytes(form);
            m_wantedCopies.emplace_back(IdentifyPicture(pictures.at(n)), form);
        }
    }
}

bool MadeCopies::Wanted(const Copy &copy) const
{
    return std::any_of(m_wantedCopies.begin(), m_wantedCopies.end(), [&](const auto &w) {
        return w.second == copy.form && w.first == copy.id;
    });
}

void MadeCopies::Erase(std::list<Copy>::iterator it)
{
    // Read before the erase, which destroys the image.
    const qint64 size = it->image.sizeInBytes();
    m_bytes -= size;
    if (it->taken)
        m_takenBytes -= size;
    m_copies.erase(it);
}

void MadeCopies::Shrink(Drop drop)
{
    for (auto it = m_copies.begin(); it != m_copies.end() && m_bytes > Bound();) {
        const bool goes = drop == Drop::Any || (drop == Drop::Taken ? it->taken : !Wanted(*it));
        // The iterator steps on before its element is erased and becomes invalid.
        if (goes)
            Erase(it++);
        else
            ++it;
    }
}

qint64 MadeCopies::Bound() const
{
    // Wanting 10 MiB still gives 64 MiB; wanting 200 MiB gives 200 MiB if the ceiling allows it.
    return std::max(kLeastBytes, std::min(m_wanted, CopiesCeiling()));
}

std::list<MadeCopies::Copy>::iterator MadeCopies::Find(const PictureId &id, const PictureCopyForm &form)
{
    return std::find_if(m_copies.begin(), m_copies.end(),
                        [&](const Copy &c) { return c.form == form && c.id == id; });
}

std::list<MadeCopies::Copy>::const_iterator MadeCopies::Find(const PictureId &id,
                                                           const PictureCopyForm &form) const
{
    return std::find_if(m_copies.begin(), m_copies.end(),
                        [&](const Copy &c) { return c.form == form && c.id == id; });
}

bool MadeCopies::Has(const QByteArray &bytes, const PictureCopyForm &form) const
{
    return Find(IdentifyPicture(bytes), form) != m_copies.end();
}

void MadeCopies::Keep(const QByteArray &bytes, const PictureCopyForm &form, QImage image)
{
    const PictureId id = IdentifyPicture(bytes);
    if (Find(id, form) != m_copies.end())
        return;
    // Counted before the move below empties `image`.
    m_bytes += image.sizeInBytes();
    m_copies.push_back(Copy{id, form, std::move(image)});
    // Each pass runs only while the store is over its bound. The last may drop even the new copy,
    // when it alone is larger than the bound.
    Shrink(Drop::Taken);
    Shrink(Drop::Unwanted);
    Shrink(Drop::Any);
}

std::optional<QImage> MadeCopies::Take(const QByteArray &bytes, const PictureCopyForm &form)
{
    const auto it = Find(IdentifyPicture(bytes), form);
    if (it == m_copies.end())
        return std::nullopt;
    // A copy taken twice must be added to m_takenBytes once only.
    if (!it->taken) {
        it->taken = true;
        m_takenBytes += it->image.sizeInBytes();
    }
    // The newest of the copies taken: those the page took longest ago go
    // first.
    m_copies.splice(m_copies.end(), m_copies, it);
    // The splice moves the element without copying it, so `it` is still valid here.
    return it->image;
}

void MadeCopies::KeepTaken(const QByteArray &bytes, const PictureCopyForm &form, QImage image)
{
    const PictureId id = IdentifyPicture(bytes);
    // A copy already kept stays as it is, and is not marked as taken here.
    if (Find(id, form) != m_copies.end())
        return;
    const qint64 size = image.sizeInBytes();
    m_bytes += size;
    m_takenBytes += size;
    m_copies.push_back(Copy{id, form, std::move(image), true});
    // Never beyond the bound: the copies not taken yet stay, this one goes
    // too when the others taken do not make room for it.
    Shrink(Drop::Taken);
}

void MadeCopies::ForgetTaken()
{
    for (auto it = m_copies.begin(); it != m_copies.end();) {
        if (it->taken)
            Erase(it++);
        else
            ++it;
    }
}

void MadeCopies::Clear()
{
    // The wanted forms and their total stay, so the bound is the same afterwards.
    m_copies.clear();
    m_bytes = 0;
    m_takenBytes = 0;
}

} // namespace rf::pictures
