// libs: graphics model platform
// Caption fitting of 1 000 boxes, as one flattening of a large diagram does:
// each caption searched, wrapped and printed on the page surface.
#include "graphics/cont.h"
#include "graphics/fittext.h"

#include <QGuiApplication>
#include <QImage>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// The seed is fixed and the unsigned arithmetic wraps, so every call builds the same captions and
// runs stay comparable.
QStringList Captions()
{
    const QStringList words = {"Nuevo", "cuadro", "de", "texto", "con", "palabras", "largas",
                               "organigrama", "departamento", "A", "-", "sub-división", "x"};
    QStringList out;
    uint32_t seed = 12345;
    for (int i = 0; i < 1000; ++i) {
        QString caption;
        seed = seed * 1103515245u + 12345u;
        // The upper half of the seed is used because the low bits of such a generator repeat
        // quickly. The first draw gives 54236, and 54236 % 12 + 1 makes nine words.
        const int n = 1 + int((seed >> 16) % 12);
        for (int w = 0; w < n; ++w) {
            seed = seed * 1103515245u + 12345u;
            if (!caption.isEmpty())
                caption += (seed >> 28) == 0 ? QStringLiteral("\r\n") : QStringLiteral(" ");
            caption += words.at(int((seed >> 16) % words.size()));
        }
        out << caption;
    }
    return out;
}

// Fonts need a GUI application; the offscreen platform serves without a display.
void EnsureApplication()
{
    // These are static because QGuiApplication keeps referring to argc and argv for as long as it
    // lives.
    static int argc = 1;
    static char name[] = "fittext_bench";
    static char *argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) {
        // The platform is read when the application is constructed, so it must be set before that;
        // a value already in the environment wins.
        if (!std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static QGuiApplication app(argc, argv);
    }
}

void BM_FitText1000Captions(benchmark::State &state)
{
    EnsureApplication();
    const QStringList captions = Captions();
    QImage page(800, 600, QImage::Format_RGB32);
    page.fill(Qt::white);
    rf::clsCont cont(&page);
    cont.setFontName(QStringLiteral("DejaVu Sans"));
    const bool autoSize = state.range(0) != 0;
    for (auto _ : state) {
        int printed = 0;
        for (int i = 0; i < captions.size(); ++i) {
            // The captions share 30 places, five across and six down, and later ones print over
            // earlier ones: i = 37 falls in column 2, row 7 % 6 = 1, at (4800, 1200).
            const float x = float((i % 5) * 2400);
            const float y = float(((i / 5) % 6) * 1200);
            printed += rf::modTextFit::FitText(cont, captions.at(i), i % 3, x, y, 60, 2250, 1050,
                                               autoSize ? -1 : 9)
                           ? 1
                           : 0;
        }
        // Using the count keeps the compiler from discarding the work that produced it.
        benchmark::DoNotOptimize(printed);
    }
    state.SetItemsProcessed(state.iterations() * captions.size());
}
BENCHMARK(BM_FitText1000Captions)->Arg(1)->Arg(0)->ArgName("autosize")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
