/*
 * Exercises copying boxes to the system clipboard and pasting them back, along with the
 * typed-value layer underneath. Copiar turns the selected boxes into records, packs them into a
 * container and stores that as one typed block; Pegar undoes these steps and appends the boxes to
 * a Document. TestRecordIo supplies the record and container formats, so the tests need no
 * document file. The clipboard is shared by the whole process and outlives each test, so a test
 * that reads it first puts its own content there.
 */
#include "model/box_clipboard.h"

#include <QClipboard>
#include <QDataStream>
#include <QDateTime>
#include <QGuiApplication>
#include <QImage>
#include <QIODevice>
#include <QMimeData>
#include <QPoint>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace rf;

namespace {

// Collects redraw requests, so a refused paste can be told from one that brought in no boxes: the
// first asks for none, the second for one.
class TestHost : public EditingHost {
public:
    QList<int> redraws;
    void RedibujarTodo(int NumOpt) override { redraws << NumOpt; }
    QString LeerMensaje(const QString &key) override { return key; }
};

// A stand-in for the document-file layer: a record holds a few box values,
// the container an ordered list of named values, both through QDataStream.
// A record starting with "bad" fails to apply.
class TestRecordIo : public BoxRecordIo {
public:
    QByteArray CopyProp(const Document &doc, int index) override
    {
        // ApplyBoxProp reads the fields back in exactly this order and with the same types.
        // QDataStream stores no field names, so a change on one side alone would shift every later
        // value.
        const BoxData &b = doc.Box(index);
        QByteArray out;
        QDataStream s(&out, QIODevice::WriteOnly);
        s << b.Caption << b.Left << b.Top << b.Width << b.Height << b.BackColor << b.Shape << b.UsePicture
          << b.PicArray << b.Hyperlink << b.BorderStyle;
        return out;
    }
    bool ApplyBoxProp(Document &doc, int index, const QByteArray &record) override
    {
        // A record from CopyProp cannot begin with these letters: it opens with the caption's
        // four-byte length, big-endian, which is 0 0 0 4 for "b2".
        if (record.startsWith("bad")) return false;
        QDataStream s(record);
        BoxData &b = doc.MutableBox(index);
        qint16 borderStyle = 0;
        s >> b.Caption >> b.Left >> b.Top >> b.Width >> b.Height >> b.BackColor >> b.Shape >> b.UsePicture >>
            b.PicArray >> b.Hyperlink >> borderStyle;  // selection state is not applied
        // The box was changed through a plain reference, so the document is told once the new
        // values are in.
        doc.NotifyBoxReplaced(index);
        return s.status() == QDataStream::Ok;
    }
    QByteArray WriteContainer(const QList<NamedValue> &values) override
    {
        QByteArray out;
        QDataStream s(&out, QIODevice::WriteOnly);
        // The count is cast to a fixed 32 bits because the reader takes a qint32, whatever width
        // size() has on the platform.
        s << QByteArray("TESTBAG") << qint32(values.size());
        for (const NamedValue &v : values) s << v.name << v.value;
        return out;
    }
    std::optional<QList<NamedValue>> ReadContainer(const QByteArray &bytes) override
    {
        QDataStream s(bytes);
        QByteArray magic;
        qint32 n = 0;
        s >> magic >> n;
        // Foreign bytes fail here, before the loop. The upper bound keeps a damaged count from
        // running the loop billions of times, since a failed stream goes on handing out empty
        // values instead of stopping.
        if (magic != "TESTBAG" || n < 0 || n > 100000) return std::nullopt;
        QList<NamedValue> out;
        for (qint32 i = 0; i < n; ++i) {
            NamedValue v;
            s >> v.name >> v.value;
            out.append(v);
        }
        // Reads past the end raise no error inside the loop, so the status is checked once
        // afterwards. Leftover bytes are refused too: the container must fill its buffer exactly.
        if (s.status() != QDataStream::Ok || !s.atEnd()) return std::nullopt;
        return out;
    }
};

// Boxes "b0".."b<n-1>", box i at (1000 i, 500 i), 800 x 400.
Document MakeDoc(int n)
{
    Document doc;
    // The document starts with one box, so n - 1 are added. Box i gets the grey 0x010101 * i, so
    // box 5 is 0x050505 and can be recognised after a paste by colour alone.
    for (int i = 1; i < n; ++i) doc.AddBoxFromBox0();
    for (int i = 0; i < n; ++i) {
        BoxData &b = doc.MutableBox(i);
        b.Caption = QStringLiteral("b%1").arg(i);
        b.Left = float(1000 * i);
        b.Top = float(500 * i);
        b.Width = 800;
        b.Height = 400;
        b.BackColor = 0x010101 * i;
        b.Visible = true;
    }
    return doc;
}

// Indexes of the selected boxes in ascending order, the same form as the list Pegar returns, so
// the two can be compared directly.
QList<int> Selection(const Document &doc)
{
    QList<int> out;
    for (int i = 0; i < doc.Count(); ++i)
        if (doc.Box(i).BorderStyle == 1) out << i;
    return out;
}

QClipboard *Clip()
{
    return QGuiApplication::clipboard();
}

// Puts raw bytes on the clipboard under the private format, alone.
void PutRaw(const QByteArray &block)
{
    auto *m = new QMimeData;
    m->setData(QStringLiteral("!qzm_object"), block);
    // The clipboard takes ownership of the mime data, so it is not deleted here. Setting it
    // replaces all formats that were there before.
    Clip()->setMimeData(m);
}

// Builds the six bytes in front of each block: a two-byte type, then a four-byte length, both
// little-endian. The length is the caller's claim and is not tied to real data, which lets tests
// build blocks that lie about their size.
QByteArray Header(quint16 type, qint32 length)
{
    QByteArray h(6, '\0');
    qToLittleEndian(type, h.data());
    qToLittleEndian(length, h.data() + 2);
    return h;
}

}  // namespace

