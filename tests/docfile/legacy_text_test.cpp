/*
 * Loads old text documents from fixtures and from edited bytes, then checks the values that land
 * in the document. Some tests go through CargarEsquema with a fake window and a message recorder,
 * so they also see redraws, page moves and messages; the others call LeerTextoEsquema on bytes and
 * look at the document alone. The expected numbers match the contents of the fixtures, so a
 * fixture and its tests have to change together. The last test checks the line splitter and the
 * number reader by themselves.
 */
#include "docfile/legacy_text.h"

#include "model/idioma.h"
#include "platform/paths.h"
#include "tests/docfile/docfile_test_util.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace rf;
using namespace rf::test;

namespace {

QString Fixture(const char *name)
{
    // The two literals are joined at compile time, so RAMIFLOXIA_SOURCE_DIR must expand to a
    // string literal.
    return QStringLiteral(RAMIFLOXIA_SOURCE_DIR "/tests/docfile/fixtures/") + QLatin1String(name);
}

// The open diagram before a text document is read into it.
void OpenDiagram(Document &doc)
{
    doc.ResetDefault();
    doc.PAnchura = 33;           // not in the text form: stays
    doc.ASHBlur = 8;             // not in the text form: stays
    doc.MutableBox(0).Shape = 2; // box 0 keeps what blocks do not carry
    doc.MutableBox(0).Margin = 15;
    // With boxes beyond box 0 in the open diagram, a count of 1 after a load shows that the old
    // ones went.
    doc.AddBoxFromBox0();
    doc.AddBoxFromBox0();
    doc.AddBoxFromBox0();
}

}  // namespace

TEST(LegacyText, BasicDocumentLoads)
{
    // Both fixtures must give exactly the same values, so an expectation changed below has to hold
    // for each.
    for (const char *name : {"legacy_basic.qzm", "legacy_cr_only.qzm"}) {
        Document doc;
        OpenDiagram(doc);
        FakeWindow win(doc);
        win.recordUndo = false;
        Messages msgs;
        ASSERT_EQ(CargarEsquema(doc, Fixture(name), 0, win.Load()), LoadResult::Loaded) << name;
        EXPECT_EQ(msgs.count(), 0);

        EXPECT_EQ(doc.ContWidth(), 9030.0f);
        EXPECT_EQ(doc.ContHeight(), 7200.0f);
        EXPECT_EQ(doc.TipoLinea, 3);
        EXPECT_EQ(doc.EstiloLinea, 1);
        EXPECT_EQ(doc.GrosorLinea, 2);
        EXPECT_EQ(doc.ColorLinea, 255);
        EXPECT_EQ(doc.FondoTipo, 1);
        EXPECT_EQ(doc.ImgFondoRuta, "C:\\Fondos\\cielo.bmp");
        EXPECT_EQ(doc.fondocolor, 16777215);
        EXPECT_EQ(doc.TipoSombra, 1);
        EXPECT_EQ(doc.Ancho2Linea, 75);
        EXPECT_TRUE(doc.Facil);
        EXPECT_EQ(doc.radiofacil, 1500);
        EXPECT_TRUE(doc.Grid);
        EXPECT_EQ(doc.GridX, 120);
        EXPECT_EQ(doc.GridY, 135);
        EXPECT_TRUE(doc.GridP);
        EXPECT_TRUE(doc.dibujarborde);
        EXPECT_EQ(doc.grosorborde, 2);
        EXPECT_EQ(doc.colorborde, 32768);
        EXPECT_EQ(doc.estiloborde, 3);
        EXPECT_TRUE(doc.Flechas);
        EXPECT_EQ(doc.AlturaFlechas, 200);
        EXPECT_EQ(doc.AnchuraFlechas, 35);
        EXPECT_EQ(doc.ColorFlechas, 255);
        EXPECT_EQ(doc.SelGradient, 12);
        EXPECT_TRUE(doc.DoSh);
        EXPECT_EQ(doc.ShDesX, 30);
        EXPECT_EQ(doc.ShDesY, 45);
        EXPECT_EQ(doc.ShProf, 60);
        EXPECT_EQ(doc.PAnchura, 33);
        EXPECT_EQ(doc.ASHBlur, 8);
        EXPECT_EQ(doc.lista(), (QStringList{"0,1", "0,2"}));

        ASSERT_EQ(doc.Count(), 3);
        const BoxData &b0 = doc.Box(0);
        EXPECT_EQ(b0.Caption, QStringLiteral("Raíz"));
        EXPECT_EQ(b0.Left, 120.0f);
        EXPECT_EQ(b0.BackColor, 12632256);
        EXPECT_EQ(b0.FontName, "DejaVu Sans");
        EXPECT_EQ(b0.ForeColor, 0);
        EXPECT_EQ(b0.Width, 1575.0f);
        EXPECT_EQ(b0.Height, 615.0f);
        EXPECT_EQ(b0.Alignment, 2);
        EXPECT_TRUE(b0.FontBold);
        EXPECT_FALSE(b0.FontItalic);
        EXPECT_TRUE(b0.FontUnderline);
        EXPECT_EQ(b0.FontSize, 10);
        EXPECT_EQ(b0.Shape, 2);  // kept: the text form has no shapes
        const BoxData &b1 = doc.Box(1);
        EXPECT_EQ(b1.Caption, "uno\r\ndos\r\ntres");  // byte 242 twice: three lines
        // The expected tag starts with the program's own folder, which differs between machines,
        // so it is built here and not written out.
        EXPECT_EQ(b1.Tag, Paths::programFolder() + "\\ayuda\\uno.htm");
        EXPECT_FALSE(b1.FontBold);
        EXPECT_TRUE(b1.Visible);
        EXPECT_EQ(b1.Shape, 2);   // a new box is a copy of box 0
        EXPECT_EQ(b1.Margin, 15.0f);
        EXPECT_EQ(doc.Box(2).Caption, QStringLiteral("Niño"));
        EXPECT_EQ(doc.Box(2).Tag, "nota");
        // The page moved first, then one redraw that records a snapshot.
        EXPECT_EQ(win.moves, 1);
        EXPECT_EQ(win.numOpts, QList<int>{0});
    }
}

