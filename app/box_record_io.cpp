#include "app/box_record_io.h"

#include "docfile/box_record.h"
#include "docfile/property_bag.h"

namespace rf {

QByteArray DocfileRecords::CopyProp(const Document &doc, int index)
{
    return rf::CopyProp(doc, index, false);
}

bool DocfileRecords::ApplyBoxProp(Document &doc, int index, const QByteArray &record)
{
    if (!doc.IsValidIndex(index))
        return false;
    // The record is applied to the box's data and the box is told once, as
    // replaced, instead of once for every value: a paste of many boxes
    // would otherwise refresh each face some thirty times.
    const QStringList version = doc.VersionActual;
    const bool applied = rf::ApplyBoxProp(doc.MutableBox(index), record, false, true, version);
    doc.NotifyBoxReplaced(index);
    return applied;
}

QByteArray DocfileRecords::WriteContainer(const QList<NamedValue> &values)
{
    PropertyBag bag;
    for (const NamedValue &v : values)
        bag.WriteProperty(v.name, v.value);
    return bag.Contents();
}

std::optional<QList<NamedValue>> DocfileRecords::ReadContainer(const QByteArray &bytes)
{
    PropertyBag bag;
    if (!bag.SetContents(bytes))
        return std::nullopt;
    QList<NamedValue> out;
    for (const QString &name : bag.Names())
        out.append({name, bag.ReadProperty(name)});
    return out;
}

}  // namespace rf
