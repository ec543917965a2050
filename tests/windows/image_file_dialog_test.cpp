// The open-picture dialog: its filter list, the preview pane beside Qt's own
// file dialog, the FreeImage hint and the scripted route the tests use.
#include "windows/image_file_dialog.h"

#include "controls/pic_scroll.h"
#include "model/idioma.h"
#include "model/settings.h"
#include "pictures/image_info.h"
#include "pictures/picture_decoder.h"
#include "pictures/picture_loader.h"
#include "tests/support/scripted_messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A program folder of the test's own: a language folder and a settings file.
class ImageDialog : public ::testing::Test
{
protected:
    // An ASSERT that fails in here keeps the test body from running. The environment variable and
    // the current language belong to the whole process, so their old values are kept in the
    // fixture for TearDown to put back.
    void SetUp() override
    {
        ASSERT_TRUE(prog.isValid());
        oldProg = qEnvironmentVariable("RAMIFLOXIA_PROGRAM_DIR");
        setenv("RAMIFLOXIA_PROGRAM_DIR", prog.path().toLocal8Bit().constData(), 1);
        QDir().mkpath(prog.filePath(QStringLiteral("Idiomas")));
        oldIdioma = modIdioma::IdiomaActual;
        modIdioma::IdiomaActual = QStringLiteral("prueba.ini");
        // The base file has no "filters" section, so a test that adds nothing to it gets the
        // built-in list.
        WriteLanguage(QByteArray());
        ASSERT_TRUE(pics.isValid());
    }
    void TearDown() override
    {
        modIdioma::IdiomaActual = oldIdioma;
        setenv("RAMIFLOXIA_PROGRAM_DIR", oldProg.toLocal8Bit().constData(), 1);
    }
    // Opening for writing only empties the file, so each call replaces the whole language file and
    // does not add to the last one. The extra text must bring its own section header, or its lines
    // would fall under [previewdlg]. The file is closed on return, so the next lookup reads the
    // complete text.
    void WriteLanguage(const QByteArray &extra)
    {
        QFile f(prog.filePath(QStringLiteral("Idiomas/prueba.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[messages]\r\nm13=Abrir imagen\r\n\r\n[previewdlg]\r\n1=Vista\r\n2=Espere\r\n3=Real\r\n4=Pista\r\n"
                + extra);
    }
    // Writes a plain blue picture into the picture folder and returns its full path. It checks
    // with EXPECT because ASSERT can only be used in a function that returns void.
    QString Picture(const QString &name, int w, int h, const char *format)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::blue);
        const QString p = pics.filePath(name);
        EXPECT_TRUE(img.save(p, format));
        return p;
    }

    // Both folders are deleted from disk with the fixture, which is made anew for each test, so no
    // file passes from one test to the next.
    QTemporaryDir prog;
    QTemporaryDir pics;
    QString oldProg;
    QString oldIdioma;
};

} // namespace

TEST_F(ImageDialog, BuiltInListHasTwentyNineEntriesStartingWithAllSupportedTypes)
{
    // The list alternates description and patterns: 29 entries make 58 parts, with descriptions at
    // even places and patterns at odd ones. Part 52 is therefore the description of the 27th entry
    // and part 57 the patterns of the last.
    const QStringList parts = modImageOpenDlg::BuiltInFilters().split(QLatin1Char('|'));
    ASSERT_EQ(parts.size(), 58);
    EXPECT_EQ(parts[0], QStringLiteral("Archivos de imagen soportados"));
    EXPECT_EQ(parts[1].split(QStringLiteral("; ")).size(), 30);
    EXPECT_EQ(parts[52], QStringLiteral("LBM - Formato Interchange ILBM  de Amiga"));
    EXPECT_EQ(parts[57], QStringLiteral("*.dib"));
    // A closing bar would add an empty 59th part and break the pairing.
    EXPECT_FALSE(modImageOpenDlg::BuiltInFilters().endsWith(QLatin1Char('|')));

    // Without a "filters" section the built-in list is used.
    EXPECT_EQ(modImageOpenDlg::ImageFileFilters(), modImageOpenDlg::BuiltInFilters());

    // Each pair becomes one Qt filter. The patterns move into brackets and their "; " turns into a
    // blank, so "*.jpg; *.jpeg" ends as "(*.jpg *.jpeg)".
    const QStringList qt = modImageOpenDlg::ToQtFilters(modImageOpenDlg::BuiltInFilters());
    ASSERT_EQ(qt.size(), 29);
    EXPECT_TRUE(qt[0].startsWith(QStringLiteral("Archivos de imagen soportados (*.bmp *.jpg *.jpeg ")));
    EXPECT_EQ(qt[2], QStringLiteral("JPG - Imágenes fotográficas (*.jpg *.jpeg)"));
}

