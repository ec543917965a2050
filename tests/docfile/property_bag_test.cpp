// The named-value container: typed values, write order, nesting, the byte
// form (exact round trip, pinned layout), damaged input and the reading
// conversions.
#include "docfile/property_bag.h"

#include <QLocale>
#include <QObject>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using rf::PropertyBag;

namespace {

struct TypedCase
{
    const char *label;
    QVariant value;
    int storedType;  // QMetaType id the value reads back with
};

std::vector<TypedCase> TypedCases()
{
    QByteArray all256;
    for (int i = 0; i < 256; ++i)
        all256.append(char(i));
    return {
        {"empty", QVariant(), QMetaType::UnknownType},
        {"empty object", PropertyBag::EmptyObject(), QMetaType::Nullptr},
        {"text", QVariant(QStringLiteral("Caja \u00f1 \u20ac \U0001F600")), QMetaType::QString},
        {"text crlf", QVariant(QStringLiteral("line 1\r\nline 2\r\n")), QMetaType::QString},
        {"text empty", QVariant(QString()), QMetaType::QString},
        {"text lone surrogate", QVariant(QString(QChar(0xD800)) + QChar(0xFEFF)), QMetaType::QString},
        {"int16", QVariant::fromValue<qint16>(-32768), QMetaType::Short},
        {"int16 max", QVariant::fromValue<qint16>(32767), QMetaType::Short},
        {"int32", QVariant::fromValue<qint32>(std::numeric_limits<qint32>::min()), QMetaType::Int},
        {"colour", QVariant::fromValue<qint32>(0x00FF8040), QMetaType::Int},
        {"byte", QVariant::fromValue<quint8>(255), QMetaType::UChar},
        {"single", QVariant::fromValue(1234.5f), QMetaType::Float},
        {"single -0", QVariant::fromValue(-0.0f), QMetaType::Float},
        {"single denormal", QVariant::fromValue(std::numeric_limits<float>::denorm_min()), QMetaType::Float},
        {"double", QVariant::fromValue(0.1), QMetaType::Double},
        {"double inf", QVariant::fromValue(-std::numeric_limits<double>::infinity()), QMetaType::Double},
        {"true", QVariant(true), QMetaType::Bool},
        {"false", QVariant(false), QMetaType::Bool},
        {"bytes", QVariant(all256), QMetaType::QByteArray},
        {"bytes empty", QVariant(QByteArray()), QMetaType::QByteArray},
    };
}

// Same type and same value, floats compared bit for bit.
void ExpectSame(const QVariant &actual, const TypedCase &c)
{
    ASSERT_EQ(actual.metaType().id(), c.storedType) << c.label;
    switch (c.storedType) {
    case QMetaType::Float: {
        const float a = actual.value<float>(), b = c.value.value<float>();
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << c.label;
        break;
    }
    case QMetaType::Double: {
        const double a = actual.toDouble(), b = c.value.toDouble();
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << c.label;
        break;
    }
    case QMetaType::UnknownType:
        EXPECT_FALSE(actual.isValid()) << c.label;
        break;
    case QMetaType::Nullptr:
        EXPECT_TRUE(PropertyBag::IsEmptyObject(actual)) << c.label;
        break;
    default:
        EXPECT_EQ(actual, c.value) << c.label;
    }
}

PropertyBag BagOfEveryType()
{
    PropertyBag bag;
    for (const TypedCase &c : TypedCases())
        EXPECT_TRUE(bag.WriteProperty(QLatin1String(c.label), c.value)) << c.label;
    return bag;
}

PropertyBag Reloaded(const PropertyBag &bag)
{
    PropertyBag back;
    QString error;
    EXPECT_TRUE(back.SetContents(bag.Contents(), &error)) << error.toStdString();
    return back;
}

// A small document-like container: a record with extra properties inside,
// inside a document.
PropertyBag SampleDocument()
{
    PropertyBag extra;
    extra.WriteProperty("count", 2);
    extra.WriteProperty("key1", "url");
    extra.WriteProperty("c1", "http://example.org/a;b=c");
    extra.WriteProperty("key2", "weight");
    extra.WriteProperty("c2", 2.5);

    PropertyBag record;
    record.WriteProperty("autosize", false);
    record.WriteProperty("align", QVariant::fromValue<qint16>(2));
    record.WriteProperty("backcolor", 16777215);
    record.WriteProperty("height", 600.f);
    record.WriteProperty("caption", "Total\r\nsuma");
    record.WriteProperty("usepicture", true);
    record.WriteProperty("picture", QByteArray("\x89PNG\r\n\x1a\n\0\0", 10));
    record.WriteProperty("picturename", "a.png");
    record.WriteBag("properties", extra);

    PropertyBag doc;
    doc.WriteProperty("ramifloxia", "ramifloxia-binary");
    doc.WriteProperty("qzmversion", "5:0:238");
    doc.WriteProperty("thumb", PropertyBag::EmptyObject());
    doc.WriteProperty("contwidth", 12000.f);
    doc.WriteProperty("shdesx", QVariant());
    doc.WriteProperty("inclinacionlineasorganicas", QVariant::fromValue<quint8>(4));
    doc.WriteProperty("bindcount", QVariant::fromValue<qint16>(0));
    doc.WriteProperty("bind0", "0,1");
    doc.WriteProperty("boxcount", QVariant::fromValue<qint16>(1));
    doc.WriteBag("box0", record);
    doc.WriteProperty("box1", QVariant::fromValue(record));  // a bag value is stored as its bytes
    return doc;
}

template <typename T>
void Poke(QByteArray &bytes, qsizetype at, T value)
{
    qToLittleEndian(value, bytes.data() + at);
}

}  // namespace

