/*
 * Exercises the document model: defaults and settings reading, creating and accessing boxes,
 * deletion with its renumbering, links, selection, value conversion, observers and the change
 * numbers of boxes. Tests that depend on settings first create a ProgramFolder, which points an
 * environment variable at a temporary folder, and only then let the model read its defaults or
 * paper limits. Many tests build a Document with MakeDoc, whose captions B0, B1 and so on show
 * which box ended up at which index. Notifications are checked by attaching a Recorder, running
 * the call and comparing the text log, so order matters as well as content. Tables of cases run
 * under a trace, so that a failure names its row.
 */
#include "model/document.h"
#include "model/document_convert.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>
#include <stdexcept>
#include <vector>

using namespace rf;

namespace {

// Three byte-sized parts packed with the first in the low byte: 252, 227 and 154 give 0x9AE3FC.
// Colours in this model are compared as one such integer.
constexpr qint32 kDefaultBack = 252 | (227 << 8) | (154 << 16);

// A program folder of its own holding the settings file, for one test.
class ProgramFolder {
public:
    ProgramFolder()
    {
        // getenv returns a pointer into the environment, which a later setenv may invalidate, so
        // the old value is copied into old_ before the variable is changed.
        const char *old = std::getenv("RAMIFLOXIA_PROGRAM_DIR");
        if (old) old_ = QByteArray(old);
        // The last argument makes setenv replace an existing value. With 0, a variable already set
        // outside the test would stay in force and the model would be pointed at that folder
        // instead.
        setenv("RAMIFLOXIA_PROGRAM_DIR", dir_.path().toLocal8Bit().constData(), 1);
    }
    // Puts the environment back before the folder goes: the destructor body runs ahead of the
    // members' destructors, so the variable does not name the folder once dir_ has removed it. An
    // empty old_ means there is nothing to put back, and the variable is removed.
    ~ProgramFolder()
    {
        if (old_.isEmpty())
            unsetenv("RAMIFLOXIA_PROGRAM_DIR");
        else
            setenv("RAMIFLOXIA_PROGRAM_DIR", old_.constData(), 1);
    }
    // Writes the settings file (file name as the settings dialog spells it).
    void WriteIni(const QByteArray &text, const QString &name = QStringLiteral("ramifloxia.ini"))
    {
        QFile f(QDir(dir_.path()).filePath(name));
        // A fatal assertion returns only from this helper, not from the test that called it, and
        // it compiles only in a function returning void. After a failed open the test goes on
        // without a settings file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The QFile closes itself at the end of this function, which flushes the text, so the
        // settings can be read as soon as WriteIni returns.
        f.write(text);
    }

private:
    // Created before the constructor body runs, so its path is ready for setenv. By default the
    // folder and its contents are deleted with this object, hence one ProgramFolder per settings
    // file.
    QTemporaryDir dir_;
    QByteArray old_;
};

// Records what the model tells its observers.
class Recorder : public DocumentObserver {
public:
    // One entry per notification, in order of arrival. Tests compare the whole list or a slice of
    // it, so a missing, doubled or misplaced call fails as clearly as a wrong index.
    QStringList log;
    void BoxPropertyChanged(int i, BoxProp p) override
    {
        // The property is logged by name, so an expected entry reads "prop 0 Shape" and does not
        // depend on the numeric values of BoxProp.
        log << QStringLiteral("prop %1 %2").arg(i).arg(BoxPropName(p));
    }
    void BoxReplaced(int i) override { log << QStringLiteral("replaced %1").arg(i); }
    void BoxUpdateRequested(int i) override { log << QStringLiteral("update %1").arg(i); }
    void BoxAdded(int i) override { log << QStringLiteral("added %1").arg(i); }
    void BoxRemoved(int i) override { log << QStringLiteral("removed %1").arg(i); }
    void LinksChanged() override { log << QStringLiteral("links"); }
    void PageSizeChanged() override { log << QStringLiteral("page"); }
    void CurrentBoxChanged(int i) override { log << QStringLiteral("current %1").arg(i); }
};

// A document of `n` boxes, box i captioned "Bi".
Document MakeDoc(int n)
{
    Document d;
    // A new Document already holds box 0, so n - 1 boxes are added: for n = 4 the loop runs for 1,
    // 2 and 3, giving indices 0 to 3. The result has at least one box whatever n is.
    for (int i = 1; i < n; ++i) d.AddBoxFromBox0();
    // An added box takes over box 0's caption, so the captions are written once all boxes exist,
    // making every one distinct.
    for (int i = 0; i < n; ++i) d.MutableBox(i).Caption = QStringLiteral("B%1").arg(i);
    return d;
}

// Lists captions in index order. After a deletion or a move, comparing this list shows at once
// which box now sits at which index.
QStringList Captions(const Document &d)
{
    QStringList out;
    for (int i = 0; i < d.Count(); ++i) out << d.Box(i).Caption;
    return out;
}

}  // namespace

// ---------------------------------------------------------------- defaults

TEST(DocumentDefaults, ResetWithoutDefaultsSectionGivesUsableDesignedBox)
{
    ProgramFolder folder;  // no settings file at all
    Document d;
    // These three values differ from the defaults, so the checks on BorderStyle, FontBold and Tag
    // below fail if the reset leaves box 0 as it was.
    d.MutableBox(0).BorderStyle = 1;
    d.MutableBox(0).FontBold = true;
    d.MutableBox(0).Tag = QStringLiteral("x");
    d.ResetDefault();

    const BoxData &b = d.Box(0);
    EXPECT_EQ(b.Caption, QString()) << "no defcaption: an empty caption";
    EXPECT_EQ(b.FontName, QStringLiteral("Arial"));
    EXPECT_EQ(b.FontSize, 9);
    // EXPECT_FLOAT_EQ accepts a difference of a few units in the last place. It is used for
    // positions, sizes and the margin, while whole-number fields are compared exactly.
    EXPECT_FLOAT_EQ(b.Width, 1575);
    EXPECT_FLOAT_EQ(b.Height, 615);
    EXPECT_FLOAT_EQ(b.Top, 120);
    EXPECT_FLOAT_EQ(b.Left, 120);
    EXPECT_EQ(b.Alignment, 0);
    EXPECT_FALSE(b.TRANSPARENT);
    EXPECT_EQ(b.BackColor, kDefaultBack);
    EXPECT_EQ(b.ForeColor, 0);
    EXPECT_FLOAT_EQ(b.Margin, 0);
    EXPECT_EQ(b.BorderStyle, 0);
    EXPECT_FALSE(b.FontBold);
    EXPECT_TRUE(b.Tag.isEmpty());
    EXPECT_FLOAT_EQ(d.ContWidth(), 8535);
    EXPECT_FLOAT_EQ(d.ContHeight(), 7095);
}