TEST(LegacyText, ArrowsLineWithoutDollarAndCapitalWord)
{
    Document doc;
    OpenDiagram(doc);
    // Turned on first, so that finding it off afterwards proves the load cleared it.
    doc.Flechas = true;
    FakeWindow win(doc);
    win.recordUndo = false;
    ASSERT_EQ(CargarEsquema(doc, Fixture("legacy_no_arrows.qzm"), 99, win.Load()), LoadResult::Loaded);
    EXPECT_FALSE(doc.Flechas);
    EXPECT_EQ(doc.AlturaFlechas, 240);
    EXPECT_EQ(doc.AnchuraFlechas, 0.25);
    EXPECT_EQ(doc.ColorFlechas, 0);
    EXPECT_FALSE(doc.Facil);  // "Facil" is not the word
    EXPECT_EQ(doc.Count(), 1);
    // The third argument of CargarEsquema reaches the redraw unchanged: 99 here, 0 in the basic
    // test.
    EXPECT_EQ(win.numOpts, QList<int>{99});
}

TEST(LegacyText, ArrowsValueOtherThanOneLeavesThemOff)
{
    const QByteArray base = FileBytes(Fixture("legacy_basic.qzm"));
    QByteArray changed = base;
    changed.replace("$arrows=1;", "$arrows=0;");
    Document doc;
    ASSERT_TRUE(LeerTextoEsquema(changed, doc));
    EXPECT_FALSE(doc.Flechas);
    // The height is still read from the line when the arrows are off.
    EXPECT_EQ(doc.AlturaFlechas, 200);
    // Starts again from the untouched bytes: after the first replacement "$arrows=1;" is gone and
    // the second would find nothing to replace.
    changed = base;
    changed.replace("$arrows=1;height=200;", "$arrows=1;");  // no height: the plain value
    Document doc2;
    ASSERT_TRUE(LeerTextoEsquema(changed, doc2));
    EXPECT_TRUE(doc2.Flechas);
    EXPECT_EQ(doc2.AlturaFlechas, 240);
}

