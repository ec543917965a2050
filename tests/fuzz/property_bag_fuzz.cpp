// libs: docfile model platform
// Feeds arbitrary bytes to the named-value container's reader. Whatever is
// accepted must write back byte for byte, and every value must survive the
// reading conversions; nested byte arrays are read as containers too.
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Exercise(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), 0);
    return 0;
}
