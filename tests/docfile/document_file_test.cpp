#include "docfile/document_file.h"

#include "model/idioma.h"
#include "docfile/box_record.h"
#include "docfile/property_bag.h"
#include "tests/docfile/docfile_test_util.h"

#include <QDir>
#include <QImage>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

using namespace rf;
using namespace rf::test;

namespace {

// A document bag with one key taken out.
QByteArray WithoutKey(const Document &doc, const QString &key)
{
    PropertyBag bag;
    EXPECT_TRUE(DiagramBag(doc, nullptr, &bag));
    const QVariant v = bag.ReadProperty(key);
    bag.WriteProperty(key, v, v);  // writing the default drops the name
    EXPECT_FALSE(bag.Contains(key));
    return FrameDiagram(bag);
}

class DocumentFileTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString Path(const QString &name) const { return dir.filePath(name); }
};

}  // namespace

TEST_F(DocumentFileTest, RoundTripKeepsEverySettingAndBoxProperty)
{
    const QString bg = Path("fondo.png");
    WriteBytes(bg, PngBytes(Qt::blue, QSize(20, 10)));

    Document original;
    MakeRichDocument(original, 5);
    original.ImgFondoRuta = bg;
    ASSERT_EQ(original.ListCount(), 4);

    const QString path = Path("todo.qzm");
    QString error;
    ASSERT_TRUE(GuardarEsquema(original, path, false, {}, &error)) << error.toStdString();
    EXPECT_TRUE(IsBinary(path));

    // The target's values differ from the file's everywhere, so every key
    // must have been read.
    Document target;
    target.ResetDefault();
    target.ColorLinea = 0x4444;
    target.CalidadLineasOrganicas = 80;
    const DocumentSettings before = target;
    FakeWindow win(target);
    Messages msgs;
    ASSERT_EQ(CargarEsquema(target, path, 0, win.Load()), LoadResult::Loaded);
    EXPECT_EQ(msgs.count(), 0) << msgs.lastText().toStdString();

    DocumentSettings expected = WithUnstored(original, before);
    expected.NombreActual = path;
    expected.NivelUndo = target.NivelUndo;
    expected.VersionActual = ProgramVersionParts();
    EXPECT_TRUE(static_cast<const DocumentSettings &>(target) == expected);
    EXPECT_EQ(target.ColorLinea, 0x4444);  // links keep the colour in use
    EXPECT_EQ(target.ContWidth(), 9000.0f);
    EXPECT_EQ(target.ContHeight(), 7500.0f);
    EXPECT_EQ(target.lista(), original.lista());
    ASSERT_EQ(target.Count(), original.Count());
    for (int i = 0; i < original.Count(); ++i) {
        const BoxData want = WithUncarried(original.Box(i), target.Box(i));
        EXPECT_TRUE(target.Box(i) == want) << "box " << i;
        EXPECT_TRUE(target.Box(i).LetUpdate);
    }
    // The closing redraw recorded a snapshot (OptNum 0) and the page moved.
    EXPECT_EQ(win.numOpts, QList<int>{0});
    EXPECT_EQ(win.moves, 1);
    EXPECT_EQ(win.progressMax, 4);
    EXPECT_EQ(win.progressLast, 4);
    EXPECT_EQ(win.progressHidden, 1);

    // The background picture's bytes travel along.
    PropertyBag bag;
    ASSERT_TRUE(ReadDiagramContainer(FileBytes(path), &bag));
    EXPECT_EQ(bag.ReadProperty("imgfondoarray").toByteArray(), FileBytes(bg));
}

TEST_F(DocumentFileTest, KeysComeInTheirOrderWithTheirTypes)
{
    Document doc;
    doc.ResetDefault();
    doc.AddBoxFromBox0();
    doc.Ligar(0, 1);
    doc.Ligar(1, 0);
    doc.ImgFondoRuta = Path("fondo.png");
    WriteBytes(doc.ImgFondoRuta, PngBytes());
    PropertyBag bag;
    ASSERT_TRUE(DiagramBag(doc, nullptr, &bag));
    const QStringList want = {
        "ramifloxia", "qzmversion", "thumb", "contwidth", "contheight", "shdesx", "shdesy", "dosh", "shprof",
        "selgradient", "tipolinea", "estilolinea", "grosorlinea", "panchura", "usarcolorcuadro",
        "usarquecuadro", "fondotipo", "imgfondoruta", "imgfondoarray", "fondocolor", "tiposombra",
        "ancho2linea", "facil", "radiofacil", "grid", "gridx", "gridy", "gridp", "dibujarborde",
        "grosorborde", "colorborde", "estiloborde", "flechas", "alturaflechas", "colorflechas",
        "anchuraflechas", "dibujarlimites", "anchopapel", "altopapel", "inclinacionlineasorganicas",
        "transimage", "ashx", "ashy", "ashblur", "ashopacity", "ashcolor", "ashbc", "bindcount", "bind0",
        "bind1", "boxcount", "box0", "box1"};
    EXPECT_EQ(bag.Names(), want);

    EXPECT_EQ(bag.ReadProperty("ramifloxia").toString(), "ramifloxia-binary");
    EXPECT_EQ(bag.ReadProperty("qzmversion").toString(), "5:0:238");
    EXPECT_TRUE(PropertyBag::IsEmptyObject(bag.ReadProperty("thumb")));
    EXPECT_EQ(bag.ReadProperty("contwidth").metaType(), QMetaType::fromType<float>());
    EXPECT_EQ(bag.ReadProperty("panchura").metaType(), QMetaType::fromType<qint32>());
    EXPECT_EQ(bag.ReadProperty("usarquecuadro").metaType(), QMetaType::fromType<qint16>());
    EXPECT_EQ(bag.ReadProperty("inclinacionlineasorganicas").metaType(), QMetaType::fromType<quint8>());
    EXPECT_EQ(bag.ReadProperty("dosh").metaType(), QMetaType::fromType<bool>());
    EXPECT_EQ(bag.ReadProperty("bindcount").metaType(), QMetaType::fromType<qint16>());
    EXPECT_EQ(bag.ReadProperty("bindcount").value<qint16>(), 1);
    EXPECT_EQ(bag.ReadProperty("bind1").toString(), "1,0");
    EXPECT_EQ(bag.ReadProperty("boxcount").value<qint16>(), 1);
    EXPECT_EQ(bag.ReadProperty("imgfondoarray").metaType(), QMetaType::fromType<QByteArray>());
    EXPECT_EQ(bag.ReadProperty("imgfondoarray").toByteArray(), PngBytes());

    // The file starts with the magic line and the container's first entry.
    const QByteArray file = FrameDiagram(bag);
    EXPECT_TRUE(file.startsWith("ramifloxia-binary\r\n"));
}