TEST(LegacyText, DamagedDocumentsAreRefusedWholeWithOneMessage)
{
    for (const char *name : {"legacy_gap.qzm", "legacy_bad_number.qzm"}) {
        Document doc;
        OpenDiagram(doc);
        const Document before = doc;
        FakeWindow win(doc);
        Messages msgs;
        EXPECT_EQ(CargarEsquema(doc, Fixture(name), 0, win.Load()), LoadResult::Damaged) << name;
        // The cast limits the comparison to the settings; of the boxes, only the count is checked,
        // on the next line.
        EXPECT_TRUE(static_cast<const DocumentSettings &>(doc) == before);
        EXPECT_EQ(doc.Count(), before.Count());
        ASSERT_EQ(msgs.count(), 1);
        EXPECT_EQ(msgs.lastText(),
                  modIdioma::LeerMensaje(6) + "\n" + Fixture(name) + "\n" + modIdioma::LeerMensaje(7));
        EXPECT_EQ(msgs.lastTitle(), modIdioma::LeerMensaje("c6"));
        EXPECT_EQ(win.redraws, 0);
    }
}

TEST(LegacyText, CutAtEveryLineEitherLoadsWholeBlocksOrNothing)
{
    const QByteArray whole = FileBytes(Fixture("legacy_basic.qzm"));
    const QStringList lines = TextLines(whole);
    // 38 setting lines, 2 links and 3 blocks of 16 lines make 88. The arithmetic in the loop rests
    // on this, so a wrong size ends the test here.
    ASSERT_EQ(lines.size(), 38 + 2 + 3 * 16);
    for (int n = 1; n < lines.size(); ++n) {
        QByteArray cut;
        for (int i = 0; i < n; ++i)
            cut += lines[i].toLatin1() + "\r\n";
        Document doc;
        OpenDiagram(doc);
        const bool ok = LeerTextoEsquema(cut, doc);
        const int afterSettings = n - 40;
        // The test for a negative number is needed because -16 % 16 is also 0 in C++: a cut at n =
        // 24 falls inside the settings and must fail. Cuts at 40, 56 and 72 load.
        const bool wholeBlocks = afterSettings >= 0 && afterSettings % 16 == 0;
        EXPECT_EQ(ok, wholeBlocks) << n;
        if (ok) {
            // Box 0 exists even without a block, so n = 40 gives 0 blocks but 1 box, n = 56 also
            // gives 1, and n = 72 gives 2.
            EXPECT_EQ(doc.Count(), std::max(1, afterSettings / 16)) << n;
        }
    }
    // A last line without its line end, and blank lines after the last block.
    Document a;
    // Drops the final CR LF, two bytes, and keeps the last tag whole.
    ASSERT_TRUE(LeerTextoEsquema(whole.chopped(2), a));
    EXPECT_EQ(a.Count(), 3);
    EXPECT_EQ(a.Box(2).Tag, "nota");
    Document b;
    ASSERT_TRUE(LeerTextoEsquema(whole + "\r\n\r\n", b));
    EXPECT_EQ(b.Count(), 3);
}

TEST(LegacyText, LinesAndValues)
{
    // CR LF and a lone CR each end one line, and an end after the last line adds no empty line.
    EXPECT_EQ(TextLines("a\r\nb\rc\r\n"), (QStringList{"a", "b", "c"}));
    // The first CR ends "a"; the CR LF after it ends an empty line.
    EXPECT_EQ(TextLines("a\r\r\nb"), (QStringList{"a", "", "b"}));
    EXPECT_EQ(TextLines(""), QStringList{});
    // Bytes are read as Latin-1. Byte 242 stays a letter at this stage, though in a caption it
    // becomes a line break.
    EXPECT_EQ(TextLines("\xf2\xf1"), QStringList{QStringLiteral("òñ")});

    struct Case
    {
        const char *text;
        std::optional<double> want;
    };
    // Empty text counts as 0, while text that is no number gives no value. A single comma is a
    // decimal point, so "0,25" is 0.25 but "1,2,3" is refused; "True" is -1.
    for (const Case &c : {Case{"", 0.0}, Case{" 12 ", 12.0}, Case{"-3.5", -3.5}, Case{"0,25", 0.25},
                          Case{"True", -1.0}, Case{"False", 0.0}, Case{"1e3", 1000.0},
                          Case{"doce", std::nullopt}, Case{"1,2,3", std::nullopt}, Case{"nan", std::nullopt}}) {
        EXPECT_EQ(TextValue(QString::fromLatin1(c.text)), c.want) << c.text;
    }
}
