// An edit that draws the page again only near the change leaves the page
// picture as a window opening the same document draws it whole, pixel for
// pixel: links stroked with wide dashed pens that the redrawn part cuts,
// and the shadows of picture boxes when memory is short.
#include "form_fixture.h"

#include "app/box_control.h"
#include "app/canvas_timers.h"
#include "app/page_widget.h"
#include "docfile/document_file.h"
#include "platform/memory_info.h"
#include "tests/support/pictures_drawn.h"
#include "tests/support/png_bytes.h"
#include "tests/support/scoped_global.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <random>

namespace {

struct Place
{
    float left, top, width, height;
};

// A document of the boxes at `places`, the links `links` (parent, child)
// and the settings `set` gives it, on a plain page (no grid dots, no paper
// limits), saved at `path`.
void WritePage(const QString &path, const std::vector<Place> &places, const std::vector<std::pair<int, int>> &links,
               const std::function<void(rf::Document &)> &set)
{
    rf::Document doc;
    doc.ResetDefault();
    doc.FondoTipo = 0;
    doc.fondocolor = 0xF4F0E8;
    doc.GridP = false;
    doc.dibujarlimites = false;
    for (size_t i = 1; i < places.size(); ++i)
        doc.AddBoxFromBox0();
    for (size_t i = 0; i < places.size(); ++i) {
        rf::BoxData &b = doc.MutableBox(int(i));
        b.Left = places[i].left;
        b.Top = places[i].top;
        b.Width = places[i].width;
        b.Height = places[i].height;
        b.Caption = QStringLiteral("Cuadro %1").arg(i);
        b.Visible = true;
    }
    for (const auto &[parent, child] : links)
        doc.Ligar(parent, child);
    set(doc);
    ASSERT_TRUE(rf::GuardarEsquema(doc, path, false, {}));
}

using rf::test::PicturesAndShadowsDrawn;

class PartialPixels : public FormFixture
{
protected:
    std::unique_ptr<Form1> Open(const QString &path)
    {
        std::unique_ptr<Form1> f = Started(path);
        f->timer(QStringLiteral("TimerFlash"))->stop();
        QApplication::processEvents();
        return f;
    }

    // The page a fresh window opening what `form` holds now draws, once
    // every picture of it and the shadows made from them arrived.
    QImage FreshPage(Form1 &form)
    {
        const QString path = m_dir.filePath(QStringLiteral("now_%1.qzm").arg(++m_saved));
        form.GuardarEsquema(path, false);
        std::unique_ptr<Form1> fresh = Open(path);
        EXPECT_TRUE(rf::test::WaitFor([&] { return PicturesAndShadowsDrawn(fresh->doc()); }));
        fresh->RedibujarTodo(nullptr, false, 0, false);
        QApplication::processEvents();
        return fresh->cont()->Image().copy();
    }

    // A click on box i's face, through the page's events.
    static void Click(Form1 &form, int i)
    {
        QTest::mouseClick(form.cont(), Qt::LeftButton, {}, form.cuadro(i)->geometry().center());
        QApplication::processEvents();
    }

    // The first pixels where two pages differ, for the message.
    static QString Differences(const QImage &got, const QImage &want)
    {
        if (got.size() != want.size())
            return QStringLiteral("sizes differ");
        QString out;
        int count = 0;
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x)
                if (got.pixel(x, y) != want.pixel(x, y) && ++count <= 5)
                    out += QStringLiteral("(%1, %2) ").arg(x).arg(y);
        return QStringLiteral("%1 pixels differ: %2").arg(count).arg(out);
    }

    QTemporaryDir m_dir;
    int m_saved = 0;
};

} // namespace