TEST_F(DocumentFileTest, OneBoxWithoutLinks)
{
    Document doc;
    doc.ResetDefault();
    PropertyBag bag;
    ASSERT_TRUE(DiagramBag(doc, nullptr, &bag));
    EXPECT_EQ(bag.ReadProperty("bindcount").value<qint16>(), -1);
    EXPECT_FALSE(bag.Contains("bind0"));
    EXPECT_EQ(bag.ReadProperty("boxcount").value<qint16>(), 0);
    EXPECT_TRUE(bag.Contains("box0"));
    EXPECT_FALSE(bag.Contains("box1"));
}

// The line type and the background kind start empty, count as 0, and are
// stored as they are held: empty stays empty through a file, a number stays
// a number.
TEST_F(DocumentFileTest, LineTypeAndBackgroundKindAreStoredAsHeld)
{
    Document doc;
    doc.ResetDefault();
    EXPECT_TRUE(doc.TipoLinea.IsEmpty());
    EXPECT_TRUE(doc.FondoTipo.IsEmpty());
    EXPECT_EQ(doc.TipoLinea, 0);
    EXPECT_EQ(doc.FondoTipo, 0);
    PropertyBag bag;
    ASSERT_TRUE(DiagramBag(doc, nullptr, &bag));
    ASSERT_TRUE(bag.Contains("tipolinea"));
    EXPECT_FALSE(bag.ReadProperty("tipolinea").isValid());
    EXPECT_FALSE(bag.ReadProperty("fondotipo").isValid());

    const QString path = Path("vacios.qzm");
    ASSERT_TRUE(GuardarEsquema(doc, path, false, {}));
    Document target;
    target.ResetDefault();
    target.TipoLinea = 3;
    target.FondoTipo = 1;
    {
        FakeWindow win(target);
        Messages msgs;
        ASSERT_EQ(CargarEsquema(target, path, 0, win.Load()), LoadResult::Loaded);
        EXPECT_EQ(msgs.count(), 0);
    }
    EXPECT_TRUE(target.TipoLinea.IsEmpty());
    EXPECT_TRUE(target.FondoTipo.IsEmpty());

    // Set, they are stored and read back as numbers.
    doc.TipoLinea = 3;
    doc.FondoTipo = 1;
    ASSERT_TRUE(DiagramBag(doc, nullptr, &bag));
    EXPECT_EQ(bag.ReadProperty("tipolinea").metaType(), QMetaType::fromType<double>());
    EXPECT_EQ(bag.ReadProperty("tipolinea").toDouble(), 3.0);
    ASSERT_TRUE(GuardarEsquema(doc, path, false, {}));
    {
        FakeWindow win(target);
        Messages msgs;
        ASSERT_EQ(CargarEsquema(target, path, 0, win.Load()), LoadResult::Loaded);
    }
    EXPECT_FALSE(target.TipoLinea.IsEmpty());
    EXPECT_EQ(target.TipoLinea, 3);
    EXPECT_EQ(target.FondoTipo, 1);
}

TEST_F(DocumentFileTest, OnlyPicturesAreCopiedAsBackground)
{
    const QString secret = Path("secret.txt");
    WriteBytes(secret, "not a picture at all\n");
    // A file that starts like a picture but does not decode as one.
    const QString fake = Path("fake.png");
    WriteBytes(fake, PngBytes().left(40) + "secret text");
    for (const QString &path : {secret, fake, Path("missing.png")}) {
        Document doc;
        doc.ResetDefault();
        doc.ImgFondoRuta = path;
        PropertyBag bag;
        ASSERT_TRUE(DiagramBag(doc, nullptr, &bag));
        EXPECT_FALSE(bag.Contains("imgfondoarray")) << path.toStdString();
        EXPECT_EQ(bag.ReadProperty("imgfondoruta").toString(), path);
        EXPECT_FALSE(DiagramFileBytes(doc, nullptr).contains("secret")) << path.toStdString();
    }
    // The same path, once it holds a picture, is copied.
    WriteBytes(fake, PngBytes(Qt::yellow));
    Document doc;
    doc.ResetDefault();
    doc.ImgFondoRuta = fake;
    PropertyBag bag;
    ASSERT_TRUE(DiagramBag(doc, nullptr, &bag));
    EXPECT_EQ(bag.ReadProperty("imgfondoarray").toByteArray(), PngBytes(Qt::yellow));
}