TEST(PropertyBag, EveryTypeReadsBackWithItsType)
{
    const PropertyBag bag = BagOfEveryType();
    const PropertyBag back = Reloaded(bag);
    for (const TypedCase &c : TypedCases()) {
        ExpectSame(bag.ReadProperty(QLatin1String(c.label)), c);
        ExpectSame(back.ReadProperty(QLatin1String(c.label)), c);
    }
}

TEST(PropertyBag, ContentsRoundTripsByteForByteAndKeepsOrder)
{
    for (const PropertyBag &bag : {BagOfEveryType(), SampleDocument(), PropertyBag()}) {
        const QByteArray bytes = bag.Contents();
        const PropertyBag back = Reloaded(bag);
        EXPECT_EQ(back.Names(), bag.Names());
        EXPECT_EQ(back.Contents(), bytes);
        EXPECT_EQ(Reloaded(back).Contents(), bytes);
    }
    EXPECT_EQ(SampleDocument().Names().first(), "ramifloxia");
    EXPECT_EQ(SampleDocument().Names().last(), "box1");
}

TEST(PropertyBag, NestedContainersRoundTripUnchanged)
{
    const PropertyBag doc = Reloaded(SampleDocument());
    PropertyBag record, extra;
    QString error;
    ASSERT_TRUE(doc.ReadBag("box0", &record, &error)) << error.toStdString();
    ASSERT_TRUE(record.ReadBag("properties", &extra, &error)) << error.toStdString();
    EXPECT_EQ(record.ReadProperty("caption").toString(), "Total\r\nsuma");
    EXPECT_EQ(record.ReadProperty("picture").toByteArray(), QByteArray("\x89PNG\r\n\x1a\n\0\0", 10));
    EXPECT_EQ(extra.ReadProperty("c1").toString(), "http://example.org/a;b=c");
    EXPECT_EQ(extra.ReadProperty("c2").metaType().id(), QMetaType::Double);
    // Written with WriteBag or as a bag value: the same bytes.
    EXPECT_EQ(doc.ReadProperty("box0"), doc.ReadProperty("box1"));
    EXPECT_EQ(doc.ReadProperty("box0").metaType().id(), QMetaType::QByteArray);

    EXPECT_FALSE(doc.ReadBag("missing", &record, &error));
    EXPECT_FALSE(doc.ReadBag("bind0", &record, &error));  // text, not a container
    EXPECT_FALSE(error.isEmpty());
}

