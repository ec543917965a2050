#pragma once
// Byte arrays as buffers: pictures are shared between a document, its undo
// copies and the page's kept copies, and told apart by their buffers first.
#include <QByteArray>

namespace rf {

// The same bytes: one shared buffer, or equal bytes (compared only when the
// buffers differ).
inline bool SameBytes(const QByteArray &a, const QByteArray &b)
{
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

// Whether the bytes live in a buffer of their own, which sharing keeps as it
// is, rather than being a view of bytes held elsewhere (fromRawData).
inline bool OwnsBuffer(QByteArray bytes)
{
    return bytes.data_ptr().isMutable();
}

} // namespace rf
