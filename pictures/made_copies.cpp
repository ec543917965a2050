#include "pictures/made_copies.h"

#include "platform/byte_buffers.h"

#include <QPainter>

#include <algorithm>

namespace rf::pictures {

QImage StretchedPicture(const QImage &image, const PictureCopyForm &form)
{
    QImage out(form.size, QImage::Format_RGB32);
    if (out.isNull())
        return out;
    out.fill(QColor::fromRgba(form.back));
    if (!image.isNull()) {
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform, form.smooth);
        p.drawImage(QRect(QPoint(0, 0), form.size), image);
    }
    return out;
}

qint64 CopyBytes(const PictureCopyForm &form)
{
    return qint64(std::max(0, form.size.width())) * std::max(0, form.size.height()) * 4;
}

void MadeCopies::SetWanted(qint64 bytes)
{
    m_wanted = std::max<qint64>(0, bytes);
}

qint64 MadeCopies::Bound() const
{
    return std::max(kLeastBytes, m_wanted);
}

std::list<MadeCopies::Copy>::const_iterator MadeCopies::Find(const QByteArray &bytes,
                                                           const PictureCopyForm &form) const
{
    return std::find_if(m_copies.begin(), m_copies.end(),
                        [&](const Copy &c) { return c.form == form && SameBytes(c.bytes, bytes); });
}

bool MadeCopies::Has(const QByteArray &bytes, const PictureCopyForm &form) const
{
    return Find(bytes, form) != m_copies.end();
}

void MadeCopies::Keep(const QByteArray &bytes, const PictureCopyForm &form, QImage image)
{
    if (Has(bytes, form))
        return;
    m_bytes += image.sizeInBytes();
    m_copies.push_back(Copy{bytes, form, std::move(image)});
    while (m_bytes > Bound() && !m_copies.empty()) {
        m_bytes -= m_copies.front().image.sizeInBytes();
        m_copies.pop_front();
    }
}

std::optional<QImage> MadeCopies::Take(const QByteArray &bytes, const PictureCopyForm &form)
{
    const auto it = Find(bytes, form);
    if (it == m_copies.end())
        return std::nullopt;
    QImage image = it->image;
    m_bytes -= image.sizeInBytes();
    m_copies.erase(it);
    return image;
}

void MadeCopies::Clear()
{
    m_copies.clear();
    m_bytes = 0;
}

} // namespace rf::pictures