// Three boxes, a dashed link two or more pixels wide from box 0 to box 1,
// box 2 lying across it: a new caption on box 2 draws again only around
// box 2, and the part of the link there comes out as the whole page has it.
TEST_F(PartialPixels, AWideDashedLinkCutByThePartDrawnAgainIsAsOnTheWholePage)
{
    ASSERT_TRUE(m_dir.isValid());
    // Places where the toolkit, stroking within the part's bounds, set a
    // pixel or two of the link otherwise.
    struct Case
    {
        int style;  // EstiloLinea
        int width;  // GrosorLinea
        float childLeft, childTop;
        float acrossLeft, acrossTop, acrossWidth;
    };
    const Case cases[] = {
        {1, 2, 6672, 5169, 3544, 2272, 1876}, {1, 2, 7992, 6009, 3184, 2392, 3436},
        {2, 2, 8355, 6240, 3385, 2605, 3865}, {3, 4, 6474, 5043, 3298, 2074, 1642},
        {4, 3, 7100, 4938, 3343, 2059, 1447}, {1, 3, 7100, 5421, 4036, 2668, 2344},
    };
    for (const Case &c : cases) {
        const QString what = QStringLiteral("style %1, %2 px, box 2 at %3, %4")
                                 .arg(c.style)
                                 .arg(c.width)
                                 .arg(c.acrossLeft)
                                 .arg(c.acrossTop);
        const QString path = m_dir.filePath(QStringLiteral("dashed.qzm"));
        WritePage(path,
                  {{300, 600, 1500, 600}, {c.childLeft, c.childTop, 1500, 600}, {c.acrossLeft, c.acrossTop, c.acrossWidth, 700}},
                  {{0, 1}}, [&](rf::Document &d) {
                      d.EstiloLinea = c.style;
                      d.GrosorLinea = c.width;
                      d.TipoLinea = rf::NumeroVariable(0);
                  });
        std::unique_ptr<Form1> form = Open(path);
        Click(*form, 2);
        form->AplicarPropiedad(7, QStringLiteral("Otro texto"));
        QApplication::processEvents();
        const QImage got = form->cont()->Image().copy();
        const QImage want = FreshPage(*form);
        EXPECT_TRUE(got == want) << qPrintable(what) << ": " << qPrintable(Differences(got, want));
    }
}

// Memory short: the window lets go of what its redraws keep after each
// one, a picture box's shadow among them, and the next redraw waits for
// the picture to be read again for it. Once it arrives the page is the
// one a fresh window draws, shadow included, after any edit.
TEST_F(PartialPixels, APictureBoxKeepsItsAlphaShadowAfterEditsWhenMemoryIsShort)
{
    ASSERT_TRUE(m_dir.isValid());
    QImage photo(44, 30, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x * 5, y * 8, (x * y) % 256));
    const QString path = m_dir.filePath(QStringLiteral("photo.qzm"));
    WritePage(path, {{300, 600, 1500, 600}, {3000, 900, 1800, 1200}, {6000, 600, 1500, 600}}, {{0, 1}, {1, 2}},
              [&](rf::Document &d) {
                  d.DoSh = true;
                  d.TipoSombra = 2;
                  rf::BoxData &b = d.MutableBox(1);
                  b.PicArray = rf::test::PngBytes(photo);
                  b.PictureName = QStringLiteral("foto.png");
                  b.UsePicture = true;
              });
    QImage big(2400, 1800, QImage::Format_RGB32);
    for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x)
            big.setPixel(x, y, qRgb((x * y) % 256, (x + 3 * y) % 256, (x ^ y) % 256));
    const QByteArray large = rf::test::PngBytes(big);
    struct Step
    {
        const char *what;
        std::function<void(Form1 &)> edit;
    };
    const Step steps[] = {
        {"click on box 0", [](Form1 &f) { Click(f, 0); }},
        {"arrow key", [](Form1 &f) { QTest::keyClick(f.cont(), Qt::Key_Right); }},
        {"another arrow key", [](Form1 &f) { QTest::keyClick(f.cont(), Qt::Key_Down); }},
        {"click on the picture box", [](Form1 &f) { Click(f, 1); }},
        {"arrow key on the picture box", [](Form1 &f) { QTest::keyClick(f.cont(), Qt::Key_Left); }},
        // A large picture, read long after the small one's shadow.
        {"a large picture put in box 2",
         [&](Form1 &f) {
             f.doc().SetBoxValue(2, rf::BoxProp::PicArray, large);
             f.doc().SetBoxValue(2, rf::BoxProp::PictureName, QStringLiteral("grande.png"));
             f.doc().SetBoxValue(2, rf::BoxProp::UsePicture, true);
             f.RedibujarTodo(nullptr, false, 0, false);
         }},
        {"arrow key after it", [](Form1 &f) { QTest::keyClick(f.cont(), Qt::Key_Right); }},
    };
    // The pages a fresh window draws after each step, memory being plenty.
    std::vector<QImage> wanted;
    {
        std::unique_ptr<Form1> form = Open(path);
        ASSERT_TRUE(rf::test::WaitFor([&] { return PicturesAndShadowsDrawn(form->doc()); }));
        for (const Step &step : steps) {
            step.edit(*form);
            QApplication::processEvents();
            wanted.push_back(FreshPage(*form));
        }
    }

    const auto shortNow = rf::test::ScopedReplace(rf::MemoryShortTest(), std::function<bool()>([] { return true; }));
    std::unique_ptr<Form1> form = Open(path);
    for (size_t k = 0; k < std::size(steps); ++k) {
        steps[k].edit(*form);
        QApplication::processEvents();
        // The picture read again for the shadow arrives; nothing else is
        // done to the window meanwhile.
        rf::test::WaitFor([&] { return form->cont()->Image() == wanted[k]; });
        const QImage got = form->cont()->Image();
        EXPECT_TRUE(got == wanted[k]) << steps[k].what << ": " << qPrintable(Differences(got, wanted[k]));
    }
}