TEST_F(DocumentFileTest, MissingKeysTakeTheirDefaults)
{
    Document source;
    MakeRichDocument(source, 2);

    struct Case
    {
        const char *key;
        std::function<bool(const Document &)> check;
    };
    const Case cases[] = {
        {"panchura", [](const Document &d) { return d.PAnchura == 10; }},
        {"inclinacionlineasorganicas", [](const Document &d) { return d.InclinacionLineasOrganicas == 4; }},
        {"ashopacity", [](const Document &d) { return d.ASHOpacity == 100; }},
        {"ashx", [](const Document &d) { return d.ASHOffsetX == 2; }},
        {"ashy", [](const Document &d) { return d.ASHOffsetY == 2; }},
        {"ashblur", [](const Document &d) { return d.ASHBlur == 3; }},
        {"ashcolor", [](const Document &d) { return d.ASHColor == 0; }},
        {"ashbc", [](const Document &d) { return !d.ASHBoxColor; }},
        {"usarquecuadro", [](const Document &d) { return d.UsarQueCuadro == 0; }},
        {"usarcolorcuadro", [](const Document &d) { return !d.UsarColorCuadro; }},
        {"dosh", [](const Document &d) { return !d.DoSh; }},
        {"grid", [](const Document &d) { return !d.Grid; }},
        {"flechas", [](const Document &d) { return !d.Flechas; }},
        {"shdesx", [](const Document &d) { return d.ShDesX == 0; }},
        {"tipolinea", [](const Document &d) { return d.TipoLinea == 0; }},
        {"fondocolor", [](const Document &d) { return d.fondocolor == 0; }},
        {"imgfondoruta", [](const Document &d) { return d.ImgFondoRuta.isEmpty(); }},
        {"anchopapel", [](const Document &d) { return d.AnchoPapel.isEmpty(); }},
        {"contwidth", [](const Document &d) { return d.ContWidth() == 0; }},
        {"qzmversion", [](const Document &d) { return d.VersionActual.isEmpty(); }},
        // Without a count the keys that are there are read.
        {"bindcount", [](const Document &d) { return d.lista() == QStringList{"0,1"}; }},
        {"boxcount", [](const Document &d) { return d.Count() == 2 && d.Box(0).Caption != "keep"; }},
    };
    for (const Case &c : cases) {
        const QString path = Path(QStringLiteral("%1.qzm").arg(c.key));
        WriteBytes(path, WithoutKey(source, QLatin1String(c.key)));
        Document target;
        target.ResetDefault();
        SetEverySetting(target);  // away from every default
        target.PAnchura = 99;
        target.ASHOpacity = 1;
        target.InclinacionLineasOrganicas = 200;
        target.ASHOffsetX = target.ASHOffsetY = target.ASHBlur = 50;
        target.MutableBox(0).Caption = QStringLiteral("keep");
        FakeWindow win(target);
        win.recordUndo = false;
        Messages msgs;
        ASSERT_EQ(CargarEsquema(target, path, 0, win.Load()), LoadResult::Loaded) << c.key;
        EXPECT_TRUE(c.check(target)) << c.key;
        EXPECT_EQ(msgs.count(), 0) << c.key;  // a missing key is no damage
    }
}

TEST_F(DocumentFileTest, MissingTransImageFollowsTheProgramSetting)
{
    Document source;
    source.ResetDefault();
    const QString path = Path("ti.qzm");
    WriteBytes(path, WithoutKey(source, "transimage"));
    struct Case
    {
        const char *setting;
        bool before;
        bool after;
    };
    for (const Case &c : {Case{"1", false, true}, Case{"0", true, false}, Case{"", true, true},
                          Case{"", false, false}, Case{"maybe", true, true}}) {
        SS("misc", "imgtransparent", QString::fromLatin1(c.setting));
        Document target;
        target.ResetDefault();
        target.TransImage = c.before;
        FakeWindow win(target);
        win.recordUndo = false;
        ASSERT_EQ(CargarEsquema(target, path, 0, win.Load()), LoadResult::Loaded);
        EXPECT_EQ(target.TransImage, c.after) << c.setting << " " << c.before;
    }
    SS("misc", "imgtransparent", QString());
}

