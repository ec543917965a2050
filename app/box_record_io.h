#pragma once
// Box records and named-value containers of the document files, for the
// box clipboard (`Copiar`, `Pegar`): a box becomes its record with
// `CopyProp` (without selection state) and a record becomes a box with
// `ApplyBoxProp` (picture included; the box is told once, as replaced);
// the container is a PropertyBag.
#include "model/box_clipboard.h"

namespace rf {

class DocfileRecords : public BoxRecordIo {
public:
    QByteArray CopyProp(const Document &doc, int index) override;
    bool ApplyBoxProp(Document &doc, int index, const QByteArray &record) override;
    QByteArray WriteContainer(const QList<NamedValue> &values) override;
    std::optional<QList<NamedValue>> ReadContainer(const QByteArray &bytes) override;
};

}  // namespace rf