TEST(PropertyBag, AbsentNamesGiveTheDefault)
{
    PropertyBag bag;
    bag.WriteProperty("shdesx", QVariant());
    EXPECT_EQ(bag.ReadProperty("panchura", 60), QVariant(60));
    EXPECT_FALSE(bag.ReadProperty("panchura").isValid());
    EXPECT_EQ(rf::ToInt32(bag.ReadProperty("panchura")), 0);
    // A stored empty value is not absent: the default does not replace it.
    EXPECT_FALSE(bag.ReadProperty("shdesx", 15).isValid());
}

// A value taken is handed over once: the name stays, with the empty
// value, and the container no longer holds the bytes.
TEST(PropertyBag, TakingAValueLeavesTheNameEmpty)
{
    PropertyBag bag;
    const QByteArray record(1000, 'r');
    bag.WriteProperty("box0", record);
    const QVariant taken = bag.TakeProperty("BOX0");
    EXPECT_EQ(taken, QVariant(record));
    EXPECT_TRUE(taken.toByteArray().isSharedWith(record));
    EXPECT_TRUE(bag.Contains("box0"));
    EXPECT_FALSE(bag.ReadProperty("box0", 7).isValid());
    EXPECT_FALSE(bag.TakeProperty("box0").isValid());
    EXPECT_EQ(bag.TakeProperty("box1", 7), QVariant(7));
    EXPECT_EQ(bag.Count(), 1);
}

// Read in place, the byte arrays stay in the bytes read: a value read is a
// copy of its own, and a value taken gives the pages it took up back (they
// read as zeros), whatever was read before.
TEST(PropertyBag, ReadInPlaceValuesAreCopiedOutAndTakenOnce)
{
    PropertyBag written;
    const QByteArray big(5 * 65536, 'x');
    written.WriteProperty("caption", QStringLiteral("texto"));
    written.WriteProperty("box0", big);
    written.WriteProperty("box1", QByteArray("small"));
    QByteArray bytes = written.Contents();
    const char *begin = bytes.constData();
    const char *end = begin + bytes.size();
    const auto inBytes = [&](const QByteArray &b) { return b.constData() >= begin && b.constData() < end; };

    PropertyBag bag;
    QString damage;
    ASSERT_TRUE(bag.SetReadableContentsInPlace(bytes, &damage));
    EXPECT_TRUE(damage.isEmpty());
    EXPECT_EQ(bag.ReadProperty("caption"), QVariant(QStringLiteral("texto")));
    const QByteArray read = bag.ReadProperty("box1").toByteArray();
    EXPECT_EQ(read, QByteArray("small"));
    EXPECT_FALSE(inBytes(read));

    const qsizetype at = bytes.indexOf(QByteArray(64, 'x'));
    ASSERT_GE(at, 0);
    const QByteArray taken = bag.TakeProperty("box0").toByteArray();
    EXPECT_EQ(taken, big);
    EXPECT_FALSE(inBytes(taken));
    EXPECT_EQ(bytes.at(at + big.size() / 2), '\0');
    EXPECT_TRUE(bag.Contains("box0"));
    EXPECT_FALSE(bag.ReadProperty("box0").isValid());
    // The values left are as they were; the one taken is the empty value
    // (no length, no bytes).
    EXPECT_EQ(bag.ReadProperty("box1").toByteArray(), QByteArray("small"));
    EXPECT_EQ(bag.Contents().size(), bytes.size() - big.size() - 4);
}

TEST(PropertyBag, NamesCompareWithoutRegardToCase)
{
    PropertyBag bag;
    bag.WriteProperty("BoxCount", QVariant::fromValue<qint16>(3));
    EXPECT_TRUE(bag.Contains("boxcount"));
    EXPECT_EQ(bag.ReadProperty("BOXCOUNT"), QVariant::fromValue<qint16>(3));
    // Writing a name again replaces its value in its place, spelling kept.
    bag.WriteProperty("caption", "a");
    bag.WriteProperty("boxcount", 4);
    EXPECT_EQ(bag.Names(), QStringList({"BoxCount", "caption"}));
    EXPECT_EQ(bag.ReadProperty("boxcount"), QVariant(4));
    EXPECT_EQ(Reloaded(bag).ReadProperty("BoxCount"), QVariant(4));
}

