#pragma once
// Identities of picture bytes, made once per buffer.
#include <QByteArray>
#include <QtGlobal>

#include <cstddef>

namespace rf::pictures {

// The identity of a picture's bytes: a hash of them (with the process's
// random seed, so that bytes made to collide with another picture's would
// have to guess it) and their length. Equal bytes in any buffer have one
// identity. The picture cache, the batches, the background decoding and the
// copies made for the page know a picture by it.
struct PictureId
{
    size_t hash = 0;
    qsizetype size = 0;
    bool operator==(const PictureId &) const = default;
};
size_t qHash(const PictureId &id, size_t seed = 0);

// The identity of `bytes`, worked out once per buffer: a box's picture
// bytes are implicitly shared, and while the record of identities keeps a
// reference to a buffer it cannot change (a write detaches) nor go, so the
// same address and length mean the same bytes and a redraw reads no byte of
// them. A new buffer (a document opened, a picture pasted or chosen, an
// undo level read back) is hashed once, when it is first asked for. Bytes
// that do not own their buffer (raw data) are hashed at each call. Run on
// the window's thread.
PictureId IdentifyPicture(const QByteArray &bytes);
// Lets go of the buffers that only the record still holds (the boxes that
// held them are gone or hold other bytes); the record does so itself as it
// grows.
void ForgetUnusedPictureBuffers();
// Buffers whose identity is kept now.
int KnownPictureBuffers();

} // namespace rf::pictures