TEST(BoxClipboard, CopyAndPasteThroughTheRealClipboard)
{
    Document doc = MakeDoc(6);
    doc.MutableBox(2).BorderStyle = 1;
    doc.MutableBox(5).BorderStyle = 1;
    doc.MutableBox(5).UsePicture = true;
    // The length is passed explicitly because the data starts with a zero byte, where a plain C
    // string would end.
    doc.MutableBox(5).PicArray = QByteArray("\0\1\2picture", 10);
    doc.MutableBox(2).Shape = 3;
    ASSERT_TRUE(doc.Ligar(2, 5));
    ASSERT_TRUE(doc.SetCuadrosel(1));
    TestRecordIo io;
    ClipboardError err;
    ASSERT_TRUE(Copiar(doc, io, &err));
    EXPECT_FALSE(err.IsSet());
    EXPECT_TRUE(Clip()->mimeData()->hasFormat(QStringLiteral("!qzm_object")));

    TestHost host;
    const auto pasted = Pegar(doc, host, io);
    ASSERT_TRUE(pasted.has_value());
    // Six boxes exist, so the copies get 6 and 7, in index order of their originals. Each lies 240
    // right of and below its original: b2 goes from (2000, 1000) to (2240, 1240).
    EXPECT_EQ(*pasted, (QList<int>{6, 7}));
    EXPECT_EQ(doc.Box(6).Caption, QStringLiteral("b2"));
    EXPECT_EQ(doc.Box(6).Left, 2240);
    EXPECT_EQ(doc.Box(6).Top, 1240);
    EXPECT_EQ(doc.Box(6).Shape, 3);
    EXPECT_EQ(doc.Box(7).Caption, QStringLiteral("b5"));
    EXPECT_EQ(doc.Box(7).Left, 5240);
    EXPECT_EQ(doc.Box(7).PicArray, QByteArray("\0\1\2picture", 10));
    EXPECT_EQ(Selection(doc), (QList<int>{6, 7}));
    EXPECT_EQ(doc.lista(), QStringList{"2,5"});  // no link between the copies
    // Pasting moves the selection to the copies but leaves cuadrosel on the box it pointed to.
    EXPECT_EQ(doc.cuadrosel(), 1);
    EXPECT_EQ(host.redraws, QList<int>{0});

    // A second paste lies exactly on the first.
    const auto again = Pegar(doc, host, io);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, (QList<int>{8, 9}));
    EXPECT_EQ(doc.Box(8).Left, doc.Box(6).Left);
    EXPECT_EQ(doc.Box(9).Top, doc.Box(7).Top);
    EXPECT_EQ(Selection(doc), (QList<int>{8, 9}));

    // Into another diagram.
    Document other = MakeDoc(1);
    // The clipboard block stands on its own: it pastes into a document that never held the
    // originals.
    TestHost h2;
    ASSERT_TRUE(Pegar(other, h2, io).has_value());
    EXPECT_EQ(other.Count(), 3);
    EXPECT_EQ(other.Box(1).Caption, QStringLiteral("b2"));
    EXPECT_EQ(other.Box(2).BackColor, 0x050505);
}