// Guards: a document cut short anywhere did not open at all. What it holds
// up to the cut is read; the open diagram is replaced only when a box could
// be read, and every load that loses something says so, once.
TEST_F(DocumentFileTest, TruncatedFileLoadsWhatItHolds)
{
    Document source;
    MakeRichDocument(source, 3);
    source.MutableBox(0).PicArray = PngBytes(Qt::green, QSize(2, 2));
    const QByteArray whole = DiagramFileBytes(source, nullptr);
    ASSERT_FALSE(whole.isEmpty());

    Document open;
    MakeRichDocument(open, 2);
    open.MutableBox(1).Caption = QStringLiteral("open diagram");
    open.NombreActual = QStringLiteral("/somewhere/open.qzm");
    const Document snapshot = open;
    FakeWindow win(open);
    win.recordUndo = false;
    const QString path = Path("cut.qzm");
    const QString partial = modIdioma::LeerMensaje("partialload").replace("%1", path);
    // What each cut loads: the boxes read, or -1 when it was refused.
    std::map<qsizetype, int> loaded;
    auto cut = [&](qsizetype len) {
        if (loaded.count(len))
            return;
        open = snapshot;
        Messages msgs;
        WriteBytes(path, whole.left(len));
        const LoadResult r = CargarEsquema(open, path, 0, win.Load());
        loaded[len] = r == LoadResult::Loaded ? open.Count() : -1;
        ASSERT_EQ(msgs.count(), 1) << len;  // one message each, nothing more
        if (r != LoadResult::Loaded) {
            ASSERT_TRUE(static_cast<const DocumentSettings &>(open) == snapshot) << len;
            ASSERT_EQ(open.Count(), snapshot.Count()) << len;
            ASSERT_TRUE(open.Box(1) == snapshot.Box(1)) << len;
            ASSERT_EQ(open.lista(), snapshot.lista()) << len;
            return;
        }
        ASSERT_TRUE(msgs.lastText().startsWith(partial)) << len;
        ASSERT_EQ(msgs.lastStyle(), MsgExclamation) << len;
        ASSERT_TRUE(msgs.lastText().endsWith(modIdioma::LeerMensaje("partialrest"))) << len;
        ASSERT_EQ(open.NombreActual, path);
        ASSERT_GE(open.Count(), 1) << len;
        ASSERT_LE(open.Count(), 3) << len;
        // The boxes before the cut are the file's, whole.
        for (int i = 0; i + 1 < open.Count(); ++i)
            ASSERT_TRUE(open.Box(i) == WithUncarried(source.Box(i), open.Box(i))) << len << " box " << i;
        for (const QString &item : open.lista()) {
            int p = -1, c = -1;
            ASSERT_TRUE(Document::ParseLink(item, &p, &c) && open.IsValidIndex(p) && open.IsValidIndex(c));
        }
    };
    // Every length through the file's signature, then every seventh one,
    // and every length between two cuts that load differently: the ends of
    // the settings and of each record are cut at every byte around them.
    for (qsizetype len = 0; len < whole.size() && !HasFatalFailure(); len += len < 64 ? 1 : 7)
        cut(len);
    ASSERT_FALSE(HasFatalFailure());
    std::vector<std::pair<qsizetype, qsizetype>> changes;
    for (auto it = std::next(loaded.begin()); it != loaded.end(); ++it)
        if (std::prev(it)->second != it->second)
            changes.emplace_back(std::prev(it)->first, it->first);
    for (const auto &[from, to] : changes)
        for (qsizetype len = from + 1; len < to && !HasFatalFailure(); ++len)
            cut(len);
    ASSERT_FALSE(HasFatalFailure());
    int refused = 0, read = 0;
    for (const auto &[len, boxes] : loaded) {
        if (boxes < 0) {
            // Once a cut keeps a box, every longer one does.
            ASSERT_EQ(read, 0) << len;
            ++refused;
        } else {
            ++read;
        }
    }
    EXPECT_GT(refused, 0);  // cut before the first record: nothing of a diagram
    EXPECT_GT(read, 0);

    // One byte short: the last record is lost, and the link to its box.
    open = snapshot;
    {
        Messages msgs;
        WriteBytes(path, whole.left(whole.size() - 1));
        ASSERT_EQ(CargarEsquema(open, path, 0, win.Load()), LoadResult::Loaded);
        EXPECT_EQ(open.Count(), 2);
        EXPECT_EQ(open.Box(1).Caption, source.Box(1).Caption);
        EXPECT_EQ(open.lista(), QStringList{"0,1"});
        EXPECT_EQ(msgs.lastText(), partial + "\nbox2\nbind1\n" + modIdioma::LeerMensaje("partialrest"));
    }

    // The whole file, and the whole file with bytes after it, load silently.
    Messages msgs;
    WriteBytes(path, whole + QByteArray("trailing bytes of an older writer"));
    EXPECT_EQ(CargarEsquema(open, path, 0, win.Load()), LoadResult::Loaded);
    EXPECT_EQ(open.Count(), 3);
    EXPECT_EQ(msgs.count(), 0);
}

// Guards: one damaged value or record kept the whole document from opening.
TEST_F(DocumentFileTest, DamagedValuesAndRecordsAreSkippedAndNamed)
{
    Document source;
    MakeRichDocument(source, 2);
    PropertyBag good;
    ASSERT_TRUE(DiagramBag(source, nullptr, &good));

    auto variant = [&](const std::function<void(PropertyBag &)> &change) {
        PropertyBag b = good;
        change(b);
        return FrameDiagram(b);
    };
    Document open;
    MakeRichDocument(open, 3);
    open.PAnchura = 77;
    const Document snapshot = open;
    auto sameAsSourceBox = [&](const Document &d, int i) { return d.Box(i) == WithUncarried(source.Box(i), d.Box(i)); };
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString skipped;  // the lines after the first of the message
        std::function<bool(const Document &)> check;
    };
    const Case cases[] = {
        {"more links announced", variant([](PropertyBag &b) { b.WriteProperty("bindcount", QVariant::fromValue<qint16>(5)); }),
         "bind1-bind5", [](const Document &d) { return d.lista() == QStringList{"0,1"}; }},
        {"more boxes announced", variant([](PropertyBag &b) { b.WriteProperty("boxcount", QVariant::fromValue<qint16>(3)); }),
         "box2-box3", [&](const Document &d) { return d.Count() == 2 && sameAsSourceBox(d, 1); }},
        {"huge box count", variant([](PropertyBag &b) { b.WriteProperty("boxcount", QVariant::fromValue<qint16>(32767)); }),
         "box2-box32767", [](const Document &d) { return d.Count() == 2; }},
        {"one more box announced", variant([](PropertyBag &b) { b.WriteProperty("boxcount", QVariant::fromValue<qint16>(2)); }),
         "box2", [](const Document &d) { return d.Count() == 2; }},
        {"negative count", variant([](PropertyBag &b) { b.WriteProperty("boxcount", QVariant::fromValue<qint16>(-5)); }),
         "boxcount", [&](const Document &d) { return d.Count() == 2 && sameAsSourceBox(d, 1); }},
        {"count that is no number", variant([](PropertyBag &b) { b.WriteProperty("bindcount", QStringLiteral("x")); }),
         "bindcount", [](const Document &d) { return d.lista() == QStringList{"0,1"}; }},
        // A record that is no record leaves its box the copy of box 0 it
        // starts as; the link to it stays.
        {"record not a container", variant([](PropertyBag &b) { b.WriteProperty("box1", QByteArray("junk")); }),
         "box1", [&](const Document &d) {
             return d.Count() == 2 && d.Box(1).Caption == d.Box(0).Caption && d.lista() == QStringList{"0,1"};
         }},
        {"record of the wrong type", variant([](PropertyBag &b) { b.WriteProperty("box1", QStringLiteral("text")); }),
         "box1", [](const Document &d) { return d.Count() == 2; }},
        {"a value of a record", variant([&](PropertyBag &b) {
             PropertyBag rec;
             ASSERT_TRUE(rec.SetContents(b.ReadProperty("box1")));
             rec.WriteProperty("width", QStringLiteral("ancho"));
             rec.WriteProperty("caption", QByteArray("no text"));
             b.WriteProperty("box1", rec.Contents());
         }), "box1 (width, caption)", [&](const Document &d) {
             return d.Box(1).Width == d.Box(0).Width && d.Box(1).Caption == d.Box(0).Caption
                 && d.Box(1).Top == source.Box(1).Top && d.Box(1).Hyperlink == source.Box(1).Hyperlink;
         }},
        {"setting that is no number", variant([](PropertyBag &b) { b.WriteProperty("panchura", QStringLiteral("wide")); }),
         "panchura", [&](const Document &d) { return d.PAnchura == 77 && sameAsSourceBox(d, 1); }},
        {"page size that is no size", variant([](PropertyBag &b) { b.WriteProperty("contwidth", -5.0f); }),
         "contwidth", [&](const Document &d) { return d.ContHeight() == source.ContHeight(); }},
        {"link naming no box", variant([](PropertyBag &b) { b.WriteProperty("bind0", QStringLiteral("0,9")); }),
         "bind0", [](const Document &d) { return d.ListCount() == 0; }},
    };
    FakeWindow win(open);
    win.recordUndo = false;
    const QString path = Path("bad.qzm");
    for (const Case &c : cases) {
        open = snapshot;
        Messages msgs;
        WriteBytes(path, c.bytes);
        EXPECT_EQ(CargarEsquema(open, path, 0, win.Load()), LoadResult::Loaded) << c.name;
        EXPECT_TRUE(c.check(open)) << c.name;
        EXPECT_EQ(open.NombreActual, path) << c.name;
        ASSERT_EQ(msgs.count(), 1) << c.name;
        EXPECT_EQ(msgs.lastText(), modIdioma::LeerMensaje("partialload").replace("%1", path) + "\n" + c.skipped)
            << c.name;
        EXPECT_EQ(msgs.lastTitle(), modIdioma::LeerMensaje("c6"));
    }
}