TEST_F(ImageDialog, TheLanguageFilesFirstFilterLineReplacesTheBuiltInList)
{
    // Two lines stand in the section to show that the second is neither used nor appended. The
    // four parts of the first give two Qt filters.
    WriteLanguage("\r\n[filters]\r\nf=Fotos|*.jpg; *.png|Todo|*.*\r\nsegunda=ignorada|*.x\r\n");
    EXPECT_EQ(modImageOpenDlg::ImageFileFilters(), QStringLiteral("Fotos|*.jpg; *.png|Todo|*.*"));
    EXPECT_EQ(modImageOpenDlg::ToQtFilters(modImageOpenDlg::ImageFileFilters()),
              (QStringList{QStringLiteral("Fotos (*.jpg *.png)"), QStringLiteral("Todo (*.*)")}));
    // An empty first line leaves the built-in list.
    WriteLanguage("\r\n[filters]\r\nf=\r\n");
    EXPECT_EQ(modImageOpenDlg::ImageFileFilters(), modImageOpenDlg::BuiltInFilters());
}

// The shipped language files: Spanish gives the built-in list as it stands,
// English the same 29 types with every pattern kept and each description
// in English.
TEST_F(ImageDialog, TheShippedLanguageFilesGiveTheTypeListInTheirLanguage)
{
    const QDir shipped(QStringLiteral(RAMIFLOXIA_SOURCE_DIR "/resources/Idiomas"));
    // The lookup goes to the test's own program folder, so the shipped files are copied there.
    // QFile::copy refuses to overwrite, so a shipped file with the name of the fixture's own would
    // fail here.
    for (const QString &f : shipped.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(shipped.filePath(f), prog.filePath(QStringLiteral("Idiomas/")) + f));
    modIdioma::IdiomaActual = QStringLiteral("español.ini");
    EXPECT_EQ(modImageOpenDlg::ImageFileFilters(), modImageOpenDlg::BuiltInFilters());

    modIdioma::IdiomaActual = QStringLiteral("English.ini");
    const QStringList en = modImageOpenDlg::ImageFileFilters().split(QLatin1Char('|'));
    const QStringList es = modImageOpenDlg::BuiltInFilters().split(QLatin1Char('|'));
    ASSERT_EQ(en.size(), es.size());
    EXPECT_EQ(en[0], QStringLiteral("Supported picture files"));
    const QSet<QString> spanishWords{QStringLiteral("Mapa"), QStringLiteral("Imágenes"), QStringLiteral("Iconos"),
                                     QStringLiteral("Cursores"), QStringLiteral("Miniaturas"),
                                     QStringLiteral("Fotografías"), QStringLiteral("Archivo"),
                                     QStringLiteral("Imagen"), QStringLiteral("Formato"), QStringLiteral("Archivos")};
    // Steps of two keep i on a description and i + 1 on its patterns. The patterns must match
    // exactly, since a translation may change only the wording.
    for (qsizetype i = 0; i < en.size(); i += 2) {
        EXPECT_EQ(en[i + 1], es[i + 1]) << "the patterns of " << en[i].toStdString();
        // The descriptions after the first open with a type tag such as "JPG", which is the same
        // in both languages. The first has no tag: it begins "Sup" in English and "Arc" in
        // Spanish.
        if (i > 0) {
            EXPECT_EQ(en[i].left(3), es[i].left(3)) << "the same type in its place";
        }
        // Words are compared whole and with their case, so "Formato" is caught while the English
        // "Format" passes.
        for (const QString &w : en[i].split(QLatin1Char(' '))) {
            EXPECT_FALSE(spanishWords.contains(w)) << en[i].toStdString();
        }
    }
    EXPECT_EQ(modImageOpenDlg::ToQtFilters(modImageOpenDlg::ImageFileFilters()).size(), 29);
}

