// libs: render docfile testmessages
// A document's geometry comes from anywhere (huge, negative, NaN, infinite
// positions and sizes, pen widths, shadow offsets): any document that reads
// must draw without undefined behaviour in every stage of the full redraw,
// on the screen surface (plain and anti-aliased) and on the printer surface.
// The page is a small picture that never grows, so that each input costs
// little whatever page size the document asks for.
#include "docfile/document_file.h"
#include "graphics/cont.h"
#include "graphics/print_surface.h"
#include "model/document.h"
#include "pictures/picture_decoder.h"
#include "render/redraw.h"
#include "tests/support/redraw_hooks.h"
#include "tests/fuzz/document_fuzz_start.h"
#include "tests/support/scripted_messages.h"

#include <QGuiApplication>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    rf::test::StartDocumentFuzzing(argc, argv);
    // Pictures Qt cannot read end in the placeholder, without a helper process.
    rf::pictures::SetPictureDecoderProgram(QStringLiteral("/nonexistent/ramifloxia-picdecode"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    rf::PropertyBag bag;
    QString damage;
    if (!rf::ReadReadableContainer(bytes, &bag, &damage))
        return 0;
    rf::Document doc;
    doc.ResetDefault();
    QStringList skipped;
    if (!rf::CargarRBF(bag, doc, nullptr, nullptr, &skipped))
        return 0;
    // No file of the machine is read as the page's background picture.
    doc.ImgFondoRuta.clear();

    QImage page(160, 120, QImage::Format_RGB32);
    page.fill(Qt::white);
    rf::render::RedrawHooks hooks;
    hooks.OnCls = [&page] { page.fill(Qt::white); };
    hooks.OnSetPageBackColor = [&page](int32_t c) { page.fill(rf::OleColorToQColor(c)); };
    // The input's length picks the surface, so every document meets each.
    switch (size % 3) {
    case 0: {
        rf::clsCont screen(&page, rf::DecidedGDIP{false});
        rf::render::RedibujarTodo(doc, screen, hooks);
        break;
    }
    case 1: {
        rf::clsCont smooth(&page, rf::DecidedGDIP{true});
        rf::render::RedibujarTodo(doc, smooth, hooks);
        break;
    }
    default: {
        rf::clsPrint printer(&page, QSizeF(160 * 15, 120 * 15));
        rf::render::RedibujarTodo(doc, printer, hooks, true, rf::kRedrawForPrint);
        break;
    }
    }
    return 0;
}
