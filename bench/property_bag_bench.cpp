// libs: docfile model platform
// The container's byte form for a large document: 2000 box records with
// extra properties and a small picture each, nested in one document.
#include "docfile/property_bag.h"

#include <benchmark/benchmark.h>

namespace {

QByteArray LargeDocument()
{
    rf::PropertyBag doc;
    doc.WriteProperty("ramifloxia", "ramifloxia-binary");
    doc.WriteProperty("boxcount", QVariant::fromValue<qint16>(1999));
    for (int i = 0; i < 2000; ++i) {
        rf::PropertyBag extra;
        extra.WriteProperty("count", 1);
        extra.WriteProperty("key1", "url");
        extra.WriteProperty("c1", QStringLiteral("http://example.org/%1").arg(i));
        rf::PropertyBag record;
        record.WriteProperty("caption", QStringLiteral("Box %1").arg(i));
        record.WriteProperty("left", float(i * 120));
        record.WriteProperty("picture", QByteArray(4096, char(i)));
        record.WriteBag("properties", extra);
        doc.WriteBag(QStringLiteral("box%1").arg(i), record);
        doc.WriteProperty(QStringLiteral("bind%1").arg(i), QStringLiteral("%1,%2").arg(i).arg(i + 1));
    }
    return doc.Contents();
}

void BM_SetContents(benchmark::State &state)
{
    const QByteArray bytes = LargeDocument();
    for (auto _ : state) {
        rf::PropertyBag bag;
        benchmark::DoNotOptimize(bag.SetContents(bytes));
        // Read every record back as a container, as the document reader does.
        for (int i = 0; i < 2000; ++i) {
            rf::PropertyBag record;
            benchmark::DoNotOptimize(bag.ReadBag(QStringLiteral("box%1").arg(i), &record));
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_SetContents)->Unit(benchmark::kMillisecond);

void BM_Contents(benchmark::State &state)
{
    rf::PropertyBag bag;
    bag.SetContents(LargeDocument());
    for (auto _ : state)
        benchmark::DoNotOptimize(bag.Contents());
}
BENCHMARK(BM_Contents)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