TEST(PropertyBag, WriteWithDefaultSkipsValuesEqualToIt)
{
    PropertyBag bag;
    EXPECT_TRUE(bag.WriteProperty("margin", 60.f, 60));  // equal as numbers
    EXPECT_FALSE(bag.Contains("margin"));
    EXPECT_EQ(bag.ReadProperty("margin", 60), QVariant(60));
    EXPECT_TRUE(bag.WriteProperty("visible", true, -1));  // true is -1
    EXPECT_FALSE(bag.Contains("visible"));
    EXPECT_TRUE(bag.WriteProperty("caption", "x", "y"));
    EXPECT_TRUE(bag.WriteProperty("tag", "", QVariant(0)));  // text never equals a number
    EXPECT_EQ(bag.Names(), QStringList({"caption", "tag"}));
    // A later write equal to the default drops the earlier value.
    EXPECT_TRUE(bag.WriteProperty("caption", "y", "y"));
    EXPECT_EQ(bag.ReadProperty("caption", "y"), QVariant("y"));
    EXPECT_EQ(bag.Names(), QStringList({"tag"}));
}

TEST(PropertyBag, OtherTypesAreNormalisedOrRefused)
{
    PropertyBag bag;
    EXPECT_TRUE(bag.WriteProperty("a", QVariant::fromValue<qint64>(-5)));
    EXPECT_TRUE(bag.WriteProperty("b", QVariant::fromValue<quint16>(65535)));
    EXPECT_TRUE(bag.WriteProperty("c", QVariant::fromValue<QObject *>(nullptr)));
    EXPECT_EQ(bag.ReadProperty("a"), QVariant(-5));
    EXPECT_EQ(bag.ReadProperty("b").metaType().id(), QMetaType::Int);
    EXPECT_TRUE(PropertyBag::IsEmptyObject(bag.ReadProperty("c")));

    QObject object;
    EXPECT_FALSE(bag.WriteProperty("d", QVariant::fromValue<qint64>(1LL << 40)));
    EXPECT_FALSE(bag.WriteProperty("e", QVariant::fromValue(&object)));
    EXPECT_FALSE(bag.WriteProperty("f", QStringList({"x"})));
    EXPECT_FALSE(bag.WriteProperty("g", QVariant::fromValue<quint32>(0x80000000u)));
    EXPECT_EQ(bag.Count(), 3);
}

// The layout is ours and versioned; pin it so a change is deliberate.
TEST(PropertyBag, ByteLayoutIsPinned)
{
    PropertyBag bag;
    bag.WriteProperty("a", QVariant::fromValue<qint16>(-2));
    bag.WriteProperty("t", "h\u00e9");
    bag.WriteProperty("b", true);
    bag.WriteProperty("o", PropertyBag::EmptyObject());
    bag.WriteProperty("f", 1.0f);
    bag.WriteProperty("x", QByteArray("\x01\x02", 2));
    const QByteArray expected = QByteArray::fromHex(
        "52465042" "0100" "06000000"                    // "RFPB", version 1, 6 entries
        "01000000" "6100" "02" "feff"                   // a: int16 -2
        "01000000" "7400" "08" "02000000" "6800e900"    // t: text "hé"
        "01000000" "6200" "07" "ffff"                   // b: true
        "01000000" "6f00" "01"                          // o: empty object
        "01000000" "6600" "05" "0000803f"               // f: single 1.0
        "01000000" "7800" "09" "02000000" "0102");      // x: bytes
    EXPECT_EQ(bag.Contents().toHex(), expected.toHex());
}