// Nothing of a diagram: the open one stays, with the message of a damaged
// file.
TEST_F(DocumentFileTest, FilesWithoutAReadableBoxLeaveTheDiagram)
{
    Document source;
    MakeRichDocument(source, 2);
    PropertyBag good;
    ASSERT_TRUE(DiagramBag(source, nullptr, &good));
    auto variant = [&](const std::function<void(PropertyBag &)> &change) {
        PropertyBag b = good;
        change(b);
        return FrameDiagram(b);
    };
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"frame longer than the file", QByteArray("ramifloxia-binary\r\n\xff\xff\xff\x7f", 23)},
        {"container of junk", QByteArray("ramifloxia-binary\r\n\x04\x00\x00\x00junk", 27)},
        {"no frame", QByteArray("ramifloxia-binary\r\n\x04\x00", 21)},
        {"every record junk", variant([](PropertyBag &b) {
             b.WriteProperty("box0", QByteArray("junk"));
             b.WriteProperty("box1", 5);
         })},
        {"no record at all", variant([](PropertyBag &b) {
             for (const char *key : {"box0", "box1"})
                 b.WriteProperty(key, b.ReadProperty(key), b.ReadProperty(key));  // drops the key
         })},
    };
    Document open;
    MakeRichDocument(open, 3);
    open.NombreActual = QStringLiteral("/somewhere/open.qzm");
    const Document snapshot = open;
    FakeWindow win(open);
    for (const Case &c : cases) {
        Messages msgs;
        const QString path = Path("bad.qzm");
        WriteBytes(path, c.bytes);
        EXPECT_EQ(CargarEsquema(open, path, 0, win.Load()), LoadResult::Damaged) << c.name;
        EXPECT_EQ(open.Count(), 3) << c.name;
        EXPECT_TRUE(open.Box(2) == snapshot.Box(2)) << c.name;
        EXPECT_TRUE(static_cast<const DocumentSettings &>(open) == snapshot) << c.name;
        ASSERT_EQ(msgs.count(), 1) << c.name;
        EXPECT_EQ(msgs.lastText(), modIdioma::LeerMensaje(6) + "\n" + path + "\n" + modIdioma::LeerMensaje(7));
        EXPECT_EQ(msgs.lastTitle(), modIdioma::LeerMensaje("c6"));
        EXPECT_EQ(msgs.lastStyle(), MsgCritical);
    }
    EXPECT_EQ(win.redraws, 0);
}

// The fixture: a document of three boxes saved by an older, faulty writer.
// Its back colour is a word, box 1's width is a word, and box 2's record
// breaks off after its caption. Everything else is there.
TEST_F(DocumentFileTest, DamagedFixtureOpensWithWhatCouldBeRead)
{
    const QString path = QStringLiteral(RAMIFLOXIA_SOURCE_DIR "/tests/docfile/fixtures/damaged_values.qzm");
    Document open;
    open.ResetDefault();
    open.fondocolor = 0x123456;
    FakeWindow win(open);
    win.recordUndo = false;
    Messages msgs;
    ASSERT_EQ(CargarEsquema(open, path, 0, win.Load()), LoadResult::Loaded);
    ASSERT_EQ(open.Count(), 3);
    EXPECT_EQ(open.Box(0).Caption, QStringLiteral("uno"));
    EXPECT_EQ(open.Box(1).Caption, QStringLiteral("dos"));
    EXPECT_EQ(open.Box(2).Caption, QStringLiteral("tres"));
    EXPECT_FLOAT_EQ(open.Box(1).Left, 2400);
    EXPECT_FLOAT_EQ(open.Box(1).Width, 1575);  // box 0's, which box 1 starts as
    EXPECT_FLOAT_EQ(open.Box(2).Left, 4800);
    EXPECT_TRUE(open.Box(2).Visible);          // lost with the cut, but shown
    EXPECT_EQ(open.Box(2).FontSize, 9);
    EXPECT_EQ(open.lista(), (QStringList{"0,1", "1,2"}));
    EXPECT_EQ(open.fondocolor, 0x123456);      // the word leaves it as it was
    EXPECT_EQ(open.TipoLinea, 1);
    EXPECT_EQ(win.redraws, 1);
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.lastText(), modIdioma::LeerMensaje("partialload").replace("%1", path)
                                   + "\nfondocolor\nbox1 (width)\nbox2 (visible, enabled, fontsize, bold, ...)");
    EXPECT_EQ(msgs.lastStyle(), MsgExclamation);
}