TEST(BoxClipboard, NothingSelectedCopiesAnEmptySet)
{
    Document doc = MakeDoc(3);
    TestRecordIo io;
    ASSERT_TRUE(Copiar(doc, io));
    // Box 1 is selected only after the copy, so the empty paste has a selection to clear. An empty
    // set still counts as a paste: the result holds an empty list and the diagram is redrawn.
    doc.MutableBox(1).BorderStyle = 1;
    TestHost host;
    const auto pasted = Pegar(doc, host, io);
    ASSERT_TRUE(pasted.has_value());
    EXPECT_TRUE(pasted->isEmpty());
    EXPECT_EQ(doc.Count(), 3);
    EXPECT_TRUE(Selection(doc).isEmpty());
    EXPECT_EQ(host.redraws, QList<int>{0});
}

TEST(BoxClipboard, JoinsTheFormatsAlreadyThere)
{
    Clip()->setText(QStringLiteral("texto de otro programa"));
    Document doc = MakeDoc(2);
    doc.SeleccionarTodo();
    TestRecordIo io;
    ASSERT_TRUE(Copiar(doc, io));
    EXPECT_EQ(Clip()->text(), QStringLiteral("texto de otro programa"));
    EXPECT_TRUE(Clip()->mimeData()->hasFormat(QStringLiteral("!qzm_object")));

    // Copying again replaces our block and still keeps the text.
    doc.QuitarSele();
    doc.MutableBox(0).BorderStyle = 1;
    ASSERT_TRUE(Copiar(doc, io));
    EXPECT_EQ(Clip()->text(), QStringLiteral("texto de otro programa"));
    TestHost host;
    EXPECT_EQ(Pegar(doc, host, io)->size(), 1);

    // A picture copied elsewhere survives as well.
    QImage picture(7, 5, QImage::Format_RGB32);
    picture.fill(Qt::red);
    Clip()->setImage(picture);
    ASSERT_TRUE(Copiar(doc, io));
    EXPECT_EQ(Clip()->image().size(), QSize(7, 5));
    EXPECT_EQ(Clip()->image().pixelColor(3, 2), QColor(Qt::red));
}

TEST(BoxClipboard, SomethingElseOnTheClipboardPastesNothing)
{
    Document doc = MakeDoc(2);
    doc.SeleccionarTodo();
    TestRecordIo io;
    ASSERT_TRUE(Copiar(doc, io));
    // Setting text drops the other formats, ours included. Pegar then returns nothing and leaves
    // the boxes and the selection alone.
    Clip()->setText(QStringLiteral("otro programa copió esto"));
    const Document before = doc;
    TestHost host;
    EXPECT_FALSE(Pegar(doc, host, io).has_value());
    EXPECT_EQ(doc.Count(), 2);
    EXPECT_EQ(Selection(doc), (QList<int>{0, 1}));
    EXPECT_TRUE(host.redraws.isEmpty());
}