// Checks the document's settings after a reset from a freshly built state. That a reset also
// overwrites changed values is shown for SelGradient, fondocolor and NivelUndo in the test on what
// ResetDefault leaves alone.
TEST(DocumentDefaults, ResetSetsEveryDefaultOfTheTables)
{
    // An empty folder of its own keeps a settings file elsewhere on the machine from supplying
    // values that the checks below would take for built-in ones.
    ProgramFolder folder;
    Document d;
    d.ResetDefault();
    EXPECT_TRUE(d.AutoFontSize);
    EXPECT_TRUE(d.DoSh);
    EXPECT_FLOAT_EQ(d.RadioRRR, 120);
    EXPECT_EQ(d.SelGradient, -1);
    EXPECT_EQ(d.ColorLinea, 0);
    EXPECT_EQ(d.GrosorLinea, 1);
    EXPECT_EQ(d.Ancho2Linea, 60);
    EXPECT_EQ(d.PAnchura, 10);
    EXPECT_FALSE(d.UsarColorCuadro);
    EXPECT_EQ(d.UsarQueCuadro, 0);
    EXPECT_EQ(d.EstiloLinea, 0);
    EXPECT_EQ(d.TipoSombra, 2);
    EXPECT_EQ(d.ShDesX, 15);
    EXPECT_EQ(d.ShDesY, 60);
    EXPECT_EQ(d.ShProf, 50);
    EXPECT_EQ(d.ASHOffsetX, 2);
    EXPECT_EQ(d.ASHOffsetY, 2);
    EXPECT_EQ(d.ASHBlur, 3);
    EXPECT_EQ(d.ASHOpacity, 100);
    EXPECT_EQ(d.ASHColor, 0);
    EXPECT_FALSE(d.ASHBoxColor);
    EXPECT_EQ(d.fondocolor, 0xFFFFFF);
    EXPECT_EQ(d.radiofacil, 2000);
    EXPECT_EQ(d.GridX, 150);
    EXPECT_EQ(d.GridY, 150);
    EXPECT_FALSE(d.dibujarborde);
    EXPECT_EQ(d.grosorborde, 1);
    EXPECT_EQ(d.estiloborde, 0);
    EXPECT_EQ(d.colorborde, 0);
    EXPECT_EQ(d.CalidadLineasOrganicas, 50);
    EXPECT_EQ(d.InclinacionLineasOrganicas, 4);
    EXPECT_EQ(d.NivelUndo, 0);
    EXPECT_FALSE(d.Flechas);
    EXPECT_EQ(d.AlturaFlechas, 150);
    EXPECT_EQ(d.AnchuraFlechas, 30);
    // Compared with the line colour instead of a literal. ColorLinea was found to be 0 above, so
    // the arrows must be 0 too.
    EXPECT_EQ(d.ColorFlechas, d.ColorLinea);
    EXPECT_TRUE(d.RellenarFlechas);
    // The version is three strings, not numbers. The extra parentheses keep the preprocessor from
    // splitting the braced list at its commas into several macro arguments; the same is done
    // wherever a list of two or more is expected.
    EXPECT_EQ(d.VersionActual, (QStringList{"5", "0", "238"}));
}

