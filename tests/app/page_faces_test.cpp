// What the page shows of its boxes: every visible face at its place, in the
// boxes' window order (not their index order), with the selection outline,
// the remark outline, the marked (inverted) area and the resize handle, and
// the page's size grip over them. The page is compared with a reference
// picture taken from this very document; the boxes have no captions, so the
// picture does not depend on the fonts of the machine.
#include "form_fixture.h"

#include "app/box_control.h"
#include "app/page_widget.h"
#include "platform/dispatch.h"

#include <QApplication>
#include <QImage>

namespace {

constexpr auto kReference = RAMIFLOXIA_SOURCE_DIR "/tests/app/fixtures/page_faces.png";

class PageFaces : public FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        form = Started();
    }
    void TearDown() override
    {
        form.reset();
        FormFixture::TearDown();
    }

    // A small diagram: overlapping boxes of every shape, one see-through,
    // one hidden, one selected, one remarked, one marked, linked, and a
    // window order that differs from the index order.
    void BuildDiagram()
    {
        rf::Document &d = form->doc();
        for (int i = 0; i < 5; ++i)
            form->NuevoCuadro(99);
        ASSERT_EQ(d.Count(), 6);
        struct Place
        {
            float left, top, width, height;
            qint16 shape;
            qint32 back;
        } places[] = {
            {300, 300, 2400, 1200, 1, 0x9AE3FC}, {1800, 900, 2100, 1500, 2, 0x4060E0},
            {3300, 300, 1800, 1800, 0, 0x60C060}, {2700, 1800, 1950, 1350, 3, 0xC08040},
            {600, 2400, 1500, 900, 0, 0x2020A0},  {4500, 2700, 1800, 1050, 1, 0xF0F0F0},
        };
        for (int i = 0; i < 6; ++i) {
            qzmBox *b = form->cuadro(i);
            b->setCaption(QString());
            b->setShape(places[i].shape);
            b->setBackColor(places[i].back);
            b->Move(places[i].left, places[i].top, places[i].width, places[i].height);
        }
        form->cuadro(2)->setTRANSPARENT(true);
        form->cuadro(4)->setVisibleValue(false);
        form->Ligar(0, 1);
        form->Ligar(0, 3);
        form->Ligar(1, 5);
        d.QuitarSele();
        form->cuadro(1)->setBorderStyle(1);
        form->cuadro(5)->setBorderStyle(1);
        form->cuadro(3)->setRemarked(true);
        // Box 1 goes behind the others and box 0 comes in front, by name.
        rf::Dispatch::call(form->cuadro(1), QStringLiteral("ZOrder"), {1});
        rf::Dispatch::call(form->cuadro(0), QStringLiteral("ZOrder"), {0});
        form->RedibujarTodo(nullptr, false, 0, false);
        form->cuadro(5)->Mark(true);
        QApplication::processEvents();
    }

    QImage PageShot() const
    {
        return form->cont()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    std::unique_ptr<Form1> form;
};

} // namespace

TEST_F(PageFaces, ThePageShowsTheBoxesAsTheReferencePicture)
{
    BuildDiagram();
    const QImage shot = PageShot();
    const QString out = qEnvironmentVariable("RAMIFLOXIA_WRITE_PAGE_FACES");
    if (!out.isEmpty()) {
        ASSERT_TRUE(shot.save(out));
        GTEST_SKIP() << "reference written to " << out.toStdString();
    }
    QImage want(QString::fromLatin1(kReference));
    ASSERT_FALSE(want.isNull());
    want = want.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), want.size());
    int differ = 0;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            if (shot.pixel(x, y) != want.pixel(x, y) && differ++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << shot.pixel(x, y) << " want "
                              << want.pixel(x, y);
    EXPECT_EQ(differ, 0);
}
