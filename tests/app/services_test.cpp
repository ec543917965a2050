// The services the lower layers ask of the main window are in place in a
// window built as main() builds it: the colour chooser colours the selected
// boxes, documents show their thumbnails as pictures, the redraw clears the
// page to the document's back colour, logs its stages and records undo.
#include "form_fixture.h"

#include "app/page_widget.h"
#include "model/idioma.h"
#include "docfile/thumbnails.h"
#include "pictures/picture_loader.h"
#include "platform/dispatch.h"

#include <QTemporaryDir>

namespace {

class Services : public StartedFormFixture
{
protected:
    QVariant Call(const char *name, const QVariantList &args = {})
    {
        return rf::Dispatch::call(form.get(), QString::fromLatin1(name), args);
    }
};

// Guards: the colour chosen through WinApplyColor reached no box, because
// only a test installed what applies it.
TEST_F(Services, ChosenColourReachesEverySelectedBoxWithOneUndoLevel)
{
    rf::Document &doc = form->doc();
    Call("NuevoCuadro", {99});
    for (int i = 0; i <= doc.UBound(); ++i)
        doc.SetBoxValue(i, rf::BoxProp::BorderStyle, 1);
    const int before = doc.NivelUndo;
    m_messages->answerColor(QColor(0x10, 0x20, 0x30)).answerColor(QColor(0x40, 0x50, 0x60));
    EXPECT_EQ(Call("WinApplyColor", {0}).toLongLong(), 0x302010);
    for (int i = 0; i <= doc.UBound(); ++i)
        EXPECT_EQ(doc.BoxValue(i, rf::BoxProp::BackColor).toLongLong(), 0x302010) << i;
    EXPECT_EQ(doc.NivelUndo, before + 1);
    EXPECT_EQ(Call("WinApplyColor", {1}).toLongLong(), 0x605040);
    for (int i = 0; i <= doc.UBound(); ++i)
        EXPECT_EQ(doc.BoxValue(i, rf::BoxProp::ForeColor).toLongLong(), 0x605040) << i;
    EXPECT_EQ(doc.NivelUndo, before + 2);
}

// Guards: a document never showed as a picture, because the thumbnail
// reader was installed only by tests. A document chosen as the page's
// background picture shows its thumbnail in the window's redraw.
TEST_F(Services, ADocumentWithAThumbnailLoadsAsItsPicture)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("with thumb.qzm"));
    Call("GuardarEsquema", {path, true});
    ASSERT_TRUE(QFile::exists(path));
    const auto pic = globalImage::LoadImageFile(path, rf::DocumentThumbnails());
    EXPECT_FALSE(pic.placeholder);
    EXPECT_FALSE(pic.image.isNull());
    EXPECT_GT(pic.image.width(), 16);
    // The placeholder, stretched over the page, would make its corner red.
    rf::Document &doc = form->doc();
    doc.ImgFondoRuta = path;
    doc.FondoTipo = 1;
    Call("RedibujarTodo");
    const QImage page = form->cont()->Image();
    EXPECT_NE(page.pixelColor(3, 3), QColor(255, 0, 0));
}

// Guards: the control face of plug-ins was put into the dispatcher by a free
// install that any code could call or leave out. Each window holds it while
// it lives: a toolkit widget answers its width in twips through it, also
// when a second window came and the first went before it.
TEST_F(Services, TheControlFaceLivesWithTheWindow)
{
    QWidget plain;
    plain.resize(20, 10);
    EXPECT_EQ(rf::Dispatch::call(&plain, QStringLiteral("Width")).toInt(), 300);
    auto second = Started();
    form.reset();
    EXPECT_EQ(rf::Dispatch::call(&plain, QStringLiteral("Width")).toInt(), 300);
    second.reset();
    // No window: the toolkit's own width, in pixels.
    EXPECT_EQ(rf::Dispatch::call(&plain, QStringLiteral("Width")).toInt(), 20);
}

TEST_F(Services, RedrawClearsToTheBackColourAndRecordsUndo)
{
    rf::Document &doc = form->doc();
    form->setProperty("fondocolor", 0x00FF00);  // green, red in the low byte
    doc.FondoTipo = 0;
    const int before = doc.NivelUndo;
    Call("RedibujarTodo");
    const QImage page = form->cont()->Image();
    EXPECT_EQ(page.pixelColor(page.width() - 3, page.height() - 3), QColor(0, 255, 0));
    EXPECT_EQ(doc.NivelUndo, before + 1);
}

// Guards: a document with one damaged value or record did not open at all.
// Opened as the user opens it: what could be read shows, with one redraw,
// and one message names what was skipped.
TEST_F(Services, ADamagedDocumentOpensWithWhatCouldBeRead)
{
    const QString path = QStringLiteral(RAMIFLOXIA_SOURCE_DIR "/tests/docfile/fixtures/damaged_values.qzm");
    rf::Document &doc = form->doc();
    const int before = doc.NivelUndo;
    const int messages = int(m_messages->log().size());
    Call("CargarEsquema", {path, 0});
    ASSERT_EQ(doc.Count(), 3);
    EXPECT_EQ(doc.Box(2).Caption, QStringLiteral("tres"));
    EXPECT_EQ(doc.NombreActual, path);
    EXPECT_EQ(doc.NivelUndo, before + 1);
    ASSERT_EQ(int(m_messages->log().size()), messages + 1);
    const QString text = m_messages->log().last().text;
    EXPECT_TRUE(text.startsWith(modIdioma::LeerMensaje(QStringLiteral("partialload")).replace("%1", path)));
    EXPECT_TRUE(text.contains(QStringLiteral("box1 (width)")));
    // Nothing of a diagram: the open one stays.
    QTemporaryDir dir;
    QFile junk(dir.filePath(QStringLiteral("junk.qzm")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("ramifloxia-binary\r\n\x04\x00\x00\x00junk", 27);
    junk.close();
    Call("CargarEsquema", {junk.fileName(), 0});
    EXPECT_EQ(doc.Count(), 3);
    EXPECT_EQ(doc.NombreActual, path);
}

} // namespace