// Seeded random edits through the window on a sparse, a dense and a busy
// page (dashed wide links, every shadow kind, pictures), memory short at
// some of the steps: after each step, once the pictures it waits for
// arrived, the page is the one a fresh window opening the same document
// draws.
TEST_F(PartialPixels, RandomEditsLeaveThePageAFreshWindowDraws)
{
    ASSERT_TRUE(m_dir.isValid());
    struct Kind
    {
        const char *what;
        int columns, rows;
        float gapX, gapY;
        double shadow, lineType;
        int style, width;
        int pictureEvery;  // 0: none
    };
    const Kind kinds[] = {
        {"sparse", 4, 3, 600, 450, 2, 0, 1, 2, 0},
        {"dense", 5, 4, 0, -15, 1, 1, 3, 3, 0},
        {"busy", 6, 4, 90, 60, 2, 0, 4, 2, 4},
        {"busy, stepped shadows", 5, 4, 60, 30, 0, 7, 2, 4, 3},
    };
    QImage photo(36, 24, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x * 7, y * 10, (x * y) % 256));
    std::mt19937 rng(76);
    for (const Kind &kind : kinds) {
        std::vector<Place> places;
        std::vector<std::pair<int, int>> links;
        for (int i = 0; i < kind.columns * kind.rows; ++i) {
            const int c = i % kind.columns, r = i / kind.columns;
            places.push_back({300 + c * (1500 + kind.gapX), 300 + r * (600 + kind.gapY), 1500, 600});
            if (i > 0)
                links.emplace_back(i >= kind.columns ? i - kind.columns : i - 1, i);
        }
        const QString path = m_dir.filePath(QStringLiteral("random.qzm"));
        WritePage(path, places, links, [&](rf::Document &d) {
            d.DoSh = true;
            d.TipoSombra = kind.shadow;
            d.TipoLinea = rf::NumeroVariable(kind.lineType);
            d.EstiloLinea = kind.style;
            d.GrosorLinea = kind.width;
            d.Flechas = true;
            for (int i = 0; kind.pictureEvery > 0 && i < d.Count(); i += kind.pictureEvery) {
                rf::BoxData &b = d.MutableBox(i);
                b.PicArray = rf::test::PngBytes(photo.scaled(36 + i, 24));
                b.PictureName = QStringLiteral("foto_%1.png").arg(i);
                b.UsePicture = true;
            }
        });
        std::unique_ptr<Form1> form = Open(path);
        ASSERT_TRUE(rf::test::WaitFor([&] { return PicturesAndShadowsDrawn(form->doc()); })) << kind.what;
        for (int step = 0; step < 12; ++step) {
            const int box = int(rng() % uint32_t(form->doc().Count()));
            const bool memoryShort = rng() % 3 == 0;
            const auto memory =
                rf::test::ScopedReplace(rf::MemoryShortTest(), std::function<bool()>([memoryShort] { return memoryShort; }));
            QString what = QStringLiteral("%1, step %2, box %3%4")
                               .arg(QString::fromLatin1(kind.what))
                               .arg(step)
                               .arg(box)
                               .arg(memoryShort ? QStringLiteral(", memory short") : QString());
            switch (rng() % 4) {
            case 0:
                Click(*form, box);
                what += QStringLiteral(": click");
                break;
            case 1: {
                Click(*form, box);
                const Qt::Key keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
                QTest::keyClick(form->cont(), keys[rng() % 4]);
                what += QStringLiteral(": arrow key");
                break;
            }
            case 2:
                Click(*form, box);
                form->AplicarPropiedad(7, QStringLiteral("Texto %1").arg(step));
                what += QStringLiteral(": caption");
                break;
            default: {
                const QPoint at = form->cuadro(box)->geometry().center();
                const QPoint by(int(rng() % 15) - 7, int(rng() % 11) - 5);
                QTest::mousePress(form->cont(), Qt::LeftButton, {}, at);
                QTest::mouseMove(form->cont(), at + by);
                QTest::mouseRelease(form->cont(), Qt::LeftButton, {}, at + by);
                what += QStringLiteral(": drag");
                break;
            }
            }
            QApplication::processEvents();
            const QImage want = FreshPage(*form);
            rf::test::WaitFor([&] { return form->cont()->Image() == want; });
            const QImage got = form->cont()->Image();
            EXPECT_TRUE(got == want) << qPrintable(what) << ": " << qPrintable(Differences(got, want));
        }
    }
}
