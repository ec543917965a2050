/*
 * Converts between UTF-16 text and single bytes: outside 0x80-0x9F a byte equals its character's
 * value, and inside it one table serves both ways, indexed when reading and searched when writing.
 */
#include "platform/cp1252.h"

namespace rf {
namespace {

// Unicode of bytes 0x80-0x9F; the unassigned ones map to themselves.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

inline char16_t byteToUnicode(unsigned char b)
{
    return (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : char16_t(b);
}

// -1 when the character has no byte.
inline int unicodeToByte(char16_t u)
{
    // U+0080 to U+009F must go through the table: U+0081 finds its own byte there, while U+0080
    // gives -1, since byte 0x80 belongs to U+20AC.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u)
            return 0x80 + i;
    return -1;
}

} // namespace

QByteArray toCp1252(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            // One character outside the basic plane: one '?'.
            out.append('?');
            ++i;
            continue;
        }
        // A surrogate without its partner has no table entry either, so it also ends as one '?'.
        const int b = unicodeToByte(c.unicode());
        out.append(b < 0 ? '?' : char(b));
    }
    return out;
}

QString fromCp1252(const char *data, qsizetype size)
{
    // The buffer starts unfilled; the loop must write all `size` characters, one per byte.
    QString out(size, Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < size; ++i)
        d[i] = QChar(byteToUnicode(static_cast<unsigned char>(data[i])));
    return out;
}

QString fromCp1252(const QByteArray &bytes)
{
    return fromCp1252(bytes.constData(), bytes.size());
}

bool fitsCp1252(const QString &text)
{
    for (QChar c : text)
        if (unicodeToByte(c.unicode()) < 0)
            return false;
    return true;
}

} // namespace rf