TEST(BoxClipboard, DamagedBlocksAreNotOurFormat)
{
    TestRecordIo io;
    Document src = MakeDoc(2);
    src.SeleccionarTodo();
    const QByteArray container = BuildBoxCopy(src, io);
    const QByteArray good = Header(modClipBoard::kByteArray, qint32(container.size())) + container;

    // Each block must be turned down before the document is touched. Only an unknown type sets the
    // error; a bad length or content is treated as if our format were not there. A well-formed
    // long is refused as well, because a box copy has to be a byte array.
    const struct {
        const char *what;
        QByteArray block;
        bool unsupported;
    } cases[] = {
        {"empty", QByteArray(), false},
        {"short header", good.left(5), false},
        {"length past the end", Header(modClipBoard::kByteArray, qint32(container.size()) + 1) + container, false},
        {"huge length", Header(modClipBoard::kByteArray, 0x7FFFFFFF) + container, false},
        {"negative length", Header(modClipBoard::kByteArray, -1) + container, false},
        {"truncated data", good.left(good.size() - 1), false},
        {"long shorter than its size", Header(modClipBoard::kLong, 2) + QByteArray(8, '\0'), false},
        {"unknown type", Header(99, 4) + QByteArray(4, '\0'), true},
        {"not a byte array", Header(modClipBoard::kLong, 4) + QByteArray(4, '\1'), false},
        {"bytes that are no container", Header(modClipBoard::kByteArray, 4) + QByteArray("abcd"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        PutRaw(c.block);
        Document doc = MakeDoc(3);
        doc.MutableBox(1).BorderStyle = 1;
        TestHost host;
        ClipboardError err;
        EXPECT_FALSE(Pegar(doc, host, io, &err).has_value());
        EXPECT_EQ(doc.Count(), 3);
        EXPECT_EQ(Selection(doc), QList<int>{1});
        EXPECT_TRUE(host.redraws.isEmpty());
        EXPECT_EQ(err.IsSet(), c.unsupported);
        if (c.unsupported) {
            EXPECT_EQ(err.Number, -2147221504);
            EXPECT_EQ(err.Source, QStringLiteral("modClipBoard::GetClipboardData()"));
            EXPECT_EQ(err.Description,
                      QStringLiteral("modClipBoard::GetClipboardData() - Unsupported Data Type"));
        }
    }

    // Trailing bytes after the data are no harm (blocks may be rounded up).
    PutRaw(good + QByteArray(16, '\0'));
    Document doc = MakeDoc(1);
    TestHost host;
    ASSERT_TRUE(Pegar(doc, host, io).has_value());
    EXPECT_EQ(doc.Count(), 3);
}

TEST(BoxClipboard, ContainersThatAreNoCopyOfBoxes)
{
    TestRecordIo io;
    // Packs named values with the same writer Copiar uses, so these containers read well and only
    // their contents are wrong.
    auto bag = [&](QList<NamedValue> v) { return io.WriteContainer(v); };
    const QByteArray rec = io.CopyProp(MakeDoc(1), 0);
    const struct {
        const char *what;
        QByteArray container;
    } cases[] = {
        {"no count", bag({{"box0", rec}})},
        {"negative count", bag({{"count", QVariant::fromValue(qint16(-1))}})},
        {"count as text", bag({{"count", QStringLiteral("1")}, {"box0", rec}})},
        {"count beyond the records", bag({{"count", QVariant::fromValue(qint16(3))}, {"box0", rec}, {"box1", rec}})},
        {"record not bytes", bag({{"count", QVariant::fromValue(qint16(1))}, {"box0", 5}})},
    };
    for (const auto &c : cases) EXPECT_FALSE(ReadBoxCopy(c.container, io).has_value()) << c.what;

    // Names match regardless of case, and records are ordered by the number in their name, not by
    // their place in the container: Box1 is stored first yet comes out second. The contents are
    // not examined at this stage, so "x" passes.
    const auto ok = ReadBoxCopy(bag({{"COUNT", QVariant::fromValue(qint16(2))}, {"Box1", rec}, {"box0", QByteArray("x")}}), io);
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(*ok, (QList<QByteArray>{"x", rec}));
}

TEST(BoxClipboard, ARecordThatFailsStillGivesAMovedSelectedBox)
{
    TestRecordIo io;
    const QByteArray good = io.CopyProp(MakeDoc(4), 3);
    // Written by hand and put on the clipboard without Copiar, because no selected box would yield
    // a record that fails.
    const QByteArray container = io.WriteContainer(
        {{"count", QVariant::fromValue(qint16(2))}, {"box0", QByteArray("bad record")}, {"box1", good}});
    ASSERT_TRUE(modClipBoard::SetClipboardData(QString::fromLatin1(kBoxFormat), container));
    Document doc = MakeDoc(2);
    doc.MutableBox(0).Caption = QStringLiteral("plantilla");
    TestHost host;
    const auto pasted = Pegar(doc, host, io);
    ASSERT_TRUE(pasted.has_value());
    ASSERT_EQ(*pasted, (QList<int>{2, 3}));
    EXPECT_EQ(doc.Box(2).Caption, QStringLiteral("plantilla"));  // the template copy
    // The failed record leaves the template copy's own offset of 120 in place, and the paste adds
    // its 240: 0 + 360. A record that applies overwrites Left first, so only the 240 shows.
    EXPECT_EQ(doc.Box(2).Left, doc.Box(0).Left + 120 + 240);
    EXPECT_EQ(doc.Box(3).Caption, QStringLiteral("b3"));
    EXPECT_EQ(Selection(doc), (QList<int>{2, 3}));
}

TEST(ModClipBoard, ValuesOfEveryKindRoundTrip)
{
    const QDateTime when(QDate(2024, 2, 29), QTime(18, 30, 15));
    // The count is the payload size in bytes, without the header. Some kinds come back changed: a
    // date gains a midnight time, and text returns as raw UTF-16 little-endian bytes, so three
    // characters give six. Type 0x2011 marks a byte array.
    const struct {
        QVariant in;
        QVariant out;
        qint32 count;
        quint16 type;
    } cases[] = {
        {QVariant::fromValue(uchar(200)), QVariant::fromValue(uchar(200)), 1, 17},
        {QVariant::fromValue(short(-1234)), QVariant::fromValue(short(-1234)), 2, 2},
        {QVariant::fromValue(qint32(-123456789)), QVariant::fromValue(qint32(-123456789)), 4, 3},
        {QVariant::fromValue(1.5f), QVariant::fromValue(1.5f), 4, 4},
        {QVariant(2.25), QVariant(2.25), 8, 5},
        {QVariant(true), QVariant(true), 2, 11},
        {QVariant(false), QVariant(false), 2, 11},
        {QVariant(when), QVariant(when), 8, 7},
        {QVariant(QDate(1899, 12, 30)), QVariant(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 8, 7},
        {QVariant(QStringLiteral("añ€")), QVariant(QByteArray("a\0\xF1\0\xAC\x20", 6)), 6, 8},
        {QVariant(QByteArray(1000, 'z')), QVariant(QByteArray(1000, 'z')), 1000, 0x2011},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in.toString().toStdString());
        ClipboardError err;
        ASSERT_TRUE(modClipBoard::SetClipboardData(QStringLiteral("prueba"), c.in, &err));
        // Looks at the stored block directly; a round trip alone would still pass if writer and
        // reader agreed on a wrong type code.
        const QByteArray raw = Clip()->mimeData()->data(QStringLiteral("!prueba"));
        EXPECT_EQ(qFromLittleEndian<quint16>(raw.constData()), c.type);
        QVariant v;
        EXPECT_EQ(modClipBoard::GetClipboardData(QStringLiteral("prueba"), &v, &err), c.count);
        EXPECT_EQ(v, c.out);
        EXPECT_FALSE(err.IsSet());
    }

    // Currency and typeless arrays are read even though nothing of ours writes them.
    QByteArray cur = Header(6, 8) + QByteArray(8, '\0');
    // The value goes in after the six header bytes. Currency is a 64-bit integer counting
    // ten-thousandths, so 12345678 reads as 1234.5678.
    qToLittleEndian<qint64>(12345678, cur.data() + 6);
    QVariant v;
    qint32 count = 0;
    ASSERT_EQ(modClipBoard::DecodeBlock(cur, &v, &count), modClipBoard::BlockStatus::Ok);
    EXPECT_DOUBLE_EQ(v.toDouble(), 1234.5678);
    EXPECT_EQ(count, 8);
    ASSERT_EQ(modClipBoard::DecodeBlock(Header(0x2000, 3) + "xyz", &v, &count), modClipBoard::BlockStatus::Ok);
    EXPECT_EQ(v, QVariant(QByteArray("xyz")));
}

TEST(ModClipBoard, UnsupportedKindsAndAbsentFormats)
{
    ClipboardError err;
    // A point has no type code in the block format, so it is refused and the error names the
    // function that failed.
    EXPECT_FALSE(modClipBoard::SetClipboardData(QStringLiteral("prueba"), QPoint(1, 2), &err));
    EXPECT_EQ(err.Number, -2147221504);
    EXPECT_EQ(err.Description, QStringLiteral("modClipBoard::SetClipboardData() - Unsupported Data Type"));

    // Also clears away blocks left by earlier tests, so the format is really absent. Absence is no
    // error: the count is 0 and err stays unset.
    Clip()->setText(QStringLiteral("solo texto"));
    QVariant v(42);
    ClipboardError none;
    EXPECT_EQ(modClipBoard::GetClipboardData(QStringLiteral("prueba"), &v, &none), 0);
    EXPECT_EQ(v, QVariant(42));  // left as it was
    EXPECT_FALSE(none.IsSet());
}

TEST(ModClipBoard, FormatNamesRegisteredOnceRegardlessOfCase)
{
    const qint32 id = modClipBoard::ClipboardFormatId(QStringLiteral("qzm_object"));
    // Registered clipboard formats on Windows have ids from 0xC000 up; the lower ones belong to
    // predefined and private formats.
    EXPECT_GE(id, 0xC000);
    EXPECT_EQ(modClipBoard::ClipboardFormatId(QStringLiteral("QZM_Object")), id);
    EXPECT_NE(modClipBoard::ClipboardFormatId(QStringLiteral("otro_formato")), id);
    // Capitals lead to the same lower-case name, so data stored under one spelling is found under
    // the other.
    EXPECT_EQ(modClipBoard::ClipboardFormatName(QStringLiteral("QZM_OBJECT")), QStringLiteral("!qzm_object"));
}
