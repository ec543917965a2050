// libs: docfile model platform
// Feeds arbitrary bytes to the named-value container's readers. Whatever is
// accepted must write back byte for byte, and every value must survive the
// reading conversions; nested byte arrays are read as containers too. What
// the salvaging reader keeps is a sound container.
#include "docfile/property_bag.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Exercise(const QByteArray &bytes, int depth)
{
    rf::PropertyBag bag;
    QString error;
    if (!bag.SetContents(bytes, &error)) {
        if (error.isEmpty())
            std::abort();  // a refusal always says why
        return;
    }
    if (bag.Contents() != bytes)
        std::abort();  // accepted bytes must round-trip exactly
    for (const QString &name : bag.Names()) {
        const QVariant v = bag.ReadProperty(name);
        (void)rf::ToInt16(v);
        (void)rf::ToInt32(v);
        (void)rf::ToByte(v);
        (void)rf::ToSingle(v);
        (void)rf::ToDouble(v);
        (void)rf::ToBool(v);
        (void)rf::ToText(v);
        if (depth < 4 && v.metaType().id() == QMetaType::QByteArray)
            Exercise(v.toByteArray(), depth + 1);
    }
}

}  // namespace

// What the salvaging reader keeps of any bytes is a sound container: it
// writes back and reads strictly to the same; on sound bytes it is the
// strict reader.
void Salvage(const QByteArray &bytes)
{
    rf::PropertyBag strict;
    const bool sound = strict.SetContents(bytes);
    rf::PropertyBag bag;
    QString damage;
    if (!bag.SetReadableContents(bytes, &damage)) {
        if (sound)
            std::abort();
        return;
    }
    if (sound && (!damage.isEmpty() || bag.Contents() != bytes))
        std::abort();
    if (!sound && damage.isEmpty())
        std::abort();  // damage is always told
    rf::PropertyBag again;
    if (!again.SetContents(bag.Contents()) || again.Contents() != bag.Contents())
        std::abort();

    // Read in place (the values left in a buffer of their own), the same
    // container; taking every value out leaves nothing behind.
    QByteArray own(bytes.constData(), bytes.size());
    rf::PropertyBag placed;
    QString placedDamage;
    if (!placed.SetReadableContentsInPlace(own, &placedDamage) || placedDamage != damage
        || placed.Contents() != bag.Contents())
        std::abort();
    // Values compared as they are stored (a NaN equals itself there).
    const auto stored = [](const QVariant &v) {
        rf::PropertyBag one;
        one.WriteProperty(QStringLiteral("v"), v);
        return one.Contents();
    };
    for (const QString &name : bag.Names()) {
        const QVariant read = placed.ReadProperty(name);
        if (stored(placed.TakeProperty(name)) != stored(read))
            std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    Exercise(bytes, 0);
    Salvage(bytes);
    return 0;
}