// Every value written here differs from the built-in one, for example a height of 700 against 615
// and a left of 450 against 120. A key that was not read would therefore show up as its fallback.
TEST(DocumentDefaults, ResetReadsTheDefaultsSection)
{
    ProgramFolder folder;
    folder.WriteIni("[Defaults]\r\n"
                    "defcaption=Hola\r\n"
                    "deffont=DejaVu Sans\r\n"
                    "deffontsize=11.5\r\n"
                    "deftrans=1\r\n"
                    "defalign=2\r\n"
                    "defwidth=2000.5\r\n"
                    "defheight=700\r\n"
                    "deftop=300\r\n"
                    "defleft=450\r\n");
    Document d;
    d.ResetDefault();
    const BoxData &b = d.Box(0);
    EXPECT_EQ(b.Caption, QStringLiteral("Hola"));
    EXPECT_EQ(b.FontName, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(b.FontSize, 12);  // halves to even
    EXPECT_TRUE(b.TRANSPARENT);
    EXPECT_EQ(b.Alignment, 2);
    // Sizes keep their fraction, unlike the font size above, which is a whole number: 2000.5
    // survives while 11.5 had to become 12.
    EXPECT_FLOAT_EQ(b.Width, 2000.5f);
    EXPECT_FLOAT_EQ(b.Height, 700);
    EXPECT_FLOAT_EQ(b.Top, 300);
    EXPECT_FLOAT_EQ(b.Left, 450);
}

TEST(DocumentDefaults, DefaultsValuesThatAreNoNumberOrEmptyFallBack)
{
    struct Case {
        // Only the keys; the loop adds the section header in front and the closing line break
        // behind.
        const char *ini;
        qint16 fontSize;
        bool trans;
        float width;
        qint16 align;
    };
    // In the first row abc, the empty width and x are unusable, giving 9, 1575 and 0. In the
    // second, 10.5 rounds to the even 10 and 12e2 reads as 1200. In the third, 99999 does not fit
    // a 16-bit font size and gives 9, while the blanks around 1 do no harm. The last row lacks
    // three of the keys, which fall back just as bad values do.
    const Case cases[] = {
        {"deffontsize=abc\r\ndeftrans=0\r\ndefwidth=\r\ndefalign=x", 9, false, 1575, 0},
        {"deffontsize=10.5\r\ndeftrans=\r\ndefwidth=12e2\r\ndefalign=1", 10, false, 1200, 1},
        // A width below zero is no size a box can have: as no value.
        {"deffontsize=99999\r\ndeftrans= 1 \r\ndefwidth=-5\r\ndefalign=3", 9, true, 1575, 3},
        {"deftrans=yes", 9, false, 1575, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ini);
        // Built inside the loop, so each row gets a fresh folder and the environment is restored
        // before the next row starts.
        ProgramFolder folder;
        // The section is spelled in lower case here and as [Defaults] in the test above; both have
        // to be found.
        folder.WriteIni(QByteArray("[defaults]\r\n") + c.ini + "\r\n");
        Document d;
        d.ResetDefault();
        EXPECT_EQ(d.Box(0).FontSize, c.fontSize);
        EXPECT_EQ(d.Box(0).TRANSPARENT, c.trans);
        EXPECT_FLOAT_EQ(d.Box(0).Width, c.width);
        EXPECT_EQ(d.Box(0).Alignment, c.align);
    }
}

// Separates what a reset touches from what it must keep. Of the values changed here, SelGradient,
// fondocolor, NivelUndo and box 0's UsePicture go back to their defaults; the others have to
// survive.
TEST(DocumentDefaults, ResetLeavesTheSettingsWithoutDefaultAndBox0sOtherProperties)
{
    ProgramFolder folder;
    Document d;
    d.TipoLinea = 6;
    d.FondoTipo = 1;
    d.ImgFondoRuta = QStringLiteral("/pics/fondo.png");
    d.SelGradient = 7;
    d.fondocolor = 0x123456;
    d.Grid = true;
    d.GridP = true;
    d.Facil = true;
    d.dibujarlimites = true;
    d.AnchoPapel = QStringLiteral("800");
    d.TransImage = true;
    d.HTitulo = QStringLiteral("t");
    d.NombreActual = QStringLiteral("/docs/a.qzm");
    d.NivelUndo = 9;
    BoxData &b = d.MutableBox(0);
    b.Shape = 3;
    b.Hyperlink = QStringLiteral("http://x");
    b.LinkType = 2;
    b.PicArray = QByteArray("png");
    b.UsePicture = true;
    b.SetProperty(QStringLiteral("k"), 1);

    d.ResetDefault();
    EXPECT_EQ(d.TipoLinea, 6);
    EXPECT_EQ(d.FondoTipo, 1);
    EXPECT_EQ(d.ImgFondoRuta, QStringLiteral("/pics/fondo.png"));
    EXPECT_EQ(d.SelGradient, -1);
    EXPECT_EQ(d.fondocolor, 0xFFFFFF);
    EXPECT_TRUE(d.Grid && d.GridP && d.Facil && d.dibujarlimites && d.TransImage);
    EXPECT_EQ(d.AnchoPapel, QStringLiteral("800"));
    EXPECT_EQ(d.HTitulo, QStringLiteral("t"));
    EXPECT_EQ(d.NombreActual, QStringLiteral("/docs/a.qzm"));
    EXPECT_EQ(d.NivelUndo, 0);
    EXPECT_EQ(d.Box(0).Shape, 3);
    EXPECT_EQ(d.Box(0).Hyperlink, QStringLiteral("http://x"));
    EXPECT_EQ(d.Box(0).LinkType, 2);
    EXPECT_EQ(d.Box(0).PicArray, QByteArray("png"));
    // Only the switch is cleared. The picture bytes checked just above stay, so non-empty PicArray
    // data does not mean that the box shows a picture.
    EXPECT_FALSE(d.Box(0).UsePicture);
    // Stored as "k" and looked up as "K": extra values survive the reset and are found in either
    // case.
    EXPECT_TRUE(d.Box(0).PropertyExists(QStringLiteral("K")));
}

TEST(DocumentDefaults, NuevoEsquemaLeavesOneBoxNoLinksAndAValidCurrentBox)
{
    ProgramFolder folder;
    folder.WriteIni("[defaults]\r\ndefcaption=Inicio\r\n");
    Document d = MakeDoc(4);
    ASSERT_TRUE(d.Ligar(0, 1));
    ASSERT_TRUE(d.Ligar(2, 3));
    ASSERT_TRUE(d.SetCuadrosel(3));
    d.TipoLinea = 6;
    Recorder rec;
    // Attached after the boxes, links and current box are set up, so the log holds only what
    // NuevoEsquema reports.
    d.AddObserver(&rec);

    d.NuevoEsquema();
    // Detached explicitly because rec is declared after d and is therefore destroyed before it.
    d.RemoveObserver(&rec);

    EXPECT_EQ(d.Count(), 1);
    EXPECT_EQ(d.ListCount(), 0);
    EXPECT_EQ(d.cuadrosel(), 0);
    EXPECT_EQ(d.Box(0).Caption, QStringLiteral("Inicio"));
    // The line type has no default that a reset would restore, so it carries over into the new
    // diagram.
    EXPECT_EQ(d.TipoLinea, 6);
    // Boxes go highest first, so the array is dense at every step.
    const int first = int(rec.log.indexOf(QStringLiteral("removed 3")));
    // indexOf gives -1 if box 3 was not reported as removed. Stopping here keeps the next check
    // from comparing a slice that starts at a meaningless position.
    ASSERT_GE(first, 0);
    // The three removals must follow each other directly. Other notifications may come before or
    // after them, which is why the next two checks ask only whether their entries are present.
    EXPECT_EQ(rec.log.mid(first, 3), (QStringList{"removed 3", "removed 2", "removed 1"}));
    EXPECT_TRUE(rec.log.contains(QStringLiteral("current 0")));
    EXPECT_TRUE(rec.log.contains(QStringLiteral("replaced 0")));
}

TEST(DocumentDefaults, RecuperarINIReadsThePaperLimits)
{
    struct Case {
        const char *ini;
        bool draw;
        const char *width;
        const char *height;
        double widthPx;
    };
    // With an empty file the flag is off and both texts are empty. A size is kept as text with
    // outer blanks removed, so " 600 " becomes "600", and even abc is kept; it only turns into 0
    // when read as pixels. The flag accepts true as well as 1, and section and key names match in
    // any case.
    const Case cases[] = {
        {"", false, "", "", 0},
        {"[paperlimits]\r\ndrawpaperlimits=1\r\npaperwidth=794\r\npaperheight=1123\r\n", true, "794", "1123", 794},
        {"[PaperLimits]\r\nDrawPaperLimits=0\r\npaperwidth= 600 \r\n", false, "600", "", 600},
        {"[paperlimits]\r\ndrawpaperlimits=true\r\npaperwidth=abc\r\n", false, "abc", "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ini);
        ProgramFolder folder;
        // "Ramifloxia.ini" and "ramifloxia.ini" name the same file.
        folder.WriteIni(c.ini, QStringLiteral("Ramifloxia.ini"));
        Document d;
        // The fields start from the opposite flag and the text "old", so a row fails if
        // RecuperarINI leaves them alone, including the row with an empty file.
        d.dibujarlimites = !c.draw;
        d.AnchoPapel = QStringLiteral("old");
        d.RecuperarINI();
        EXPECT_EQ(d.dibujarlimites, c.draw);
        EXPECT_EQ(d.AnchoPapel, QString::fromLatin1(c.width));
        EXPECT_EQ(d.AltoPapel, QString::fromLatin1(c.height));
        // The number comes from PaperPixels, not from the stored field: "794" gives 794, while an
        // empty text and abc both give 0.
        EXPECT_EQ(PaperPixels(d.AnchoPapel), c.widthPx);
    }
}

// ---------------------------------------------------------------- boxes

TEST(DocumentBoxes, NewBoxIsACopyOfBox0sStoredPropertiesOnly)
{
    Document d;
    BoxData &b0 = d.MutableBox(0);
    b0.Caption = QStringLiteral("cambiado");
    b0.FontStrikethru = true;
    b0.FontSize = 14;
    b0.BorderStyle = 1;
    b0.Shape = 2;
    b0.LineColor = 77;
    b0.ShadowPosition = 3;
    // tag and Tag are two separate fields whose names differ only in case. The new box takes over
    // the first and starts with the second empty, as the checks below show.
    b0.tag = QStringLiteral("own");
    b0.Tag = QStringLiteral("window tag");
    b0.ToolTipText = QStringLiteral("tip");
    b0.Hyperlink = QStringLiteral("http://x");
    b0.LinkType = 1;
    b0.UsePicture = true;
    b0.PicArray = QByteArray("bytes");
    b0.PictureName = QStringLiteral("p.png");
    b0.Remarked = true;
    b0.SetProperty(QStringLiteral("extra"), 5);
    b0.Left = 500;
    b0.Width = 999;

    Recorder rec;
    d.AddObserver(&rec);
    const int n = d.AddBoxFromBox0();
    EXPECT_EQ(n, 1);
    // Just one notification for the whole box: the copied values are not reported one by one.
    EXPECT_EQ(rec.log, QStringList{"added 1"});

    const BoxData &b = d.Box(1);
    EXPECT_EQ(b.Caption, QStringLiteral("cambiado"));
    EXPECT_TRUE(b.FontStrikethru);
    EXPECT_EQ(b.FontSize, 14);
    EXPECT_EQ(b.BorderStyle, 1);
    EXPECT_EQ(b.Shape, 2);
    EXPECT_EQ(b.LineColor, 77);
    EXPECT_EQ(b.ShadowPosition, 3);
    EXPECT_EQ(b.tag, QStringLiteral("own"));
    EXPECT_FLOAT_EQ(b.Left, 500);
    EXPECT_FLOAT_EQ(b.Width, 999);
    // A new box starts hidden, so whoever adds one has to show it; NuevoCuadro, for instance,
    // hands back a visible box.
    EXPECT_FALSE(b.Visible);
    // From here on come the values that box 0 had but that are not copied: window tag, tip, link,
    // picture, Remarked and the extra values. Each was given a non-default value above, so an
    // accidental copy would be seen.
    EXPECT_TRUE(b.Tag.isEmpty());
    EXPECT_TRUE(b.ToolTipText.isEmpty());
    EXPECT_TRUE(b.Hyperlink.isEmpty());
    EXPECT_EQ(b.LinkType, 0);
    EXPECT_FALSE(b.UsePicture);
    EXPECT_TRUE(b.PicArray.isEmpty());
    EXPECT_TRUE(b.PictureName.isEmpty());
    EXPECT_FALSE(b.Remarked);
    EXPECT_TRUE(b.Storage.isEmpty());
}

TEST(DocumentBoxes, CheckedAccessRefusesMissingBoxes)
{
    // With two boxes, index 2 is the first one past the end. Direct access through Box and
    // MutableBox throws, whereas access by property reports a missing box with false or an invalid
    // QVariant, so callers of the latter must check the result.
    Document d = MakeDoc(2);
    EXPECT_THROW(d.Box(2), std::out_of_range);
    EXPECT_THROW(d.Box(-1), std::out_of_range);
    EXPECT_THROW(d.MutableBox(5), std::out_of_range);
    EXPECT_FALSE(d.SetBoxValue(2, BoxProp::Caption, QStringLiteral("x")));
    EXPECT_FALSE(d.BoxValue(2, BoxProp::Caption).isValid());
}

TEST(DocumentBoxes, SetBoxValueConvertsAndNotifies)
{
    Document d;
    Recorder rec;
    d.AddObserver(&rec);
    // The text is converted to the property's own type before it is stored, so reading it back
    // gives an int and not a string.
    EXPECT_TRUE(d.SetBoxValue(0, BoxProp::ShadowPosition, QStringLiteral("5")));
    EXPECT_EQ(d.BoxValue(0, BoxProp::ShadowPosition).typeId(), QMetaType::Int);
    EXPECT_EQ(d.BoxValue(0, BoxProp::ShadowPosition).toInt(), 5);
    EXPECT_TRUE(d.SetBoxValue(0, BoxProp::Shape, 7));  // out of range values are kept
    EXPECT_EQ(d.Box(0).Shape, 7);
    // 10.5 lies halfway between two whole numbers and goes to the even one, 10. The call succeeds
    // although the stored value differs from the one passed.
    EXPECT_TRUE(d.SetBoxValue(0, BoxProp::FontSize, 10.5));
    EXPECT_EQ(d.Box(0).FontSize, 10);
    // Three refusals: a text that is no number, 40000 beyond the 16-bit limit of 32767, and a
    // string where bytes are wanted. None of them may appear in the log checked next.
    EXPECT_FALSE(d.SetBoxValue(0, BoxProp::Alignment, QStringLiteral("izquierda")));
    EXPECT_FALSE(d.SetBoxValue(0, BoxProp::FontSize, 40000));
    EXPECT_FALSE(d.SetBoxValue(0, BoxProp::PicArray, QStringLiteral("not bytes")));
    EXPECT_EQ(rec.log, (QStringList{"prop 0 ShadowPosition", "prop 0 Shape", "prop 0 FontSize"}));
    d.UpdateCtl(0);
    d.UpdateCtl(4);  // no such box: nothing
    EXPECT_EQ(rec.log.last(), QStringLiteral("update 0"));
    // Three property entries and one update make four, which proves that UpdateCtl(4) added
    // nothing.
    EXPECT_EQ(rec.log.size(), 4);
    d.RemoveObserver(&rec);
}

// Guards: a plug-in could place a box at 1e30 twips, whose drawing then
// overflowed the integers of its rectangles. Positions, sizes and the
// margin set by name stay within the limit of a box; text that is no
// number is refused as before, and so is a width or height below zero,
// which no box can have (it keeps its size).
TEST(DocumentBoxes, GeometrySetByNameStaysWithinTheLimitOfABox)
{
    Document d;
    for (BoxProp p : {BoxProp::Left, BoxProp::Top, BoxProp::Width, BoxProp::Height, BoxProp::Margin}) {
        SCOPED_TRACE(BoxPropName(p).toStdString());
        // Width and height refuse negative input; the two positions and the margin accept it. The
        // flag picks the expected result in the steps below.
        const bool size = p == BoxProp::Width || p == BoxProp::Height;
        // A finite number that is too large is cut to the limit and still counts as success.
        EXPECT_TRUE(d.SetBoxValue(0, p, 1.0e30));
        EXPECT_EQ(d.BoxValue(0, p).toFloat(), kMaxBoxTwips);
        // A position or margin is cut to the negative limit. A size is refused and keeps the
        // kMaxBoxTwips of the step before, so each step relies on the value the previous one left.
        EXPECT_EQ(d.SetBoxValue(0, p, QStringLiteral("-4e10")), !size);
        EXPECT_EQ(d.BoxValue(0, p).toFloat(), size ? kMaxBoxTwips : -kMaxBoxTwips);
        EXPECT_EQ(d.SetBoxValue(0, p, -0.5), !size);
        EXPECT_EQ(d.BoxValue(0, p).toFloat(), size ? kMaxBoxTwips : -0.5f);
        // Zero is the smallest size allowed and must not be refused along with the negative ones.
        EXPECT_TRUE(d.SetBoxValue(0, p, 0));
        EXPECT_EQ(d.BoxValue(0, p).toFloat(), 0.0f);
        // Leaves an ordinary value behind, so the check after the two refusals below can tell that
        // it stayed. A value that is not a number and infinity are refused outright, unlike 1e30,
        // which is cut.
        EXPECT_TRUE(d.SetBoxValue(0, p, 1500.5));
        EXPECT_EQ(d.BoxValue(0, p).toFloat(), 1500.5f);
        EXPECT_FALSE(d.SetBoxValue(0, p, QStringLiteral("nan")));
        EXPECT_FALSE(d.SetBoxValue(0, p, std::numeric_limits<double>::infinity()));
        EXPECT_EQ(d.BoxValue(0, p).toFloat(), 1500.5f);
    }
}

TEST(DocumentBoxes, RepaintingPropertiesAndNames)
{
    // Moving a box through Left or Top is in this group, without a repaint, while a change of
    // Width is in the group below, with one.
    for (BoxProp p : {BoxProp::LineColor, BoxProp::Hyperlink, BoxProp::LinkType, BoxProp::UsePicture,
                      BoxProp::PicArray, BoxProp::PictureName, BoxProp::Left, BoxProp::Top})
        EXPECT_FALSE(BoxPropRepaints(p)) << BoxPropName(p).toStdString();
    for (BoxProp p : {BoxProp::tag, BoxProp::Enabled, BoxProp::Shadow, BoxProp::ShadowPosition,
                      BoxProp::Caption, BoxProp::BorderStyle, BoxProp::Width})
        EXPECT_TRUE(BoxPropRepaints(p)) << BoxPropName(p).toStdString();
    EXPECT_EQ(BoxPropFromName(QStringLiteral("caption")), BoxProp::Caption);
    // Guards: "tag" reached the window's Tag; the name as written wins, and
    // in any other case the box's own member does.
    EXPECT_EQ(BoxPropFromName(QStringLiteral("tag")), BoxProp::tag);
    EXPECT_EQ(BoxPropFromName(QStringLiteral("Tag")), BoxProp::Tag);
    EXPECT_EQ(BoxPropFromName(QStringLiteral("TAG")), BoxProp::tag);
    EXPECT_EQ(BoxPropFromName(QStringLiteral("transparent")), BoxProp::TRANSPARENT);
    // An unknown name gives an empty optional, so callers must test the result before using it.
    EXPECT_FALSE(BoxPropFromName(QStringLiteral("nothing")).has_value());
}

TEST(DocumentBoxes, ExtraValuesAreKeyedWithoutRegardToCase)
{
    BoxData b;
    EXPECT_TRUE(b.SetProperty(QStringLiteral("Color"), 3));
    // SetProperty only adds. With the key present in any spelling it returns false and keeps the
    // old value, so the next line still reads 3.
    EXPECT_FALSE(b.SetProperty(QStringLiteral("COLOR"), 4));  // key exists
    EXPECT_EQ(b.GetProperty(QStringLiteral("color")).toInt(), 3);
    EXPECT_FALSE(b.GetProperty(QStringLiteral("none")).isValid());
    EXPECT_FALSE(b.RemoveProperty(QStringLiteral("none")));
    EXPECT_TRUE(b.RemoveProperty(QStringLiteral("cOLOR")));
    EXPECT_FALSE(b.PropertyExists(QStringLiteral("Color")));
}

// ---------------------------------------------------------------- deletion

TEST(DocumentDeletion, LinksAreRenumberedAsATable)
{
    struct Case {
        // Number of boxes to build, captioned B0, B1 and so on; id is the one deleted.
        int boxes;
        QStringList links;
        int id;
        QStringList expectLinks;
        QStringList expectCaptions;
    };
    // In the first row box 1 goes: "0,1", "1,2" and "1,3" name it and vanish, and "3,4" becomes
    // "2,3" since both ends lie above 1. In the fourth row box 2 goes: the doubled "0,1" stays
    // doubled, "2,3" vanishes and "3,0" becomes "2,0", as only an index above the deleted one is
    // lowered.
    const Case cases[] = {
        {5, {"0,1", "1,2", "1,3", "3,4"}, 1, {"2,3"}, {"B0", "B2", "B3", "B4"}},
        {3, {"0,1", "1,2", "0,2"}, 0, {"0,1"}, {"B1", "B2"}},
        {4, {"0,3", "3,3", "1,2", "2,1"}, 3, {"1,2", "2,1"}, {"B0", "B1", "B2"}},
        {4, {"0,1", "0,1", "2,3", "3,0"}, 2, {"0,1", "0,1", "2,0"}, {"B0", "B1", "B3"}},
        {3, {"2,2", "0,2"}, 2, {}, {"B0", "B1"}},
        {4, {"1,0", "2,3", "3,1"}, 0, {"1,2", "2,0"}, {"B1", "B2", "B3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("delete %1 of %2").arg(c.id).arg(c.links.join(';')).toStdString());
        Document d = MakeDoc(c.boxes);
        // SetLista returns how many items it dropped. Zero proves that the row's links are all
        // valid, so those missing later were removed by the deletion.
        ASSERT_EQ(d.SetLista(c.links), 0);
        EXPECT_EQ(d.RemoveBox(c.id), RemoveResult::Removed);
        EXPECT_EQ(d.lista(), c.expectLinks);
        EXPECT_EQ(Captions(d), c.expectCaptions);
    }
}

TEST(DocumentDeletion, DeletingTheOnlyBoxKeepsItWithoutLinksAndUnselected)
{
    Document d;
    d.MutableBox(0).BorderStyle = 1;
    d.MutableBox(0).Caption = QStringLiteral("solo");
    // A link of the box to itself is the only kind a single box can have. It must go even though
    // the box stays.
    ASSERT_TRUE(d.Ligar(0, 0));
    EXPECT_EQ(d.RemoveBox(0), RemoveResult::OnlyBoxLeft);
    EXPECT_EQ(d.Count(), 1);
    EXPECT_EQ(d.ListCount(), 0);
    // BorderStyle 1 marks a selected box, so 0 means that the box kept is no longer selected.
    EXPECT_EQ(d.Box(0).BorderStyle, 0);
    EXPECT_EQ(d.Box(0).Caption, QStringLiteral("solo"));
    EXPECT_EQ(d.RemoveBox(1), RemoveResult::NoSuchBox);
}

TEST(DocumentDeletion, RecordFieldsMoveDownOtherPropertiesStayWithTheIndex)
{
    Document d = MakeDoc(3);
    // Box 2 receives values that travel with its record when it moves down to index 1, and two
    // that do not: LineColor and Remarked.
    BoxData &b2 = d.MutableBox(2);
    b2.BorderStyle = 1;
    b2.Left = 900;
    b2.Hyperlink = QStringLiteral("h");
    b2.UsePicture = true;
    b2.PicArray = QByteArray("pic2");
    b2.PictureName = QStringLiteral("two.png");
    b2.SetProperty(QStringLiteral("k"), 2);
    b2.LineColor = 222;
    b2.Remarked = true;
    // LineColor, Shadow and ShadowPosition belong to the index and must still be found at 1 after
    // the deletion. The bytes "old1" must give way to those of box 2.
    BoxData &b1 = d.MutableBox(1);
    b1.LineColor = 111;
    b1.Shadow = true;
    b1.ShadowPosition = 4;
    b1.PicArray = QByteArray("old1");

    Recorder rec;
    d.AddObserver(&rec);
    ASSERT_EQ(d.RemoveBox(1), RemoveResult::Removed);
    d.RemoveObserver(&rec);

    const BoxData &b = d.Box(1);
    EXPECT_EQ(b.Caption, QStringLiteral("B2"));
    EXPECT_EQ(b.BorderStyle, 1);
    EXPECT_FLOAT_EQ(b.Left, 900);
    EXPECT_EQ(b.Hyperlink, QStringLiteral("h"));
    EXPECT_EQ(b.PicArray, QByteArray("pic2"));
    EXPECT_EQ(b.PictureName, QStringLiteral("two.png"));
    EXPECT_EQ(b.GetProperty(QStringLiteral("k")).toInt(), 2);
    EXPECT_EQ(b.LineColor, 111);
    EXPECT_TRUE(b.Shadow);
    EXPECT_EQ(b.ShadowPosition, 4);
    EXPECT_FALSE(b.Remarked);
    // The array shrinks at its end: box 2's record is written over index 1, reported as replaced,
    // and then index 2 is reported as removed. The link notification follows even though this
    // document has no links.
    EXPECT_EQ(rec.log, (QStringList{"replaced 1", "removed 2", "links"}));
}

TEST(DocumentDeletion, ABoxWithoutPictureLeavesTheReceiversPictureBytes)
{
    Document d = MakeDoc(2);
    d.MutableBox(0).UsePicture = true;
    d.MutableBox(0).PicArray = QByteArray("zero");
    d.MutableBox(0).PictureName = QStringLiteral("zero.png");
    ASSERT_EQ(d.RemoveBox(0), RemoveResult::Removed);
    // Box 1 has no picture, so its record clears the switch at index 0 but brings no bytes to
    // replace "zero". In the test above the moving box had a picture, and its bytes did replace
    // the old ones.
    EXPECT_FALSE(d.Box(0).UsePicture);
    EXPECT_EQ(d.Box(0).PicArray, QByteArray("zero"));
    EXPECT_EQ(d.Box(0).PictureName, QStringLiteral("zero.png"));
}

TEST(DocumentDeletion, CurrentBoxAlwaysNamesAnExistingBox)
{
    struct Case {
        int boxes;
        int current;
        int id;
        int expect;
    };
    // Each row reads boxes, current, deleted, expected. Deleting 0 with 2 current gives 1, because
    // the current box moves down. Deleting 1 while it is current leaves 1, now naming the box that
    // followed. Deleting the current box at the end, as in {2, 1, 1, 0}, steps back to the last
    // one left.
    const Case cases[] = {
        {3, 2, 0, 1}, {3, 2, 2, 1}, {3, 1, 1, 1}, {3, 0, 2, 0}, {2, 1, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.boxes << " boxes, current " << c.current << ", delete " << c.id);
        Document d = MakeDoc(c.boxes);
        ASSERT_TRUE(d.SetCuadrosel(c.current));
        d.RemoveBox(c.id);
        EXPECT_EQ(d.cuadrosel(), c.expect);
        EXPECT_TRUE(d.IsValidIndex(d.cuadrosel()));
        EXPECT_EQ(d.cuadroselText(), QString::number(c.expect));
    }
    Document d = MakeDoc(3);
    EXPECT_FALSE(d.SetCuadrosel(3));
    EXPECT_FALSE(d.SetCuadrosel(-1));
    // Both refused calls leave the current box where it was, at 0.
    EXPECT_EQ(d.cuadrosel(), 0);
    d.SetCuadrosel(2);
    // Box 2 was current and is removed here, so the index has to fall back to the one box that
    // remains.
    d.RemoveAllButBox0();
    EXPECT_EQ(d.cuadrosel(), 0);
}

// ---------------------------------------------------------------- links

TEST(DocumentLinks, LigarAddsOnlyLinksBetweenExistingBoxes)
{
    // Valid indices are 0 to 3, which makes 4 and -1 the nearest refused values on either side. A
    // link is added at the end of the list, and a refused one leaves no trace in it.
    Document d = MakeDoc(4);
    EXPECT_TRUE(d.Ligar(3, 3));
    EXPECT_TRUE(d.Ligar(3, 3));  // duplicates are allowed
    EXPECT_TRUE(d.Ligar(QStringLiteral("2"), QStringLiteral("0")));
    EXPECT_FALSE(d.Ligar(0, 4));
    EXPECT_FALSE(d.Ligar(-1, 0));
    EXPECT_FALSE(d.Ligar(QStringLiteral("a"), QStringLiteral("1")));
    EXPECT_EQ(d.lista(), (QStringList{"3,3", "3,3", "2,0"}));
}

TEST(DocumentLinks, DesligarRemovesEveryLinkOfTheBoxKeepingOrder)
{
    Document d = MakeDoc(5);
    d.SetLista({"1,2", "3,3", "0,4", "4,3", "12,3"});
    EXPECT_EQ(d.lista(), (QStringList{"1,2", "3,3", "0,4", "4,3"}));  // 12 is no box
    // A link goes when box 3 is at either end of it: "3,3" and "4,3" vanish, and the two others
    // keep their order.
    d.DesligarCuadro(3);
    EXPECT_EQ(d.lista(), (QStringList{"1,2", "0,4"}));
}

TEST(DocumentLinks, SetListaKeepsWellFormedLinksInOrder)
{
    // Thirteen boxes make the two-digit index 12 valid and 13 the first invalid one.
    Document d = MakeDoc(13);
    // Five items are dropped: the empty one, "3" without a comma, "a,b", and "0,13" and "2,-1",
    // which name no box. "1,2,9" is kept as "1,2" because what follows the second comma is
    // ignored, and " 4,6" loses its blank.
    const int dropped = d.SetLista({"12,3", "", "3", "a,b", "1,2,9", "0,13", "2,-1", "5,5", " 4,6"});
    EXPECT_EQ(d.lista(), (QStringList{"12,3", "1,2", "5,5", "4,6"}));
    EXPECT_EQ(dropped, 5);
    int p = -1, c = -1;
    // ParseLink is static and splits the text without knowing how many boxes there are; the check
    // that both ends exist belongs to SetLista.
    ASSERT_TRUE(Document::ParseLink(QStringLiteral("12,3"), &p, &c));
    EXPECT_EQ(p, 12);
    EXPECT_EQ(c, 3);
    EXPECT_FALSE(Document::ParseLink(QStringLiteral("12"), &p, &c));
}

// Links in plain digits are read by a short path; every text reads as the
// general number conversion of its two parts reads it.
TEST(DocumentLinks, ParseLinkReadsEveryTextAsTheNumberConversionDoes)
{
    // Spells out the slow way of reading a link, as a yardstick for ParseLink: the first part ends
    // at the first comma, the second at the next comma or the end of the text. For "3,,4" the
    // second part is empty, which is no number, so the item is refused.
    const auto reference = [](const QString &item, int *p, int *c) {
        const int comma = item.indexOf(QLatin1Char(','));
        if (comma < 0) return false;
        QString child = item.mid(comma + 1);
        if (child.contains(QLatin1Char(','))) child = child.left(child.indexOf(QLatin1Char(',')));
        const auto pv = VarToInt16(item.left(comma));
        const auto cv = VarToInt16(child);
        // Both parts must convert before either output is written, so a half-valid text such as
        // "3,b" would leave p and c alone.
        if (!pv || !cv) return false;
        *p = *pv;
        *c = *cv;
        return true;
    };
    // The texts surround the edges of a short path for digits: leading zeros, 32767 and 32768 on
    // either side of the 16-bit limit, five and six digits, signs, blanks, fractions, exponents
    // and missing parts.
    for (const char *text : {"0,0", "3,4", "00,1", "007,3", "1,02", "32767,1", "1,32767", "32768,1", "1,32768",
                             "99999,0", "100000,1", "+3,4", "-3,4", "3 ,4", "3, 4", "3,4 ", "3.0,4", "3.5,4",
                             "1e1,2", "3,4,5", "3,,4", ",4", "3,", ",", "", "a,b", "0x1,2"}) {
        const QString item = QString::fromLatin1(text);
        // No text above yields -7, so an output left unwritten by a call that reports success
        // differs from the reference.
        int p = -7, c = -7, rp = -7, rc = -7;
        const bool ok = Document::ParseLink(item, &p, &c);
        ASSERT_EQ(ok, reference(item, &rp, &rc)) << text;
        // The numbers are compared only for accepted texts; what a refused one leaves in p and c
        // is not fixed here.
        if (ok) {
            EXPECT_EQ(p, rp) << text;
            EXPECT_EQ(c, rc) << text;
        }
    }
    // Non-ASCII digits are no plain digits.
    int p = 0, c = 0, rp = 0, rc = 0;
    // U+0661 is the Arabic-Indic digit one, which Unicode counts as a decimal digit. A digit test
    // that goes by Unicode class instead of '0' to '9' would let it onto the short path.
    const QString arabic = QString::fromUtf8("\u0661,2");
    EXPECT_EQ(Document::ParseLink(arabic, &p, &c), reference(arabic, &rp, &rc));
    // The list keeps plain items as they are and writes the others plainly.
    Document d = MakeDoc(13);
    // "007,3" is stored as "7,3", "3.0,4" as "3,4" and "1,2,9" as "1,2", so the list holds one
    // spelling per link and can be compared as text.
    d.SetLista({"007,3", "3,4", "12,0", "1,2,9", "3.0,4"});
    EXPECT_EQ(d.lista(), (QStringList{"7,3", "3,4", "12,0", "1,2", "3,4"}));
}

TEST(DocumentLinks, ActualizarTablaLLowersIndicesAtOrAboveAndDropsMissingBoxes)
{
    Document d = MakeDoc(4);
    d.SetLista({"0,1", "2,3", "1,1"});
    // No box is removed here, so the result shows the renumbering of the link list alone.
    d.ActualizarTablaL(1);
    // "0,1" would name box 0 and 0; 3 -> 2; 1 -> 0.
    EXPECT_EQ(d.lista(), (QStringList{"0,0", "1,2", "0,0"}));
    d.ActualizarTablaL(0);  // 0 would become -1: such links do not survive
    // Both "0,0" links would turn into -1 and are dropped, while "1,2" becomes "0,1".
    EXPECT_EQ(d.lista(), (QStringList{"0,1"}));
}

// ---------------------------------------------------------------- selection

namespace {

// `n` boxes 50 twips square in a row at Top 100, box i at Left 100 * i.
Document BoxesInARow(int n)
{
    Document d = MakeDoc(n);
    for (int i = 0; i < n; ++i) {
        BoxData &b = d.MutableBox(i);
        // Box i covers 100 i to 100 i + 50 across and 100 to 150 down. The gaps of 50 between
        // boxes let a test lay the edge of a frame between two of them.
        b.Left = float(100 * i);
        b.Top = 100;
        b.Width = 50;
        b.Height = 50;
    }
    return d;
}

}  // namespace

TEST(DocumentSelection, QueriesAndCommands)
{
    Document d = BoxesInARow(4);
    EXPECT_FALSE(d.HaySele());
    EXPECT_EQ(d.SelFirst(), -1);
    // Strictly inside: box 1 (100..150) and box 2 (200..250) but not box 3
    // (300..350 touches the right edge) nor box 0 (Left 0 = x1).
    d.SeleccionarSele(0, 99, 350, 151);
    EXPECT_EQ(d.BoxSelCount(), 2);
    EXPECT_EQ(d.SelFirst(), 1);
    EXPECT_TRUE(d.HayMultiSele());
    EXPECT_EQ(d.Box(3).BorderStyle, 0);
    d.QuitarSele();
    EXPECT_FALSE(d.HaySele());
    d.SeleccionarTodo();
    EXPECT_EQ(d.BoxSelCount(), 4);
    d.MutableBox(2).Tag = QStringLiteral("t");
    // A zone needs a box with a non-empty Tag and a point strictly inside it. Box 2 covers 200 to
    // 250 by 100 to 150, so (225, 125) is its centre, and x = 200 below is its left edge.
    EXPECT_TRUE(d.isZone(225, 125, 2));
    EXPECT_FALSE(d.isZone(125, 125, 1));  // empty Tag
    EXPECT_FALSE(d.isZone(200, 125, 2));  // on the edge
}

// The selection commands tell of the boxes whose selection changed, and
// of no other (a click on a big diagram would repaint every box).
TEST(DocumentSelection, OnlyTheBoxesWhoseSelectionChangesAreTold)
{
    Document d = BoxesInARow(4);
    // The value 2 is neither selected (1) nor clear (0), so the first QuitarSele has something to
    // change in this box alone.
    d.MutableBox(3).BorderStyle = 2;  // neither selected nor cleared
    Recorder r;
    d.AddObserver(&r);
    // A pattern for the expected log entries, filled with each index of the step's list of the
    // same name.
    const QString told = QStringLiteral("prop %1 BorderStyle");
    struct Step {
        const char *what;
        std::function<void()> run;
        QList<int> told;
    };
    // The steps share one document and must run in this order. After the first frame boxes 1 and 2
    // are selected, so selecting everything changes only 0 and 3. The last frame then holds box 2
    // alone, which stays selected, while 0, 1 and 3 are cleared.
    const std::vector<Step> steps = {
        {"clear with box 3 marked otherwise", [&] { d.QuitarSele(); }, {3}},
        {"clear again", [&] { d.QuitarSele(); }, {}},
        {"boxes 1 and 2 framed", [&] { d.SeleccionarSele(0, 99, 350, 151); }, {1, 2}},
        {"the same frame", [&] { d.SeleccionarSele(0, 99, 350, 151); }, {}},
        {"every box", [&] { d.SeleccionarTodo(); }, {0, 3}},
        {"box 2 framed alone", [&] { d.SeleccionarSele(199, 99, 251, 151); }, {0, 1, 3}},
    };
    for (const Step &step : steps) {
        // Emptied before each step, so the log holds the changes of that step only.
        r.log.clear();
        step.run();
        QStringList want;
        for (int i : step.told)
            want << told.arg(i);
        // Compares order too: the boxes must be reported by ascending index.
        EXPECT_EQ(r.log, want) << step.what;
    }
    d.RemoveObserver(&r);
}

TEST(DocumentSelection, LetUpdateCuadrosReachesEveryBox)
{
    Document d = MakeDoc(3);
    // Set to false first, so the second half of the test shows a real change back to true.
    d.LetUpdateCuadros(false);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(d.Box(i).LetUpdate);
    d.LetUpdateCuadros(true);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(d.Box(i).LetUpdate);
}

// ---------------------------------------------------------------- conversions

TEST(DocumentConvert, ReadingRules)
{
    // An empty QVariant reads as zero, whereas an empty string, tested further down, is refused.
    EXPECT_EQ(VarToInt16(QVariant()), qint16(0));
    // Halves go to the even neighbour: 2.5 to 2, 3.5 to 4 and -2.5 to -2. Rounding away from zero
    // would give 3, 4 and -3.
    EXPECT_EQ(VarToInt16(2.5), qint16(2));
    EXPECT_EQ(VarToInt16(3.5), qint16(4));
    EXPECT_EQ(VarToInt16(-2.5), qint16(-2));
    EXPECT_EQ(VarToInt16(QStringLiteral(" 12 ")), qint16(12));
    // The range is checked on the rounded value: 32768 is one too many for 16 bits, while 32767.4
    // rounds to 32767 and fits.
    EXPECT_FALSE(VarToInt16(32768).has_value());
    EXPECT_EQ(VarToInt16(32767.4), qint16(32767));
    EXPECT_FALSE(VarToInt16(QStringLiteral("12abc")).has_value());
    EXPECT_FALSE(VarToInt16(QStringLiteral("")).has_value());
    // A byte array is refused even when its content looks like a number.
    EXPECT_FALSE(VarToInt32(QByteArray("1")).has_value());
    // True counts as -1, not 1, when read as an integer.
    EXPECT_EQ(VarToInt32(true), -1);
    EXPECT_EQ(VarToBool(QStringLiteral("True")), true);
    // Tested against zero without rounding first; 0.1 rounded to a whole number would be false.
    EXPECT_EQ(VarToBool(0.1), true);
    EXPECT_EQ(VarToBool(QVariant()), false);
    EXPECT_FALSE(VarToBool(QStringLiteral("si")).has_value());
    EXPECT_EQ(VarToText(QVariant()), QString());
    EXPECT_EQ(VarToText(7), QStringLiteral("7"));
    EXPECT_EQ(VarToText(1.5f), QStringLiteral("1.5"));
    EXPECT_EQ(VarToText(false), QStringLiteral("False"));
    // Unlike the number, bool and text conversions, this one has no value for an empty QVariant.
    EXPECT_FALSE(VarToBytes(QVariant()).has_value());
    // Reads as far as the text forms a number and ignores the rest. It does not refuse anything,
    // so 0 can mean either a zero or no number at all.
    EXPECT_EQ(LeadingNumber(QStringLiteral("238abc")), 238);
    EXPECT_EQ(LeadingNumber(QStringLiteral("  -3.5")), -3.5);
    EXPECT_EQ(LeadingNumber(QStringLiteral("x1")), 0);
    EXPECT_EQ(LeadingNumber(QString()), 0);
}

TEST(DocumentObservers, ACopyTellsNobodyAndRemovedObserversHearNothing)
{
    Document d = MakeDoc(2);
    Recorder rec;
    d.AddObserver(&rec);
    // The second registration must have no effect; with two, the single Ligar below would log
    // "links" twice.
    d.AddObserver(&rec);  // once only
    // The copy gets the boxes but not the observers. Changing the copy therefore leaves the log
    // empty and the original's caption at B0.
    Document copy = d;
    copy.SetBoxValue(0, BoxProp::Caption, QStringLiteral("copia"));
    copy.Ligar(0, 1);
    EXPECT_TRUE(rec.log.isEmpty());
    EXPECT_EQ(d.Box(0).Caption, QStringLiteral("B0"));
    d.Ligar(1, 0);
    EXPECT_EQ(rec.log, QStringList{"links"});
    d.RemoveObserver(&rec);
    d.Ligar(1, 1);
    EXPECT_EQ(rec.log.size(), 1);
}

// A box's change number moves with every change its record may carry and
// with nothing else: the undo levels take a box whose number stayed for
// unchanged without looking at it.
TEST(DocumentBoxChange, MovesWithWhatARecordCarriesAndNothingElse)
{
    Document d;
    d.AddBoxFromBox0();
    d.AddBoxFromBox0();
    struct Step
    {
        const char *what;
        std::function<void(Document &)> change;
        std::vector<int> moved;  // the boxes whose number moves
    };
    // The steps run in order on one document of three boxes. Writing the same caption again moves
    // nothing, which holds only because the step before stored it. MutableBox moves the number
    // even though nothing is written, since the document cannot see what a caller does with the
    // reference.
    const std::vector<Step> steps = {
        {"MutableBox", [](Document &x) { x.MutableBox(1); }, {1}},
        {"a recorded value by name", [](Document &x) { x.SetBoxValue(2, BoxProp::Caption, QStringLiteral("c")); }, {2}},
        {"the same value again", [](Document &x) { x.SetBoxValue(2, BoxProp::Caption, QStringLiteral("c")); }, {}},
        {"a value no record carries", [](Document &x) { x.SetBoxValue(0, BoxProp::LineColor, 5); }, {}},
        {"the selection", [](Document &x) { x.SeleccionarTodo(); x.QuitarSele(); }, {}},
        {"LetUpdate", [](Document &x) { x.LetUpdateCuadros(false); x.LetUpdateCuadros(true); }, {}},
        {"a repaint request", [](Document &x) { x.UpdateCtl(0); }, {}},
        {"a box told replaced", [](Document &x) { x.NotifyBoxReplaced(0); }, {0}},
        {"a box removed: those after it move down",
         [](Document &x) {
             // With box 3 added, removing box 1 brings the records of 2 and 3 down to indices 1
             // and 2, while box 0 keeps its number. The count is three again, so those indices can
             // be compared with the numbers taken before.
             x.AddBoxFromBox0();
             x.RemoveBox(1);
         },
         {1, 2}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        std::vector<quint64> before;
        // UBound is the highest valid index, not the count, hence the <= here and below.
        for (int i = 0; i <= d.UBound(); ++i)
            before.push_back(d.BoxChange(i));
        s.change(d);
        for (int i = 0; i < int(before.size()) && i <= d.UBound(); ++i) {
            const bool moved = std::find(s.moved.begin(), s.moved.end(), i) != s.moved.end();
            // Checks both directions: a listed box whose number stayed fails, and so does an
            // unlisted one whose number moved.
            EXPECT_EQ(d.BoxChange(i) != before[size_t(i)], moved) << "box " << i;
        }
    }
    // A copy keeps the numbers; a change of either gives a number neither
    // had.
    Document copy = d;
    EXPECT_EQ(copy.BoxChange(0), d.BoxChange(0));
    copy.MutableBox(0);
    d.MutableBox(0);
    // Both started from the same number and changed once. Counters kept separately in each
    // document would meet at the same value here, and the two different boxes would pass for
    // equal.
    EXPECT_NE(copy.BoxChange(0), d.BoxChange(0));
    // Asking for a missing box gives 0 instead of throwing as Box does.
    EXPECT_EQ(d.BoxChange(99), 0u);
}