TEST_F(DocumentFileTest, LinksToMissingBoxesAreDropped)
{
    Document source;
    MakeRichDocument(source, 3);
    PropertyBag bag;
    ASSERT_TRUE(DiagramBag(source, nullptr, &bag));
    bag.WriteProperty("bind0", QStringLiteral("0,7"));
    bag.WriteProperty("bindcount", QVariant::fromValue<qint16>(2));
    bag.WriteProperty("bind2", QStringLiteral("nonsense"));
    const QString path = Path("links.qzm");
    WriteBytes(path, FrameDiagram(bag));
    Document target;
    FakeWindow win(target);
    ASSERT_EQ(CargarEsquema(target, path, 0, win.Load()), LoadResult::Loaded);
    EXPECT_EQ(target.lista(), QStringList{"1,2"});
}

TEST_F(DocumentFileTest, HeadersAreToldApart)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        LoadResult result;
        QString text;
        QString title;
    };
    Document source;
    source.ResetDefault();
    source.MutableBox(0).FontName = kFont;
    const QByteArray binary = DiagramFileBytes(source, nullptr);
    QByteArray prefixed = "xx" + binary;
    const Case cases[] = {
        {"magic after other characters", prefixed, LoadResult::Loaded, {}, {}},
        {"lower-case header", "ramifloxia2\r\n", LoadResult::NotADiagram, modIdioma::LeerMensaje(4),
         modIdioma::LeerMensaje("c6")},
        {"other text version", "Ramifloxia3\r\n8535\r\n", LoadResult::OtherVersion, modIdioma::LeerMensaje(5),
         modIdioma::LeerMensaje("c7")},
        {"foreign file", "\x89PNG\r\n", LoadResult::NotADiagram, modIdioma::LeerMensaje(4),
         modIdioma::LeerMensaje("c6")},
        {"empty file", "", LoadResult::NotADiagram, modIdioma::LeerMensaje(4), modIdioma::LeerMensaje("c6")},
    };
    for (const Case &c : cases) {
        Document open;
        open.ResetDefault();
        open.AddBoxFromBox0();
        FakeWindow win(open);
        win.recordUndo = false;
        Messages msgs;
        const QString path = Path("h.qzm");
        WriteBytes(path, c.bytes);
        EXPECT_EQ(CargarEsquema(open, path, 0, win.Load()), c.result) << c.name;
        if (c.result == LoadResult::Loaded) {
            EXPECT_EQ(msgs.count(), 0) << c.name;
            EXPECT_EQ(open.Count(), 1) << c.name;
            continue;
        }
        EXPECT_EQ(open.Count(), 2) << c.name;
        ASSERT_EQ(msgs.count(), 1) << c.name;
        EXPECT_EQ(msgs.lastText(), c.text) << c.name;
        EXPECT_EQ(msgs.lastTitle(), c.title) << c.name;
        EXPECT_EQ(msgs.lastStyle(), MsgCritical) << c.name;
    }
}

TEST_F(DocumentFileTest, MissingFileSaysSoAndKeepsTheName)
{
    Document open;
    open.ResetDefault();
    open.NombreActual = QStringLiteral("before.qzm");
    FakeWindow win(open);
    Messages msgs;
    const QString path = Path("nowhere.qzm");
    EXPECT_EQ(CargarEsquema(open, path, 0, win.Load()), LoadResult::CannotOpen);
    EXPECT_EQ(open.NombreActual, "before.qzm");
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_TRUE(msgs.lastText().contains(path));
    EXPECT_EQ(msgs.lastText(), modIdioma::LeerMensaje("f1").replace("%1", path));
}

TEST_F(DocumentFileTest, OptNum99RecordsNoSnapshot)
{
    Document source;
    source.ResetDefault();
    const QString path = Path("u.qzm");
    ASSERT_TRUE(GuardarEsquema(source, path, false, {}));
    for (int opt : {99, 0, 5}) {
        Document target;
        target.ResetDefault();
        FakeWindow win(target);
        win.recordUndo = false;
        ASSERT_EQ(CargarEsquema(target, path, opt, win.Load()), LoadResult::Loaded);
        EXPECT_EQ(win.numOpts, QList<int>{opt == 99 ? 99 : 0});
        EXPECT_EQ(target.NombreActual, path);
    }
}

TEST_F(DocumentFileTest, SaveOverLongerFileEndsWhereTheNewContentEnds)
{
    const QString path = Path("long.qzm");
    WriteBytes(path, QByteArray(200000, 'z'));
    Document doc;
    doc.ResetDefault();
    ASSERT_TRUE(GuardarEsquema(doc, path, false, {}));
    EXPECT_EQ(FileBytes(path), DiagramFileBytes(doc, nullptr));
}

