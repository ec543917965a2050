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
#include "render/stages.h"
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
protected:
    // Saves a diagram of `pictures` picture boxes far apart, alpha shadows
    // on, and the plain default box when none.
    QString Diagram(const QString &name, int pictures)
    {
        rf::Document d;
        d.ResetDefault();
        d.DoSh = true;
        d.TipoSombra = 2;
        for (int i = 1; i < pictures; ++i)
            d.AddBoxFromBox0();
        for (int i = 0; i < pictures; ++i) {
            rf::BoxData &b = d.MutableBox(i);
            b.Visible = true;
            b.Left = float(300 + 6000 * i);
            b.Top = 300;
            b.PicArray = Photo(i);
            b.PictureName = QStringLiteral("foto%1.png").arg(i);
            b.UsePicture = true;
        }
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(rf::GuardarEsquema(d, path, false, {}));
        return path;
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ShadowReadAgain, APictureShadowLostWithItsCopyComesBackWithoutAnEdit)
{
    // Each picture arrives after the redraw that asked for it.
    const rf::pictures::DecodingPace pace = rf::pictures::CurrentDecodingPace();
    rf::pictures::SetDecodingPace({50, 0});
    const rf::test::ScopedRestore restorePace([pace] { rf::pictures::SetDecodingPace(pace); });

    ASSERT_TRUE(m_dir.isValid());
    auto form = Started(Diagram(QStringLiteral("fotos.qzm"), 2));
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

    const QString now = m_dir.filePath(QStringLiteral("now.qzm"));
    rf::Document copy = form->doc();
    ASSERT_TRUE(rf::GuardarEsquema(copy, now, false, {}));
    auto fresh = Started(now);
    ASSERT_TRUE(rf::test::WaitFor([&] { return rf::test::PicturesAndShadowsDrawn(fresh->doc()); }));
    fresh->RedibujarTodo(nullptr, false, 0, false);
    EXPECT_TRUE(page == fresh->cont()->Image());
}

// The alpha shadows are kept for the windows together: a second window's
// page drawn whole lets go of none that the first window's page shows.
TEST_F(ShadowReadAgain, AnotherWindowsRedrawKeepsThisWindowsShadows)
{
    ASSERT_TRUE(m_dir.isValid());
    auto first = Started(Diagram(QStringLiteral("fotos.qzm"), 2));
    ASSERT_TRUE(rf::test::WaitFor([&] { return rf::test::PicturesAndShadowsDrawn(first->doc()); }));
    auto second = Started(Diagram(QStringLiteral("sin_fotos.qzm"), 0));
    second->RedibujarTodo(nullptr, false, 0, false);
    for (int i = 0; i < first->doc().Count(); ++i)
        EXPECT_FALSE(rf::render::ShadowCopyWanted(first->doc(), i)) << "box " << i;
}
