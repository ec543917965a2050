// A picture box's alpha shadow that the page still lacks once the pictures
// that arrived are drawn is read again: memory being short, the copy it is
// made from may be let go of before the page took it, and nothing else
// would bring it back before the next edit.
#include "form_fixture.h"

#include "app/page_widget.h"
#include "docfile/document_file.h"
#include "model/document.h"
#include "pictures/decoding_pace.h"
#include "platform/dispatch.h"
#include "platform/memory_info.h"
#include "render/shadows.h"
#include "tests/support/pictures_drawn.h"
#include "tests/support/png_bytes.h"
#include "tests/support/scoped_global.h"
#include "tests/support/wait.h"

#include <QImage>
#include <QTemporaryDir>

#include <memory>
#include <utility>

namespace {

QByteArray Photo(int n)
{
    QImage photo(48, 32, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb((x * 5 + n * 70) % 256, (y * 7 + n * 30) % 256, (x * y) % 256));
    return rf::test::PngBytes(photo);
}

class ShadowReadAgain : public FormFixture
{
};

} // namespace

TEST_F(ShadowReadAgain, APictureShadowLostWithItsCopyComesBackWithoutAnEdit)
{
    // Each picture arrives after the redraw that asked for it.
    const rf::pictures::DecodingPace pace = rf::pictures::CurrentDecodingPace();
    rf::pictures::SetDecodingPace({50, 0});
    const rf::test::ScopedRestore restorePace([pace] { rf::pictures::SetDecodingPace(pace); });

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("fotos.qzm"));
    {
        // Two picture boxes far apart, alpha shadows on.
        rf::Document d;
        d.ResetDefault();
        d.DoSh = true;
        d.TipoSombra = 2;
        d.AddBoxFromBox0();
        for (int i = 0; i < 2; ++i) {
            rf::BoxData &b = d.MutableBox(i);
            b.Visible = true;
            b.Left = float(300 + 6000 * i);
            b.Top = 300;
            b.PicArray = Photo(i);
            b.PictureName = QStringLiteral("foto%1.png").arg(i);
            b.UsePicture = true;
        }
        ASSERT_TRUE(rf::GuardarEsquema(d, path, false, {}));
    }
    auto form = Started(path);
    ASSERT_TRUE(rf::test::WaitFor([&] { return rf::test::PicturesAndShadowsDrawn(form->doc()); }));

    // The shadows kept for the windows together are let go of (another
    // window drew its page without shadows), and memory runs short for
    // this window's redraws.
    rf::render::ClearAlphaShadowCache();
    auto old = std::exchange(rf::MemoryShortTest(), [&] { return form->RedrawsUnderWay() > 0; });
    const rf::test::ScopedRestore restoreMemory([old] { rf::MemoryShortTest() = old; });

    // Box 0's picture changes: the page is drawn again around it, and box
    // 1's shadow copy, made when the diagram opened, goes at the end of
    // that redraw, before any redraw took it.
    QObject *box = rf::Dispatch::call(form.get(), QStringLiteral("cuadro"), {0}).value<QObject *>();
    ASSERT_TRUE(box);
    rf::Dispatch::call(box, QStringLiteral("PicArray"), {Photo(7)}, rf::CallKind::Let);
    rf::Dispatch::call(form.get(), QStringLiteral("RedibujarTodo"), {}, rf::CallKind::Method);

    // Both shadows come, box 1's without another edit.
    EXPECT_TRUE(rf::test::WaitFor([&] { return rf::test::PicturesAndShadowsDrawn(form->doc()); }, 20000));
    const QImage page = form->cont()->Image().copy();
    rf::MemoryShortTest() = old;

    const QString now = dir.filePath(QStringLiteral("now.qzm"));
    rf::Document copy = form->doc();
    ASSERT_TRUE(rf::GuardarEsquema(copy, now, false, {}));
    auto fresh = Started(now);
    ASSERT_TRUE(rf::test::WaitFor([&] { return rf::test::PicturesAndShadowsDrawn(fresh->doc()); }));
    fresh->RedibujarTodo(nullptr, false, 0, false);
    EXPECT_TRUE(page == fresh->cont()->Image());
}