// The "Files of type" box of the picture window, in each shipped language,
// shows every line whole; the first type, every supported picture, stays
// chosen.
TEST_F(ImageDialog, EveryFileTypeLineShowsWholeInEachLanguage)
{
    const QDir shipped(QStringLiteral(RAMIFLOXIA_SOURCE_DIR "/resources/Idiomas"));
    for (const QString &f : shipped.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(shipped.filePath(f), prog.filePath(QStringLiteral("Idiomas/")) + f));
    for (const char *language : {"English.ini", "español.ini"}) {
        SCOPED_TRACE(language);
        modIdioma::IdiomaActual = QString::fromUtf8(language);
        // The filters are handed over in the constructor, so each language needs a dialog of its
        // own.
        ImageFileDialog d(nullptr, modImageOpenDlg::ImageFileFilters(), QStringLiteral("t"), pics.path());
        // Showing the dialog lays it out. Before that the box would not have the width that is
        // measured below.
        d.show();
        auto *types = d.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        EXPECT_EQ(types->count(), 29);
        EXPECT_EQ(types->currentIndex(), 0);
        // initFrom fills in only what all widgets share, such as rectangle, state and font, so the
        // frame flag is set by hand. The edit field is what remains for text once the style has
        // taken off the frame and the arrow.
        QStyleOptionComboBox option;
        option.initFrom(types);
        option.frame = types->hasFrame();
        const QRect field =
            types->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, types);
        for (int i = 0; i < types->count(); ++i)
            EXPECT_LE(types->fontMetrics().horizontalAdvance(types->itemText(i)), field.width())
                << types->itemText(i).toStdString();
    }
}