TEST_F(DocumentFileTest, FailedWriteLeavesTheOldFileWhole)
{
    Document doc;
    MakeRichDocument(doc, 2);
    // A read-only folder (only meaningful when the tests do not run as the
    // super-user, who may write anywhere).
    const QString sub = Path("ro");
    QDir().mkpath(sub);
    const QString path = sub + "/d.qzm";
    WriteBytes(path, "old document");
    QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QString error;
    const bool canStillWrite = access(sub.toLocal8Bit().constData(), W_OK) == 0;
    if (!canStillWrite) {
        EXPECT_FALSE(GuardarEsquema(doc, path, false, {}, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(FileBytes(path), "old document");
    }
    QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // A file in a folder nobody may create files in: the kernel's own.
    const QByteArray version = FileBytes("/proc/version");
    error.clear();
    EXPECT_FALSE(GuardarEsquema(doc, "/proc/version", false, {}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(FileBytes("/proc/version"), version);

    // A name taken by a folder.
    error.clear();
    EXPECT_FALSE(GuardarEsquema(doc, sub, false, {}, &error));
    EXPECT_TRUE(QFileInfo(sub).isDir());

    // The message of a failed save names the file.
    Messages msgs;
    AvisarGuardado(path, error);
    EXPECT_TRUE(msgs.lastText().startsWith(modIdioma::LeerMensaje("f2").replace("%1", path)));
}

TEST_F(DocumentFileTest, IsBinaryLooksAtNameAndFirstLine)
{
    Document doc;
    doc.ResetDefault();
    const QByteArray good = DiagramFileBytes(doc, nullptr);
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool want;
    };
    const Case cases[] = {
        {"a.qzm", good, true},
        {"a.QZM", good, false},           // the name test is case-sensitive
        {"noext_qzm", good, true},        // no dot needed
        {"b.qzm", "Ramifloxia2\r\n1\r\n", false},
        {"c.qzm", "", false},
        {"d.qzm", "xx ramifloxia-binary yy\r\n", true},
        {"e.qzm", "first\r\nramifloxia-binary\r\n", false},
    };
    for (const Case &c : cases) {
        const QString path = Path(c.name);
        WriteBytes(path, c.bytes);
        EXPECT_EQ(IsBinary(path), c.want) << c.name;
    }
    EXPECT_FALSE(IsBinary(Path("missing.qzm")));
    EXPECT_FALSE(IsBinary(QString()));
}

TEST_F(DocumentFileTest, ReadFileAndSaveFileMoveWholeFiles)
{
    QByteArray big(32768, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 31 + 7);
    const QString path = Path("big.bin");
    ASSERT_TRUE(SaveFile(path, big));
    EXPECT_EQ(ReadFile(path), big);
    EXPECT_TRUE(ReadFile(Path("none.bin")).isEmpty());
    WriteBytes(Path("empty.bin"), {});
    EXPECT_TRUE(ReadFile(Path("empty.bin")).isEmpty());

    // Doubled backslashes in the name count as one.
    const QString doubled = dir.path() + "/x\\\\y.bin";
    ASSERT_TRUE(SaveFile(doubled, "abc"));
    EXPECT_EQ(FileBytes(dir.path() + "/x\\y.bin"), "abc");
}

TEST_F(DocumentFileTest, StoredSettingsIgnoreWhatAFlatteningChanges)
{
    Document doc;
    doc.ResetDefault();
    doc.FondoTipo = 1;
    doc.CalidadLineasOrganicas = 50;
    const QByteArray before = DiagramFileBytes(doc, nullptr);
    {
        ScopedFlattenSettings guard(doc);
        doc.FondoTipo = 99;
        doc.CalidadLineasOrganicas = 100;
        doc.NivelUndo = 7;  // a snapshot recorded meanwhile
        EXPECT_EQ(DiagramFileBytes(doc, nullptr), before);
        PropertyBag bag;
        ASSERT_TRUE(DiagramBag(doc, nullptr, &bag));
        EXPECT_EQ(bag.ReadProperty("fondotipo").toDouble(), 1.0);
    }
    EXPECT_EQ(doc.FondoTipo, 1.0);
    EXPECT_EQ(doc.CalidadLineasOrganicas, 50.0);
    EXPECT_EQ(doc.NivelUndo, 7);
}

namespace {

// Keeps every piece a writer hands over, as handed.
struct PieceSink final : ByteSink
{
    using ByteSink::Append;
    void Append(const char *data, qsizetype size) override
    {
        pieces.push_back({data, size});
        bytes.append(data, size);
    }
    bool Handed(const QByteArray &b) const
    {
        for (const auto &[data, size] : pieces)
            if (data == b.constData() && size == b.size())
                return true;
        return false;
    }
    std::vector<std::pair<const char *, qsizetype>> pieces;
    QByteArray bytes;
};

// A picture file that does not shrink when compressed (so that its bytes
// are well beyond one gathered piece).
QByteArray NoisyPng(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    quint32 x = 12345;
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < w; ++i) {
            x = x * 1103515245u + 12345u;
            img.setPixel(i, y, x >> 8);
        }
    return rf::test::PngBytes(img);
}

}  // namespace

// Guards: an undo snapshot is written piece by piece from the document's own
// memory, and must be the very file DiagramFileBytes makes, whatever the
// sizes of its pictures (around the size at which a byte array is handed
// over on its own rather than gathered), with a background picture, a
// thumbnail and odd values. Large byte arrays (the background, the
// pictures) go over as they are held, not copied.
TEST_F(DocumentFileTest, PiecewiseWriteGivesTheWholeFilesBytes)
{
    const QString bg = Path("fondo.png");
    const QByteArray background = NoisyPng(200, 150);
    ASSERT_GT(background.size(), 64 * 1024);
    WriteBytes(bg, background);
    const QByteArray thumb = NoisyPng(40, 30);
    constexpr qsizetype kGather = 16 * 1024;
    const std::vector<qsizetype> pictureSizes = {0, 1, kGather - 300, kGather - 1, kGather, kGather + 1, 300000};

    Document doc;
    MakeRichDocument(doc, int(pictureSizes.size()) + 2);
    doc.ImgFondoRuta = bg;
    for (size_t i = 0; i < pictureSizes.size(); ++i) {
        BoxData &b = doc.MutableBox(int(i));
        b.UsePicture = true;
        b.PicArray = QByteArray(pictureSizes[i], char('A' + i));
    }
    // Odd values: texts with characters beyond 16 bits and none at all,
    // a huge caption, extreme numbers.
    BoxData &odd = doc.MutableBox(doc.UBound());
    odd.Caption = QString::fromUtf8("\xF0\x9F\x93\xB7 foto \xC3\xB1") + QString(40000, QChar(0x263A));
    odd.Tag.clear();
    odd.ToolTipText = QString(QChar(0));
    odd.Left = -1e30f;
    odd.Width = std::numeric_limits<float>::denorm_min();
    odd.BackColor = std::numeric_limits<qint32>::min();

    const DiagramSource source = TakeDiagramSource(doc);
    ASSERT_EQ(source.background, background);
    for (const QByteArray *withThumb : {static_cast<const QByteArray *>(nullptr), &thumb}) {
        SCOPED_TRACE(withThumb ? "thumbnail" : "no thumbnail");
        const QByteArray whole = DiagramFileBytes(doc, withThumb);
        ASSERT_FALSE(whole.isEmpty());
        ASSERT_EQ(DiagramFileBytes(source, withThumb), whole);
        PieceSink sink;
        ASSERT_TRUE(WriteDiagramFile(source, withThumb, sink));
        EXPECT_EQ(sink.bytes, whole);
        EXPECT_TRUE(sink.Handed(source.background));
        for (size_t i = 0; i < pictureSizes.size(); ++i) {
            if (pictureSizes[i] > kGather) {
                EXPECT_TRUE(sink.Handed(doc.Box(int(i)).PicArray)) << "box " << i;
            }
        }
        EXPECT_GT(sink.pieces.size(), pictureSizes.size());
    }

    // A document that cannot be made hands over nothing.
    Document tooMany;
    tooMany.ResetDefault();
    while (tooMany.UBound() <= std::numeric_limits<qint16>::max())
        tooMany.AddBoxFromBox0();
    PieceSink none;
    QString why;
    EXPECT_FALSE(WriteDiagramFile(TakeDiagramSource(tooMany), nullptr, none, &why));
    EXPECT_TRUE(none.bytes.isEmpty());
    EXPECT_FALSE(why.isEmpty());
}

// The records kept between writes of a box that has not changed hold no
// picture of their own: a picture replaced by other bytes of the same
// length is written as it is now, and a picture the document lets go of is
// held by nothing else.
TEST_F(DocumentFileTest, KeptRecordsHoldNoPictureAlive)
{
    constexpr qsizetype kGather = 16 * 1024;
    const std::vector<qsizetype> sizes = {100, kGather + 1, 300000};
    Document doc;
    MakeRichDocument(doc, int(sizes.size()));
    for (size_t i = 0; i < sizes.size(); ++i) {
        doc.MutableBox(int(i)).UsePicture = true;
        doc.MutableBox(int(i)).PicArray = QByteArray(sizes[i], char('a' + i));
    }
    // What a thread that kept nothing yet writes.
    const auto fresh = [](const Document &d) {
        QByteArray bytes;
        std::thread([&] { bytes = DiagramFileBytes(d, nullptr); }).join();
        return bytes;
    };
    ASSERT_EQ(DiagramFileBytes(doc, nullptr), fresh(doc));
    for (size_t i = 0; i < sizes.size(); ++i)
        doc.MutableBox(int(i)).PicArray = QByteArray(sizes[i], char('A' + i));
    EXPECT_EQ(DiagramFileBytes(doc, nullptr), fresh(doc));

    const QByteArray large = doc.Box(2).PicArray;
    ASSERT_FALSE(large.isDetached());
    doc = Document();
    EXPECT_TRUE(large.isDetached());
}

// A diagram read back over the open one (an undo level) keeps the picture
// buffers the open one holds for the same bytes, wherever the box now
// stands, so that its pictures are held once; a picture that changed
// comes from the file.
TEST_F(DocumentFileTest, ReadingBackSharesThePictureBuffersHeld)
{
    Document open;
    open.ResetDefault();
    open.AddBoxFromBox0();
    open.AddBoxFromBox0();
    const QByteArray first(4000, 'a'), second(4000, 'b'), third(5000, 'c');
    const QByteArray pictures[] = {first, second, third};
    for (int i = 0; i < 3; ++i) {
        open.MutableBox(i).UsePicture = true;
        open.MutableBox(i).PicArray = pictures[i];
        open.MutableBox(i).PictureName = QStringLiteral("p%1.png").arg(i);
    }
    // On file: the first two boxes' pictures swapped, the third one changed.
    Document saved = open;
    saved.MutableBox(0).PicArray = QByteArray(4000, 'b');
    saved.MutableBox(1).PicArray = QByteArray(4000, 'a');
    saved.MutableBox(2).PicArray = QByteArray(5000, 'd');
    const QString path = Path("levels.qzm");
    ASSERT_TRUE(GuardarEsquema(saved, path, false, {}));

    FakeWindow win(open);
    win.recordUndo = false;
    ASSERT_EQ(CargarEsquemaSinNombre(open, path, 99, win.Load()), LoadResult::Loaded);
    ASSERT_EQ(open.UBound(), 2);
    EXPECT_EQ(open.Box(0).PicArray, second);
    EXPECT_EQ(open.Box(1).PicArray, first);
    EXPECT_EQ(open.Box(2).PicArray, QByteArray(5000, 'd'));
    EXPECT_TRUE(open.Box(0).PicArray.isSharedWith(second));
    EXPECT_TRUE(open.Box(1).PicArray.isSharedWith(first));
    EXPECT_FALSE(open.Box(2).PicArray.isSharedWith(third));
}
