// Many boxes as large as a small page: a large face keeps only what was
// shown of it, within the store of such parts all faces share, and the
// window shows what faces keeping every pixel show, after edits of one box
// too. A plain box's face is drawn again from its fill; a face that copies
// the page (the new box's rounded shape, an ellipse) keeps the page under
// it as tiles, a small part of its area.
#include "form_fixture.h"

#include "app/box_control.h"
#include "app/face_store.h"
#include "app/page_widget.h"
#include "tests/support/scoped_global.h"

#include <QApplication>
#include <QImage>
#include <QTimer>

#include <string>

namespace {

constexpr int kBoxes = 80;
// Each box 700 x 520 pixels, one a step right of and below the one before:
// every face shows along the edge of the ones over it.
constexpr float kWidth = 700 * 15, kHeight = 520 * 15, kStep = 3 * 15;

// The boxes plain rectangles, or of the new box's shape with every tenth
// an ellipse.
class LargeFaces : public FormFixture, public ::testing::WithParamInterface<bool>
{
protected:
    // A window made as the program makes it, the boxes made in it; the
    // faces drawn from then on keep every pixel unless `sparse`.
    std::unique_ptr<Form1> Build(bool sparse)
    {
        const bool plain = GetParam();
        const auto restore = Sparse(sparse);
        auto f = Started();
        // The remark outline blinks: it stays as set while the page is read.
        f->timer(QStringLiteral("TimerFlash"))->stop();
        while (f->doc().Count() < kBoxes)
            f->NuevoCuadro(99);
        for (int i = 0; i < kBoxes; ++i) {
            qzmBox *b = f->cuadro(i);
            // Plain rectangles: their faces copy nothing of the page.
            if (plain)
                b->setShape(0);
            else if (i % 10 == 5)
                b->setShape(2);
            b->setCaption(QStringLiteral("Cuadro %1").arg(i));
            b->setBackColor(qint32(0x203040 + i * 0x020301));
            b->Move(240 + i * kStep, 240 + i * kStep, kWidth, kHeight);
        }
        f->doc().QuitarSele();
        // Box 70 shown selected, box 60 remarked, box 50 with the error
        // hatch, box 40 grown while it does not repaint.
        f->cuadro(70)->setBorderStyle(1);
        f->cuadro(60)->setRemarked(true);
        QApplication::processEvents();
        f->cuadro(50)->errCtl();
        f->cuadro(40)->setLetUpdate(false);
        f->cuadro(40)->setWidth(kWidth + 900);
        f->cuadro(40)->setHeight(kHeight - 600);
        QApplication::processEvents();
        return f;
    }

    // Faces drawn in this scope keep every pixel unless `sparse`.
    [[nodiscard]] static rf::test::ScopedRestore Sparse(bool sparse)
    {
        const bool before = qzmBox::SparseFaces(sparse);
        return rf::test::ScopedRestore([before] { qzmBox::SparseFaces(before); });
    }

    static QImage Page(Form1 &f)
    {
        QApplication::processEvents();
        return f.cont()->grab().toImage();
    }

    static qint64 KeptPixels(Form1 &f)
    {
        qint64 n = 0;
        for (int i = 0; i < f.doc().Count(); ++i)
            n += f.cuadro(i)->KeptPixels();
        return n;
    }

    static qint64 KeptTileBytes(Form1 &f)
    {
        qint64 n = 0;
        for (int i = 0; i < f.doc().Count(); ++i)
            n += f.cuadro(i)->KeptTileBytes();
        return n;
    }
};

TEST_P(LargeFaces, KeepWhatIsShownWithinTheStoreAndShowTheSamePixels)
{
    const qint64 facePixels = qint64(kWidth / 15) * qint64(kHeight / 15);
    // The store's bound, and the one face being shown beyond it.
    const qint64 bound = FaceStore::kBudgetBytes / 4 + facePixels * 2;

    auto whole = Build(false);
    const QImage wantShown = [&] {
        const auto restore = Sparse(false);
        return Page(*whole);
    }();
    // Faces keeping every pixel keep the boxes' areas.
    EXPECT_GE(KeptPixels(*whole), qint64(kBoxes - 1) * facePixels);

    auto sparse = Build(true);
    // Shown in the window: the faces keep the parts the view shows, within
    // the bound.
    EXPECT_LE(KeptPixels(*sparse), bound);
    // Every face drawn whole, as a picture of the page draws them: the same
    // pixels, and still within the bound.
    const QImage gotShown = Page(*sparse);
    ASSERT_EQ(gotShown.size(), wantShown.size());
    EXPECT_TRUE(gotShown == wantShown);
    EXPECT_LE(KeptPixels(*sparse), bound);
    EXPECT_LE(FaceStore::Shared().KeptBytes(), FaceStore::kBudgetBytes + facePixels * 2 * 4);
    // The page under the faces that copy it, kept as tiles: a small part of
    // what the faces' pictures take (a face of this size keeps about 40 kB
    // of tiles, its picture 1.4 MB).
    const qint64 tileBound = kBoxes * facePixels * 4 / 16;
    EXPECT_LE(KeptTileBytes(*sparse), tileBound);
    EXPECT_EQ(KeptTileBytes(*sparse) > 0, !GetParam());

    // An edit of one box, the same in both windows: its face drawn anew.
    const auto edit = [](Form1 &f) {
        f.cuadro(75)->setCaption(QStringLiteral("Otro texto, en dos\nrenglones"));
        f.cuadro(30)->setBackColor(0x00FF00);
        f.cuadro(20)->setAlignment(1);
        return Page(f);
    };
    const QImage wantEdited = [&] {
        const auto restore = Sparse(false);
        return edit(*whole);
    }();
    const QImage gotEdited = edit(*sparse);
    EXPECT_FALSE(wantEdited == wantShown);
    EXPECT_TRUE(gotEdited == wantEdited);
    EXPECT_LE(KeptPixels(*sparse), bound);
    EXPECT_LE(KeptTileBytes(*sparse), tileBound);

    // A face read whole gives every pixel a face keeping all gives.
    const auto restore = Sparse(false);
    for (int i : {79, 75, 70, 60, 50, 40, 30, 20, 0})
        EXPECT_TRUE(sparse->cuadro(i)->Composed() == whole->cuadro(i)->Composed()) << "box " << i;
}

INSTANTIATE_TEST_SUITE_P(Shapes, LargeFaces, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &p) {
                             return std::string(p.param ? "Plain" : "CopyingThePage");
                         });

} // namespace