TEST_F(ImageDialog, HintOnlyForTypesThatNeedTheMissingLibrary)
{
    struct Case
    {
        const char *path;
        bool freeImage;
        bool hint;
    };
    // The same PNG is hinted without the library and not with it. Capitals in the extension make
    // no difference, and a name without extension gets no hint.
    const Case cases[] = {
        {"/a/foto.png", false, true},  {"/a/foto.jpg", false, false}, {"/a/FOTO.JPG", false, false},
        {"/a/foto.tga", false, true},  {"/a/sin_extension", false, false}, {"/a/foto.png", true, false},
        {"/a/icono.ico", false, false}, {"/a/dibujo.emf", false, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(modImageOpenDlg::NeedsFreeImageHint(QString::fromLatin1(c.path), c.freeImage), c.hint) << c.path;
    // Everything from the first null character on is dropped, here the "xx".
    EXPECT_EQ(modImageOpenDlg::TrimAtNull(QStringLiteral("/a/b.png") + QChar(u'\0') + QStringLiteral("xx")),
              QStringLiteral("/a/b.png"));
}

TEST_F(ImageDialog, PaneSitsBesideQtsOwnDialogTranslatedAndTickedFromTheSettings)
{
    // Written before the dialog is built, because the pane takes its tick from the setting while
    // it is constructed.
    SS(QStringLiteral("advanced"), QStringLiteral("openpreview"), QStringLiteral("0"));
    ImageFileDialog d(nullptr, modImageOpenDlg::BuiltInFilters(), QStringLiteral("Abrir imagen"), pics.path());
    // The pane is a child widget of the dialog, and the name field is looked up among its
    // children. Both need Qt's own dialog, as a native one has no such widgets.
    EXPECT_TRUE(d.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(d.nameFilters().size(), 29);
    EXPECT_TRUE(d.selectedNameFilter().startsWith(QStringLiteral("Archivos de imagen soportados")));
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(QDir(d.directory()).canonicalPath(), QDir(pics.path()).canonicalPath());
    fDialogEx *pane = d.pane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->parentWidget(), &d);
    EXPECT_EQ(pane->chkPreview()->text(), QStringLiteral("Vista"));
    EXPECT_EQ(pane->lblWait()->text(), QStringLiteral("Espere"));
    EXPECT_EQ(pane->chkFitMode()->text(), QStringLiteral("Real"));
    EXPECT_EQ(pane->lSug()->text(), QStringLiteral("Pista"));
    EXPECT_FALSE(pane->chkPreview()->isChecked());
    auto *name = d.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->text().isEmpty());
    // A name typed for one folder must not survive the change to another, so FolderChanged clears
    // the field.
    name->setText(QStringLiteral("algo.png"));
    d.FolderChanged();
    EXPECT_TRUE(name->text().isEmpty());

    // The default setting ticks the preview.
    SS(QStringLiteral("advanced"), QStringLiteral("openpreview"), QString());
    fDialogEx fresh;
    EXPECT_TRUE(fresh.chkPreview()->isChecked());
}

TEST_F(ImageDialog, PreviewFitsOrShowsRealSizeAndFollowsTheSelectionWhileTicked)
{
    // Both pictures are twice as wide as high, so both fit to the same size: 153 wide gives 76.5
    // high, cut to 76.
    const QString small = Picture(QStringLiteral("small.png"), 50, 25, "PNG");
    const QString big = Picture(QStringLiteral("big.jpg"), 600, 300, "JPG");
    // The picture helper as it stands beside the program.
    struct HelperGuard
    {
        // The helper's path is set for the whole process. The destructor runs however the test
        // ends, also when an ASSERT returns early.
        HelperGuard() { rf::pictures::SetPictureDecoderProgram(QStringLiteral(RAMIFLOXIA_BUILD_DIR "/ramifloxia-picdecode")); }
        ~HelperGuard() { rf::pictures::SetPictureDecoderProgram(QString()); }
    } helper;
    SS(QStringLiteral("advanced"), QStringLiteral("realsize"), QStringLiteral("0"));
    SS(QStringLiteral("advanced"), QStringLiteral("openpreview"), QStringLiteral("1"));
    ImageFileDialog d(nullptr, modImageOpenDlg::BuiltInFilters(), QStringLiteral("t"), pics.path());
    ucPicScroll *preview = d.pane()->preview();

    d.SelectionChanged(small);  // fitted, small pictures enlarged
    EXPECT_EQ(preview->NaturalSize(), QSize(50, 25));
    EXPECT_EQ(preview->ViewGeometry().size(), QSize(153, 76));
    EXPECT_FALSE(d.pane()->lblWait()->isVisible());
    // The dialog is never shown in this test, so isVisible would be false whatever the label's
    // state. isVisibleTo tells whether it would appear along with the pane.
    EXPECT_EQ(d.pane()->lSug()->isVisibleTo(d.pane()),
              modImageOpenDlg::NeedsFreeImageHint(small, InfoImage::FreeImageUsable()));
    // With FreeImage installed (scripts/deps.sh) a picture just previewed
    // gets no hint.
    EXPECT_FALSE(d.pane()->lSug()->isVisibleTo(d.pane()));

    d.SelectionChanged(big);
    EXPECT_EQ(preview->ViewGeometry().size(), QSize(153, 76));
    EXPECT_FALSE(d.pane()->lSug()->isVisibleTo(d.pane()));

    // "Ver 100%" shows it at its own size, unticking fits it again.
    d.pane()->chkFitMode()->click();
    // The box starts unticked because "realsize" was "0" when the dialog was built. The click
    // rescales the picture already loaded, with no new selection.
    EXPECT_EQ(preview->ViewGeometry().size(), QSize(600, 300));
    d.pane()->chkFitMode()->click();
    EXPECT_EQ(preview->ViewGeometry().size(), QSize(153, 76));

    // A folder, a missing file and an empty path leave the preview alone.
    d.SelectionChanged(pics.path());
    d.SelectionChanged(pics.filePath(QStringLiteral("missing.png")));
    d.SelectionChanged(QString());
    // Still the size of big.jpg, so none of the three calls loaded or cleared anything.
    EXPECT_EQ(preview->NaturalSize(), QSize(600, 300));

    // A damaged file shows the placeholder picture; the dialog goes on.
    QFile bad(pics.filePath(QStringLiteral("roto.jpg")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture at all");
    bad.close();
    d.SelectionChanged(bad.fileName());
    EXPECT_EQ(preview->NaturalSize(), rf::pictures::PlaceholderPicture().size());

    // Unticked, the preview keeps the last picture.
    d.pane()->chkPreview()->setChecked(false);
    d.SelectionChanged(small);
    // The size is still the placeholder's and not 50 by 25, so the selection was not loaded.
    EXPECT_EQ(preview->NaturalSize(), rf::pictures::PlaceholderPicture().size());

    // "realsize" = "1": the picture at 100 %, centred.
    SS(QStringLiteral("advanced"), QStringLiteral("realsize"), QStringLiteral("1"));
    d.pane()->chkPreview()->setChecked(true);
    d.SelectionChanged(small);
    // The view is 153 wide, so the left edge is (153 - 50) / 2 = 51.5, cut to 51. The top edge is
    // centred the same way.
    EXPECT_EQ(preview->ViewGeometry(), QRect(51, 64, 50, 25));
}

TEST_F(ImageDialog, TheRealDialogReturnsTheChosenFileOrNothing)
{
    const QString small = Picture(QStringLiteral("elegida.png"), 8, 8, "PNG");
    {
        ImageFileDialog d(nullptr, modImageOpenDlg::BuiltInFilters(), QStringLiteral("t"), pics.path());
        d.selectFile(small);
        // exec blocks until the dialog closes, so the answer is queued first and runs once the
        // dialog's event loop turns. QFileDialog declares accept as protected, hence the call by
        // name.
        QTimer::singleShot(0, &d, [&d] { QMetaObject::invokeMethod(&d, "accept"); });
        d.exec();
        EXPECT_EQ(QFileInfo(d.ChosenFile()).canonicalFilePath(), QFileInfo(small).canonicalFilePath());
    }
    {
        ImageFileDialog d(nullptr, modImageOpenDlg::BuiltInFilters(), QStringLiteral("t"), pics.path());
        d.selectFile(small);
        // The file is selected as before, so the empty result comes from the rejection and not
        // from a missing choice.
        QTimer::singleShot(0, &d, [&d] { d.reject(); });
        d.exec();
        EXPECT_TRUE(d.ChosenFile().isEmpty());
    }
}

TEST_F(ImageDialog, ScriptedHandlerAnswersWithTheFilterListInQtsSyntax)
{
    auto script = std::make_shared<rf::ScriptedMessages>();
    // While the guard lives, file requests go to the script, so no dialog opens and nothing
    // blocks. The folder and file named here need not exist.
    rf::ScopedMessageHandler guard(script);
    // Only one answer is queued. The second request below finds none left and counts as cancelled.
    script->answerOpenFile(QStringLiteral("/fotos/a.png"));
    EXPECT_EQ(modImageOpenDlg::ShowImageFileDialog(nullptr, modImageOpenDlg::ImageFileFilters(),
                                                   QStringLiteral("Abrir imagen"), QStringLiteral("/fotos")),
              QStringLiteral("/fotos/a.png"));
    ASSERT_EQ(script->log().size(), 1);
    const rf::FileRequest &r = script->log().first().file;
    EXPECT_EQ(script->log().first().title, QStringLiteral("Abrir imagen"));
    EXPECT_EQ(r.folder, QStringLiteral("/fotos"));
    // Qt separates the filters in one string with ";;", so 29 pieces show that the bar-separated
    // list was converted before it reached the handler.
    EXPECT_EQ(r.filter.split(QStringLiteral(";;")).size(), 29);
    EXPECT_TRUE(r.selectedFilter.startsWith(QStringLiteral("Archivos de imagen soportados")));
    // Cancelled: the empty text.
    EXPECT_TRUE(modImageOpenDlg::ShowImageFileDialog(nullptr, modImageOpenDlg::ImageFileFilters(),
                                                     QStringLiteral("t"), QString())
                    .isEmpty());
}