TEST(PropertyBag, DamagedInputIsRefusedAndLeavesTheBagAsItWas)
{
    const QByteArray good = SampleDocument().Contents();
    PropertyBag bag;
    bag.WriteProperty("keep", 1);
    const QByteArray before = bag.Contents();

    // Truncated at every length, and with one byte too many.
    for (qsizetype n = 0; n < good.size(); ++n) {
        QString error;
        EXPECT_FALSE(bag.SetContents(good.left(n), &error)) << "length " << n;
        EXPECT_FALSE(error.isEmpty()) << "length " << n;
    }
    EXPECT_FALSE(bag.SetContents(good + '\0'));
    EXPECT_EQ(bag.Contents(), before);

    // The first entry's name length sits at byte 10, its value's length (text)
    // right after the name and the type mark.
    const qsizetype firstNameLen = 10;
    const qsizetype firstType = 14 + 2 * 10;  // "ramifloxia"
    const qsizetype firstTextLen = firstType + 1;
    struct Case
    {
        const char *label;
        QByteArray bytes;
    };
    auto patched = [&](auto fn) {
        QByteArray b = good;
        fn(b);
        return b;
    };
    const Case cases[] = {
        {"empty", QByteArray()},
        {"foreign", QByteArray("ramifloxia-binary\r\n")},
        {"bad magic", patched([](QByteArray &b) { b[0] = 'X'; })},
        {"version 2", patched([](QByteArray &b) { Poke<quint16>(b, 4, 2); })},
        {"huge count", patched([](QByteArray &b) { Poke<quint32>(b, 6, 0xFFFFFFFFu); })},
        {"count one more", patched([](QByteArray &b) { Poke<quint32>(b, 6, 12); })},
        {"count one less", patched([](QByteArray &b) { Poke<quint32>(b, 6, 10); })},
        {"name past end", patched([&](QByteArray &b) { Poke<quint32>(b, firstNameLen, 0x7FFFFFFFu); })},
        {"huge name", patched([&](QByteArray &b) { Poke<quint32>(b, firstNameLen, 0xFFFFFFFFu); })},
        {"text past end", patched([&](QByteArray &b) { Poke<quint32>(b, firstTextLen, quint32(good.size())); })},
        {"huge text", patched([&](QByteArray &b) { Poke<quint32>(b, firstTextLen, 0xFFFFFFFFu); })},
        {"unknown type", patched([&](QByteArray &b) { b[firstType] = char(10); })},
        {"type 255", patched([&](QByteArray &b) { b[firstType] = char(255); })},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(bag.SetContents(c.bytes, &error)) << c.label;
        EXPECT_FALSE(error.isEmpty()) << c.label;
        EXPECT_EQ(bag.Contents(), before) << c.label;
    }

    // Byte-array lengths that point past the end, and a bad truth value.
    PropertyBag small;
    small.WriteProperty("p", QByteArray(16, 'x'));
    small.WriteProperty("b", false);
    QByteArray bytes = small.Contents();
    const qsizetype pLen = 10 + 4 + 2 + 1;
    for (quint32 len : {17u, 40u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        QByteArray b = bytes;
        Poke<quint32>(b, pLen, len);
        EXPECT_FALSE(bag.SetContents(b)) << len;
    }
    QByteArray badBool = bytes;
    Poke<qint16>(badBool, badBool.size() - 2, 1);
    QString error;
    EXPECT_FALSE(bag.SetContents(badBool, &error));
    EXPECT_TRUE(error.contains("truth value")) << error.toStdString();

    // The same name twice (in any case) cannot come from a writer.
    PropertyBag twice;
    twice.WriteProperty("ab", 1);
    twice.WriteProperty("aC", 2);
    QByteArray dup = twice.Contents();
    dup[dup.size() - 7] = 'B';  // "aC" -> "aB"
    EXPECT_FALSE(bag.SetContents(dup, &error));
    EXPECT_TRUE(error.contains("twice")) << error.toStdString();

    // Only byte arrays are containers.
    EXPECT_FALSE(bag.SetContents(QVariant(QStringLiteral("RFPB")), &error));
    EXPECT_FALSE(bag.SetContents(QVariant(), &error));
    EXPECT_TRUE(bag.SetContents(QVariant(good), &error));
    EXPECT_EQ(bag.Count(), 11);
}

// A damaged document is read as far as it can be: the entries before the
// damage stay, a value no writer makes and a name given twice are passed
// over, and only bytes that do not start as a container give nothing.
TEST(PropertyBag, ReadableContentsKeepWhatComesBeforeTheDamage)
{
    const PropertyBag sample = SampleDocument();
    const QByteArray good = sample.Contents();
    const QStringList names = sample.Names();
    PropertyBag bag;
    QString damage;
    ASSERT_TRUE(bag.SetReadableContents(good, &damage));
    EXPECT_TRUE(damage.isEmpty());
    EXPECT_EQ(bag.Contents(), good);

    // Cut at every length past the header: a prefix of the names, each with
    // its whole value.
    for (qsizetype n = 10; n < good.size(); ++n) {
        ASSERT_TRUE(bag.SetReadableContents(good.left(n), &damage)) << n;
        EXPECT_FALSE(damage.isEmpty()) << n;
        ASSERT_LT(bag.Count(), names.size()) << n;
        EXPECT_EQ(bag.Names(), names.mid(0, bag.Count())) << n;
        for (const QString &name : bag.Names())
            ASSERT_EQ(bag.ReadProperty(name), sample.ReadProperty(name)) << n << name.toStdString();
    }
    // Bytes after the last entry: every entry, and the damage told.
    ASSERT_TRUE(bag.SetReadableContents(good + "xyz", &damage));
    EXPECT_EQ(bag.Count(), names.size());
    EXPECT_FALSE(damage.isEmpty());

    // Not a container: nothing, and the bag as it was.
    PropertyBag keep;
    keep.WriteProperty("keep", 1);
    for (const QByteArray &junk : {QByteArray(), QByteArray("junk"), QByteArray("RFPB\x02\x00\x00\x00\x00\x00", 10)})
        EXPECT_FALSE(keep.SetReadableContents(junk, &damage));
    EXPECT_EQ(keep.Names(), QStringList{"keep"});

    // A bad truth value and a doubled name are skipped; what follows is read.
    PropertyBag three;
    three.WriteProperty("b", false);
    three.WriteProperty("ab", 1);
    three.WriteProperty("aC", 2);
    three.WriteProperty("z", QStringLiteral("last"));
    QByteArray bytes = three.Contents();
    Poke<qint16>(bytes, 10 + 4 + 2 + 1, 1);      // "b" holds 1
    const qsizetype aC = bytes.indexOf(QByteArray("a\0C\0", 4));
    bytes[aC + 2] = 'B';                          // "aC" -> "aB"
    ASSERT_TRUE(bag.SetReadableContents(bytes, &damage));
    EXPECT_EQ(bag.Names(), (QStringList{"ab", "z"}));
    EXPECT_EQ(bag.ReadProperty("ab"), QVariant(1));
    EXPECT_EQ(bag.ReadProperty("z"), QVariant(QStringLiteral("last")));
    EXPECT_FALSE(damage.isEmpty());
    // The strict reader refuses the same bytes.
    EXPECT_FALSE(bag.SetContents(bytes));
}

TEST(PropertyBag, ReadingConversions)
{
    using namespace rf;
    QLocale::setDefault(QLocale::c());
    const QVariant empty;
    EXPECT_EQ(ToInt16(empty), 0);
    EXPECT_EQ(ToText(empty), QString());
    EXPECT_EQ(ToBool(empty), false);
    EXPECT_EQ(ToSingle(empty), 0.f);

    EXPECT_EQ(ToInt16(QVariant(2.5)), 2);  // halves to even
    EXPECT_EQ(ToInt16(QVariant(3.5f)), 4);
    EXPECT_EQ(ToInt32(QVariant(-2.5)), -2);
    EXPECT_EQ(ToInt16(QVariant(true)), -1);
    EXPECT_EQ(ToByte(QVariant(255)), 255);
    EXPECT_EQ(ToInt32(QVariant("16777215")), 16777215);
    EXPECT_EQ(ToSingle(QVariant(" 120.5 ")), 120.5f);
    EXPECT_EQ(ToDouble(QVariant::fromValue<quint8>(7)), 7.0);
    EXPECT_EQ(ToBool(QVariant(2)), true);
    EXPECT_EQ(ToBool(QVariant(0.0)), false);
    EXPECT_EQ(ToBool(QVariant("True")), true);
    EXPECT_EQ(ToBool(QVariant("0")), false);
    EXPECT_EQ(ToText(QVariant::fromValue<qint16>(-3)), "-3");
    EXPECT_EQ(ToText(QVariant(true)), "True");
    EXPECT_EQ(ToText(QVariant(120.f)), "120");
    EXPECT_EQ(ToBytes(QVariant(QByteArray("ab"))), QByteArray("ab"));

    struct Bad
    {
        const char *label;
        bool failed;
    };
    QString error;
    const Bad bad[] = {
        {"int16 overflow", !ToInt16(QVariant(32768), &error)},
        {"int16 underflow", !ToInt16(QVariant(-32768.5 - 1), &error)},
        {"byte negative", !ToByte(QVariant(-1), &error)},
        {"byte 256", !ToByte(QVariant(255.5), &error)},  // rounds to 256
        {"int32 overflow", !ToInt32(QVariant(3e9), &error)},
        {"single overflow", !ToSingle(QVariant(1e300), &error)},
        {"nan to int", !ToInt32(QVariant(std::nan("")), &error)},
        {"word to int", !ToInt16(QVariant("ancho"), &error)},
        {"word to bool", !ToBool(QVariant("si"), &error)},
        {"bytes to int", !ToInt32(QVariant(QByteArray("1")), &error)},
        {"bytes to text", !ToText(QVariant(QByteArray("1")), &error)},
        {"object to int", !ToInt32(PropertyBag::EmptyObject(), &error)},
        {"object to text", !ToText(PropertyBag::EmptyObject(), &error)},
        {"text to bytes", !ToBytes(QVariant("x"), &error)},
        {"empty to bytes", !ToBytes(QVariant(), &error)},
    };
    for (const Bad &b : bad)
        EXPECT_TRUE(b.failed) << b.label;
    EXPECT_FALSE(error.isEmpty());
}

TEST(PropertyBag, LargeValuesAndManyEntries)
{
    PropertyBag bag;
    QByteArray picture(3 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < picture.size(); ++i)
        picture[i] = char((i * 131) >> 3);
    bag.WriteProperty("picture", picture);
    for (int i = 0; i < 5000; ++i)
        bag.WriteProperty(QStringLiteral("bind%1").arg(i), QStringLiteral("%1,%2").arg(i).arg(i + 1));
    const PropertyBag back = Reloaded(bag);
    EXPECT_EQ(back.Count(), 5001);
    EXPECT_EQ(back.ReadProperty("picture").toByteArray(), picture);
    EXPECT_EQ(back.ReadProperty("bind4999").toString(), "4999,5000");
    EXPECT_EQ(back.Contents(), bag.Contents());
}

// Guards: a byte array held in pieces (a box record sharing its picture's
// bytes) must be stored, read and encoded exactly as the one byte array
// they make, wherever its pieces fall around the size at which WriteContents
// hands a piece over on its own, and those large pieces go over as they are
// held (no copy of a picture is made to write it).
TEST(PropertyBag, ByteChainsAreTheByteArrayTheirPiecesMake)
{
    const std::vector<std::vector<qsizetype>> layouts = {
        {}, {5}, {100, 0, 3}, {16 * 1024, 16 * 1024 + 1, 7}, {40, 300000, 40}, {70000, 70000}};
    for (const auto &sizes : layouts) {
        rf::ByteChain chain;
        for (size_t i = 0; i < sizes.size(); ++i)
            chain.pieces.push_back(QByteArray(sizes[i], char('a' + i)));
        const QByteArray joined = chain.joined();
        ASSERT_EQ(chain.size(), joined.size());

        PropertyBag withChain, plain;
        for (PropertyBag *b : {&withChain, &plain}) {
            b->WriteProperty("antes", 7);
            b->WriteProperty("big", b == &plain ? QVariant(joined) : QVariant::fromValue(chain));
            b->WriteProperty("despues", QString("fin"));
        }
        EXPECT_EQ(withChain.ReadProperty("big"), QVariant(joined));
        EXPECT_EQ(withChain.ContentsSize(), plain.ContentsSize());
        EXPECT_EQ(withChain.Contents(), plain.Contents());

        struct Pieces final : rf::ByteSink
        {
            using rf::ByteSink::Append;
            void Append(const char *data, qsizetype size) override
            {
                handed.push_back(data);
                bytes.append(data, size);
            }
            std::vector<const char *> handed;
            QByteArray bytes;
        } sink;
        withChain.WriteContents(sink);
        EXPECT_EQ(sink.bytes, plain.Contents());
        for (const QByteArray &piece : chain.pieces) {
            if (piece.size() > 16 * 1024) {
                EXPECT_NE(std::find(sink.handed.begin(), sink.handed.end(), piece.constData()), sink.handed.end());
            }
        }
    }
}
