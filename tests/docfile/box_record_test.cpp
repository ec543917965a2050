/*
 * Checks how a box is written into a byte record by CopyProp and put onto another box by
 * ApplyBoxProp. The usual path takes the record of FullBox, applies it to OtherBox, whose values
 * are chosen to differ, and compares the result with a whole expected box, so that a member
 * skipped or touched by mistake shows. Without and With alter one key of a good record to reach
 * the defaults and the failures. A font that is not installed raises a message box, so tests that
 * expect one keep a Messages object alive to catch and log it. DejaVu and Liberation fonts must be
 * installed.
 */
#include "docfile/box_record.h"
#include "docfile/property_bag.h"
#include "tests/support/scripted_messages.h"

#include <QFontDatabase>

#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include <functional>
#include <memory>

using namespace rf;

namespace {

// Must name an installed family: for a missing one ApplyBoxProp reports a message and keeps the
// target's font, and the round trip would no longer be equal.
const QString kFont = QStringLiteral("DejaVu Sans");

// A box whose every record member differs from the record defaults.
BoxData FullBox()
{
    BoxData b;
    b.AutoSize = true;
    b.Alignment = 2;
    b.BackColor = 0x00A1B2C3;
    // Colours are signed 32-bit values; with the top bit set this one is negative, so the cast is
    // needed and the sign has to survive the record.
    b.ForeColor = qint32(0x80000012u);
    // The sizes and positions are multiples of 1/8, which a float holds exactly, so they can be
    // compared with == after the round trip.
    b.Height = 615.5f;
    b.Width = 1575.25f;
    b.Top = -30.75f;
    b.Left = 120.125f;
    b.FontName = kFont;
    b.BackStyle = 1;
    b.Caption = QStringLiteral("Línea uno\r\nlínea dos");
    b.Visible = true;
    b.Enabled = true;
    b.FontSize = 14;
    b.FontBold = true;
    b.FontItalic = true;
    b.FontUnderline = true;
    b.FontStrikethru = true;
    b.Tag = QStringLiteral("C_@fotos@casa.bmp");
    b.ToolTipText = QStringLiteral("consejo");
    b.Margin = 45.5f;
    b.TRANSPARENT = true;
    b.Shape = 3;
    b.LinkType = 2;
    b.Hyperlink = QStringLiteral("http://example.org/a b");
    b.BorderStyle = 1;
    b.UsePicture = true;
    // The length is passed because the data holds a zero byte, at which a constructor without it
    // would stop reading.
    b.PicArray = QByteArray("\x89PNG\r\n\x1a\n\0\1\2", 11);
    b.PictureName = QStringLiteral("casa.bmp");
    // Three extra values of different types (16-bit integer, text, bytes) show that the type is
    // kept as well as the content.
    b.SetProperty(QStringLiteral("uno"), QVariant::fromValue<qint16>(1));
    b.SetProperty(QStringLiteral("Dos"), QStringLiteral("dos"));
    b.SetProperty(QStringLiteral("tres"), QByteArray("\0\1", 2));
    return b;
}

// A target box with values none of the records below carry.
BoxData OtherBox()
{
    BoxData b;
    b.AutoSize = false;
    b.Alignment = 1;
    b.BackColor = 5;
    b.ForeColor = 6;
    b.Height = 1;
    b.Width = 2;
    b.Top = 3;
    b.Left = 4;
    b.FontName = QStringLiteral("DejaVu Serif");
    b.BackStyle = 7;
    b.Caption = QStringLiteral("otro");
    b.Visible = false;
    b.Enabled = false;
    b.FontSize = 8;
    b.Tag = QStringLiteral("otra");
    b.ToolTipText = QStringLiteral("t");
    b.Margin = 9;
    b.Shape = 1;
    b.LinkType = 1;
    b.Hyperlink = QStringLiteral("h");
    b.BorderStyle = 0;
    b.UsePicture = false;
    b.PicArray = QByteArray("other bytes");
    b.PictureName = QStringLiteral("other.png");
    // The record has no key for the members from here to "tag", so they must still hold these
    // values after a record is applied. "tag" is a different member from "Tag" above, which is
    // recorded.
    b.LineColor = 99;
    b.Shadow = true;
    b.ShadowPosition = 8;
    b.Remarked = true;
    b.tag = QStringLiteral("own");
    // A marker for the extra values: it is gone once the "properties" step has run and still there
    // when an earlier step failed.
    b.SetProperty(QStringLiteral("old"), 1);
    return b;
}

// Under this version the picture name is read from "picturename", even though FullBox's Tag
// contains an '@'. The test of missing keys depends on that.
const QStringList kVersion{"5", "0", "238"};

// Answers every message box and keeps the log.
struct Messages {
    // The order of these members matters: guard is built from script, and being declared last it
    // is destroyed first, while the script still exists.
    std::shared_ptr<ScriptedMessages> script = std::make_shared<ScriptedMessages>();
    ScopedMessageHandler guard{script};
};

// The record with one key left out.
QByteArray Without(const QByteArray &record, const QString &key)
{
    PropertyBag in, out;
    // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and compiles
    // only in functions returning void.
    EXPECT_TRUE(in.SetContents(record));
    for (const QString &n : in.Names())
        if (n != key) out.WriteProperty(n, in.ReadProperty(n));
    return out.Contents();
}

// The record with one key's value replaced.
QByteArray With(const QByteArray &record, const QString &key, const QVariant &value)
{
    PropertyBag bag;
    EXPECT_TRUE(bag.SetContents(record));
    // The variant goes in with the type it has, so a caller can put text under a numeric key and
    // get a record that reads well as a bag but fails when applied.
    bag.WriteProperty(key, value);
    return bag.Contents();
}

}  // namespace

// The names are compared as a list, so their order is checked too. The record is made with the
// selection flag and a picture, the combination that writes all 30 keys.
TEST(BoxRecord, KeysTypesAndOrder)
{
    PropertyBag bag;
    ASSERT_TRUE(bag.SetContents(CopyProp(FullBox(), true)));
    EXPECT_EQ(bag.Names(),
              (QStringList{"autosize", "align", "backcolor", "forecolor", "height", "width", "top", "left",
                           "fontname", "backstyle", "caption", "visible", "enabled", "fontsize", "bold",
                           "italic", "underline", "strikethru", "tag", "ttt", "margin", "trans", "shape",
                           "linktype", "hyperlink", "borderstyle", "usepicture", "picture", "picturename",
                           "properties"}));
    struct Typed {
        const char *key;
        int type;
    };
    const Typed types[] = {
        {"autosize", QMetaType::Bool},      {"align", QMetaType::Short},     {"backcolor", QMetaType::Int},
        {"forecolor", QMetaType::Int},      {"height", QMetaType::Float},    {"width", QMetaType::Float},
        {"top", QMetaType::Float},          {"left", QMetaType::Float},      {"fontname", QMetaType::QString},
        {"backstyle", QMetaType::Short},    {"caption", QMetaType::QString}, {"visible", QMetaType::Bool},
        {"enabled", QMetaType::Bool},       {"fontsize", QMetaType::Short},  {"bold", QMetaType::Bool},
        {"italic", QMetaType::Bool},        {"underline", QMetaType::Bool},  {"strikethru", QMetaType::Bool},
        {"tag", QMetaType::QString},        {"ttt", QMetaType::QString},     {"margin", QMetaType::Float},
        {"trans", QMetaType::Bool},         {"shape", QMetaType::Short},     {"linktype", QMetaType::Short},
        {"hyperlink", QMetaType::QString},  {"borderstyle", QMetaType::Short}, {"usepicture", QMetaType::Bool},
        {"picture", QMetaType::QByteArray}, {"picturename", QMetaType::QString},
        {"properties", QMetaType::QByteArray},
    };
    // typeId is compared and not just the value: a Short written as an Int would convert back to
    // the same number and pass a plain comparison.
    for (const Typed &t : types)
        EXPECT_EQ(bag.ReadProperty(QLatin1String(t.key)).typeId(), t.type) << t.key;
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("backcolor")).toInt(), 0x00A1B2C3);
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("forecolor")).toInt(), qint32(0x80000012u));
}

TEST(BoxRecord, WithoutSelectionOrPictureTheOptionalKeysAreAbsent)
{
    BoxData b = FullBox();
    // The picture bytes and name stay filled in the box, so it is the flag alone that keeps
    // "picture" and "picturename" out of the record. "usepicture" itself is still written, as
    // false, and tells the reader to switch the picture off.
    b.UsePicture = false;
    PropertyBag bag;
    ASSERT_TRUE(bag.SetContents(CopyProp(b, false)));
    EXPECT_FALSE(bag.Contains(QStringLiteral("borderstyle")));
    EXPECT_FALSE(bag.Contains(QStringLiteral("picture")));
    EXPECT_FALSE(bag.Contains(QStringLiteral("picturename")));
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("usepicture")), QVariant(false));
    EXPECT_EQ(bag.Names().last(), QStringLiteral("properties"));
}

TEST(BoxRecord, RoundTripOfEveryKey)
{
    Messages m;
    const BoxData src = FullBox();
    BoxData dst = OtherBox();
    QString error;
    // An empty log afterwards shows that the font was found. The error text is printed only if the
    // call fails.
    ASSERT_TRUE(ApplyBoxProp(dst, CopyProp(src, true), true, true, kVersion, &error)) << error.toStdString();
    EXPECT_EQ(m.script->log().size(), 0);

    // Everything the record carries comes across exactly...
    BoxData expect = src;
    // ...and what it does not carry stays with the target.
    expect.LineColor = 99;
    expect.Shadow = true;
    expect.ShadowPosition = 8;
    expect.Remarked = true;
    expect.tag = QStringLiteral("own");
    // Taken from the result itself, so this member has no say in the comparison.
    expect.LetUpdate = dst.LetUpdate;
    EXPECT_TRUE(dst == expect);
    EXPECT_EQ(dst.Storage, src.Storage);
    // The extra values travel in a bag nested inside the record; the Short must not come back as
    // an Int.
    EXPECT_EQ(dst.GetProperty(QStringLiteral("uno")).typeId(), QMetaType::Short);
    EXPECT_EQ(dst.Caption, src.Caption);
    EXPECT_EQ(dst.PicArray, src.PicArray);
}

TEST(BoxRecord, MissingKeysApplyTheirDefaults)
{
    Messages m;
    struct Case {
        const char *key;
        std::function<void(BoxData &)> expect;  // the member at its default
    };
    // "picture" and "properties" have no row here, because without them the call fails;
    // FailuresStopAtTheirStepAndKeepWhatWasApplied covers both. Two defaults are not plain zeros:
    // a missing margin becomes 60, and a missing font name reads as empty, is not found and leaves
    // the target's font.
    const Case cases[] = {
        {"autosize", [](BoxData &b) { b.AutoSize = false; }},
        {"align", [](BoxData &b) { b.Alignment = 0; }},
        {"backcolor", [](BoxData &b) { b.BackColor = 0; }},
        {"forecolor", [](BoxData &b) { b.ForeColor = 0; }},
        {"height", [](BoxData &b) { b.Height = 0; }},
        {"width", [](BoxData &b) { b.Width = 0; }},
        {"top", [](BoxData &b) { b.Top = 0; }},
        {"left", [](BoxData &b) { b.Left = 0; }},
        {"fontname", [](BoxData &b) { b.FontName = QStringLiteral("DejaVu Serif"); }},  // kept
        {"backstyle", [](BoxData &b) { b.BackStyle = 0; }},
        {"caption", [](BoxData &b) { b.Caption.clear(); }},
        {"visible", [](BoxData &b) { b.Visible = false; }},
        {"enabled", [](BoxData &b) { b.Enabled = false; }},
        {"fontsize", [](BoxData &b) { b.FontSize = 0; }},
        {"bold", [](BoxData &b) { b.FontBold = false; }},
        {"italic", [](BoxData &b) { b.FontItalic = false; }},
        {"underline", [](BoxData &b) { b.FontUnderline = false; }},
        {"strikethru", [](BoxData &b) { b.FontStrikethru = false; }},
        // An empty tag: the picture name then comes from "picturename".
        {"tag", [](BoxData &b) { b.Tag.clear(); }},
        {"ttt", [](BoxData &b) { b.ToolTipText.clear(); }},
        {"margin", [](BoxData &b) { b.Margin = 60; }},
        {"trans", [](BoxData &b) { b.TRANSPARENT = false; }},
        {"shape", [](BoxData &b) { b.Shape = 0; }},
        {"linktype", [](BoxData &b) { b.LinkType = 0; }},
        {"hyperlink", [](BoxData &b) { b.Hyperlink.clear(); }},
        {"borderstyle", [](BoxData &b) { b.BorderStyle = 0; }},
        {"picturename", [](BoxData &b) { b.PictureName.clear(); }},
        // Without "usepicture" the picture is off and the old bytes stay.
        {"usepicture",
         [](BoxData &b) {
             b.UsePicture = false;
             b.PicArray = QByteArray("other bytes");
             b.PictureName = QStringLiteral("other.png");
         }},
    };
    const QByteArray full = CopyProp(FullBox(), true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        // The baseline is the full record on a fresh target. The expected box is that baseline
        // with only the row's own change, so a missing key that disturbs a second member fails the
        // comparison.
        BoxData whole = OtherBox();
        ASSERT_TRUE(ApplyBoxProp(whole, full, true, true, kVersion));
        BoxData dst = OtherBox();
        QString error;
        ASSERT_TRUE(ApplyBoxProp(dst, Without(full, QLatin1String(c.key)), true, true, kVersion, &error))
            << error.toStdString();
        BoxData expect = whole;
        c.expect(expect);
        EXPECT_TRUE(dst == expect);
    }
    // Only the missing font name asked the user anything.
    ASSERT_EQ(m.script->log().size(), 1);
    EXPECT_EQ(m.script->log()[0].text, FontNotFoundMessage(QString()));
}

TEST(BoxRecord, SelectionAndPictureFlags)
{
    Messages m;
    const QByteArray withSel = CopyProp(FullBox(), true);

    BoxData a = OtherBox();
    ASSERT_TRUE(ApplyBoxProp(a, withSel, false, true, kVersion));
    EXPECT_EQ(a.BorderStyle, 0);  // record's 1 ignored without Selection

    BoxData b = OtherBox();
    // The record says the picture is on, yet the target's flag stays off: with the last flag false
    // the "usepicture" key is not applied either.
    ASSERT_TRUE(ApplyBoxProp(b, withSel, true, false, kVersion));
    EXPECT_EQ(b.BorderStyle, 1);
    EXPECT_FALSE(b.UsePicture);  // Ppicture false: picture members untouched
    EXPECT_EQ(b.PicArray, QByteArray("other bytes"));
    EXPECT_EQ(b.PictureName, QStringLiteral("other.png"));

    BoxData noPic = FullBox();
    noPic.UsePicture = false;
    BoxData c = OtherBox();
    // OtherBox has the picture off already; it is switched on here so that the check below can see
    // the record turn it off.
    c.UsePicture = true;
    ASSERT_TRUE(ApplyBoxProp(c, CopyProp(noPic, false), false, true, kVersion));
    EXPECT_FALSE(c.UsePicture);
    EXPECT_EQ(c.PicArray, QByteArray("other bytes"));
    EXPECT_EQ(c.PictureName, QStringLiteral("other.png"));
}

TEST(BoxRecord, PictureNameRuleByVersion)
{
    struct Case {
        QStringList version;
        const char *tag;
        const char *expect;
    };
    // With a tag present, the stored name wins in the rows whose first part is 5 and whose third
    // part is 129 or more: 5.9.129 gives "stored.png", 5.0.128 gives "b". The other rows take the
    // tag's text after its last '@', or the whole tag if it has none. An empty tag falls back to
    // the stored name, and "240beta" counts by its leading digits.
    const Case cases[] = {
        {{"4", "5", "120"}, "C_@fotos@casa.bmp", "casa.bmp"},
        {{"5", "0", "238"}, "C_@fotos@casa.bmp", "stored.png"},
        {{"6", "0", "5"}, "C_@fotos@casa.bmp", "casa.bmp"},
        {{"6", "0", "5"}, "", "stored.png"},
        {{"4", "0", "300"}, "sin arroba", "sin arroba"},
        {{"5", "9", "129"}, "a@b", "stored.png"},
        {{"5", "0", "128"}, "a@b", "b"},
        {{"5", "0", "240beta"}, "a@b", "stored.png"},
        {{"5", "0"}, "a@b", "b"},  // no third part: counts as 0
        {{}, "a@b@", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version.join(':').toStdString() + " / " + c.tag);
        BoxData src = FullBox();
        src.Tag = QString::fromUtf8(c.tag);
        src.PictureName = QStringLiteral("stored.png");
        BoxData dst = OtherBox();
        ASSERT_TRUE(ApplyBoxProp(dst, CopyProp(src, false), false, true, c.version));
        EXPECT_EQ(dst.PictureName, QString::fromUtf8(c.expect));
        // The rule is also asked directly, so a failure shows whether the rule itself or its use
        // in ApplyBoxProp is wrong.
        EXPECT_EQ(PictureNameFromRecord(src.Tag, QStringLiteral("stored.png"), c.version),
                  QString::fromUtf8(c.expect));
    }
    EXPECT_EQ(ObtenerNombreFicheroHash(QStringLiteral("C_@a@b.png")), QStringLiteral("b.png"));
    EXPECT_EQ(ObtenerNombreFicheroHash(QStringLiteral("plain")), QStringLiteral("plain"));
}

TEST(BoxRecord, FontCheck)
{
    EXPECT_TRUE(FontExists(kFont));
    // Family names are matched without regard to case, and an empty name is never a font.
    EXPECT_TRUE(FontExists(QStringLiteral("dejavu SANS")));
    EXPECT_FALSE(FontExists(QStringLiteral("No Such Font 123")));
    EXPECT_FALSE(FontExists(QString()));
    // A family drawn by an installed one of the same metrics counts as
    // present: the set-up installs Liberation, which stands for Arial,
    // Times New Roman and Courier New.
    for (const char *metric : {"Liberation Sans", "Liberation Serif", "Liberation Mono"})
        ASSERT_TRUE(QFontDatabase::hasFamily(QString::fromLatin1(metric))) << metric << " is not installed";
    for (const char *name : {"Arial", "arial", "Times New Roman", "Courier New", "Helvetica"})
        EXPECT_TRUE(FontExists(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(FontExists(QStringLiteral("Arial Black"))) << "no metric twin of it here";
    {
        // The document keeps the name as written, and nothing is reported.
        Messages m;
        BoxData src = FullBox();
        src.FontName = QStringLiteral("Arial");
        BoxData dst = OtherBox();
        ASSERT_TRUE(ApplyBoxProp(dst, CopyProp(src, false), false, true, kVersion));
        EXPECT_EQ(dst.FontName, QStringLiteral("Arial"));
        EXPECT_TRUE(m.script->log().isEmpty());
    }

    {
        Messages m;
        BoxData src = FullBox();
        src.FontName = QStringLiteral("DEJAVU sans");
        BoxData dst = OtherBox();
        ASSERT_TRUE(ApplyBoxProp(dst, CopyProp(src, false), false, true, kVersion));
        EXPECT_EQ(dst.FontName, QStringLiteral("DEJAVU sans"));  // as stored
        EXPECT_TRUE(m.script->log().isEmpty());
    }
    {
        Messages m;
        // The missing name costs only the font: the call still succeeds, the target keeps its own
        // family, and the caption, which comes later in the record, is applied.
        BoxData src = FullBox();
        src.FontName = QStringLiteral("Missing Face");
        BoxData dst = OtherBox();
        ASSERT_TRUE(ApplyBoxProp(dst, CopyProp(src, false), false, true, kVersion));
        EXPECT_EQ(dst.FontName, QStringLiteral("DejaVu Serif"));  // kept
        EXPECT_EQ(dst.Caption, src.Caption);                      // the rest applied
        ASSERT_EQ(m.script->log().size(), 1);
        const auto &r = m.script->log()[0];
        EXPECT_EQ(r.title, QStringLiteral("Fuente no encontrada"));
        EXPECT_EQ(r.style, MsgOkOnly | MsgCritical);
        EXPECT_EQ(r.text,
                  QStringLiteral("El archivo hace referencia a la fuente \"Missing Face\", la cual no se ha "
                                 "encontrado en su ordenador. Si desea visualizar el esquema con la fuente "
                                 "original, debe adquirir la fuente e instalarla."));
    }
}

// Applying is not all or nothing. Members are assigned one after another, a failure returns false
// at the step that could not be read, and what was assigned before stays in the box. A caller that
// needs the old state back has to keep a copy.
TEST(BoxRecord, FailuresStopAtTheirStepAndKeepWhatWasApplied)
{
    Messages m;
    const QByteArray full = CopyProp(FullBox(), true);
    const BoxData before = OtherBox();
    QString error;

    BoxData a = before;
    // Empty bytes and a value that is not bytes are refused before the first assignment, so the
    // box is still equal to its copy.
    EXPECT_FALSE(ApplyBoxProp(a, QByteArray(), true, true, kVersion, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(a == before);
    EXPECT_FALSE(ApplyBoxProp(a, QStringLiteral("not bytes"), true, true, kVersion, &error));
    EXPECT_TRUE(a == before);

    // A value that does not convert: "align" holds text.
    BoxData b = before;
    // The calls above left their text in error; clearing it makes sure the check for "align" reads
    // this call's message.
    error.clear();
    EXPECT_FALSE(ApplyBoxProp(b, With(full, QStringLiteral("align"), QStringLiteral("centro")), true, true,
                              kVersion, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("align")));
    EXPECT_TRUE(b.AutoSize);      // applied before
    EXPECT_EQ(b.Alignment, 1);    // the failing step
    EXPECT_EQ(b.BackColor, 5);    // not reached

    // "usepicture" true but no picture bytes.
    BoxData c = before;
    // The record stores "picture" ahead of "picturename", but the name is assigned before the
    // bytes are read. So a failure on the bytes leaves the new flag and the new name next to the
    // old picture data.
    EXPECT_FALSE(ApplyBoxProp(c, Without(full, QStringLiteral("picture")), true, true, kVersion, &error));
    EXPECT_TRUE(c.UsePicture);
    EXPECT_EQ(c.PictureName, QStringLiteral("casa.bmp"));
    EXPECT_EQ(c.PicArray, QByteArray("other bytes"));
    EXPECT_TRUE(c.PropertyExists(QStringLiteral("old")));  // "properties" not reached

    // "properties" missing: the extra values are cleared, then it fails.
    BoxData d = before;
    // The picture bytes are the record's by now, because "properties" is the last step.
    EXPECT_FALSE(ApplyBoxProp(d, Without(full, QStringLiteral("properties")), true, true, kVersion, &error));
    EXPECT_TRUE(d.Storage.isEmpty());
    EXPECT_EQ(d.PicArray, FullBox().PicArray);

    // Out of range for a 16-bit member.
    BoxData e = before;
    // A 16-bit member ends at 32767. Narrowing 70000 would give 70000 - 65536 = 4464, so the value
    // must be refused and the old size 8 kept.
    EXPECT_FALSE(ApplyBoxProp(e, With(full, QStringLiteral("fontsize"), 70000), true, true, kVersion, &error));
    EXPECT_EQ(e.FontSize, 8);
}

TEST(BoxRecord, PropertiesBlob)
{
    BoxData empty;
    PropertyBag bag;
    ASSERT_TRUE(bag.SetContents(PropertiesBlob(empty)));
    // The blob is a bag of its own: "count" comes first, then a pair "key1", "c1" and so on,
    // numbered from 1. With no values only the count is left.
    EXPECT_EQ(bag.Names(), QStringList{"count"});
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("count")), QVariant(qint32(0)));

    // A blob of no values removes every extra value of the receiver.
    BoxData b = OtherBox();
    ASSERT_TRUE(SetPropertiesBlob(b, PropertiesBlob(empty)));
    EXPECT_TRUE(b.Storage.isEmpty());

    const BoxData full = FullBox();
    ASSERT_TRUE(bag.SetContents(PropertiesBlob(full)));
    EXPECT_EQ(bag.Names(), (QStringList{"count", "key1", "c1", "key2", "c2", "key3", "c3"}));
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("key2")), QVariant(QStringLiteral("Dos")));

    // A key twice: the values before it stay, then it fails.
    PropertyBag dup;
    // "a" and "A" are the same key. The first is stored, the second fails, and the third that the
    // count promises is not reached. "old" from OtherBox is gone too, as the receiver is emptied
    // before the values are added.
    dup.WriteProperty(QStringLiteral("count"), qint32(3));
    dup.WriteProperty(QStringLiteral("key1"), QStringLiteral("a"));
    dup.WriteProperty(QStringLiteral("c1"), 1);
    dup.WriteProperty(QStringLiteral("key2"), QStringLiteral("A"));
    dup.WriteProperty(QStringLiteral("c2"), 2);
    BoxData d = OtherBox();
    QString error;
    EXPECT_FALSE(SetPropertiesBlob(d, dup.Contents(), &error));
    ASSERT_EQ(d.Storage.size(), 1);
    EXPECT_EQ(d.Storage[0].sKey, QStringLiteral("a"));

    // Missing "key"i and "c"i read as empty; no "count" reads as 0.
    PropertyBag sparse;
    sparse.WriteProperty(QStringLiteral("count"), qint32(1));
    BoxData s;
    ASSERT_TRUE(SetPropertiesBlob(s, sparse.Contents()));
    ASSERT_EQ(s.Storage.size(), 1);
    EXPECT_TRUE(s.Storage[0].sKey.isEmpty());
    EXPECT_FALSE(s.Storage[0].sContent.isValid());
    PropertyBag none;
    // An unrelated key makes this a readable bag that merely lacks "count". The value left in s by
    // the step before shows that reading 0 still clears the receiver.
    none.WriteProperty(QStringLiteral("other"), 1);
    ASSERT_TRUE(SetPropertiesBlob(s, none.Contents()));
    EXPECT_TRUE(s.Storage.isEmpty());
}

namespace {
// Writes each change as "index:member", so that the order and number of notifications can be
// compared as text.
class Log : public DocumentObserver {
public:
    QStringList props;
    void BoxPropertyChanged(int i, BoxProp p) override { props << QStringLiteral("%1:%2").arg(i).arg(BoxPropName(p)); }
};
}  // namespace

TEST(BoxRecord, OnADocumentEachAssignmentIsToldInOrder)
{
    Messages m;
    Document doc;
    doc.AddBoxFromBox0();
    doc.VersionActual = QStringList{"4", "0", "1"};
    BoxData src = FullBox();
    src.Tag = QStringLiteral("x@y.png");
    Log log;
    doc.AddObserver(&log);
    ASSERT_TRUE(ApplyBoxProp(doc, 1, CopyProp(src, false), false, true));
    // Taken off before log, declared after doc, is destroyed; otherwise the document would still
    // hold a pointer to it.
    doc.RemoveObserver(&log);
    EXPECT_EQ(doc.Box(1).PictureName, QStringLiteral("y.png"));  // judged by the document's version
    EXPECT_EQ(log.props.first(), QStringLiteral("1:AutoSize"));
    EXPECT_EQ(log.props.last(), QStringLiteral("1:Properties"));
    // A record with a picture has 30 keys; without the selection "borderstyle" is left out, which
    // makes 29, one notification for each.
    EXPECT_EQ(log.props.size(), 29);
    EXPECT_EQ(CopyProp(doc, 1, false), CopyProp(doc.Box(1), false));
    // The document has a single box, so index 2 is out of range: copying gives an empty record and
    // applying fails with an error text.
    EXPECT_TRUE(CopyProp(doc, 2, false).isEmpty());
    QString error;
    EXPECT_FALSE(ApplyBoxProp(doc, 2, CopyProp(src, false), false, true, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(BoxRecord, MissingFontIsReportedOncePerLoadAndNotForSnapshots)
{
    BoxData box = FullBox();
    box.FontName = QStringLiteral("No Such Font Family 7f3a");
    const QByteArray record = CopyProp(box, true);
    struct Case {
        const char *name;
        int scope;  // 0 none, 1 reporting scope, 2 silent scope
        int messages;
    } cases[] = {{"each box", 0, 3}, {"once per load", 1, 1}, {"undo snapshot", 2, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Messages m;
        // Made anew in each round and destroyed at its end, so what one scope has already reported
        // does not carry over to the next case.
        std::optional<FontReportScope> scope;
        if (c.scope)
            scope.emplace(c.scope == 2);
        // Three boxes with the same missing font stand for one load: three messages without a
        // scope, one with the reporting scope, none with the silent one.
        for (int i = 0; i < 3; ++i) {
            BoxData dst = OtherBox();
            ASSERT_TRUE(ApplyBoxProp(dst, record, true, true, kVersion));
            EXPECT_EQ(dst.FontName, OtherBox().FontName);  // the missing font is not taken
        }
        EXPECT_EQ(m.script->log().size(), c.messages);
    }
}

// Guards: a box at -4e10 twips or at NaN reached the drawing as it stood,
// where its integer rectangles overflowed. A position, size or margin that
// is no number is refused like a value of the wrong kind (named among the
// skipped values when reading what can be read), and so is a width or
// height below zero; one beyond the limit of a box is taken as that limit.
TEST(BoxRecord, GeometryBeyondTheLimitsIsClampedAndNoNumberIsRefused)
{
    Messages m;
    const QByteArray full = CopyProp(FullBox(), true);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const char *key : {"left", "top", "width", "height", "margin"}) {
        const QString k = QLatin1String(key);
        SCOPED_TRACE(key);
        // Returns the member that belongs to the key under test; "margin" is the fall-through
        // case.
        auto member = [&k](const BoxData &b) {
            return k == QLatin1String("left")     ? b.Left
                   : k == QLatin1String("top")    ? b.Top
                   : k == QLatin1String("width")  ? b.Width
                   : k == QLatin1String("height") ? b.Height
                                                  : b.Margin;
        };
        // A width or height below zero is no size a box can have: refused.
        const bool size = k == QLatin1String("width") || k == QLatin1String("height");
        // Expected result for a negative input: the given value for left, top and margin, nothing
        // for width and height, where it must be refused.
        const auto below = [size](float v) { return size ? std::nullopt : std::optional<float>(v); };
        // An empty "read" means refused. For "left", -4e10 is taken as -kMaxBoxTwips, while -1e8
        // is within the limit and passes unchanged; for "width" both are refused. Zero is a valid
        // size, and infinity is refused rather than clamped.
        struct Case { float stored; std::optional<float> read; } cases[] = {
            {-4.0e10f, below(-kMaxBoxTwips)}, {4.0e10f, kMaxBoxTwips}, {std::numeric_limits<float>::max(), kMaxBoxTwips},
            {-1.0e8f, below(-1.0e8f)}, {-6780.0f, below(-6780.0f)}, {0.0f, 0.0f}, {123.5f, 123.5f},
            {nan, std::nullopt}, {inf, std::nullopt}, {-inf, std::nullopt},
        };
        for (const Case &c : cases) {
            const QByteArray record = With(full, k, QVariant::fromValue(c.stored));
            BoxData strict = OtherBox();
            QString error;
            EXPECT_EQ(ApplyBoxProp(strict, record, true, true, kVersion, &error), c.read.has_value()) << c.stored;
            BoxData lenient = OtherBox();
            QStringList skipped;
            // Passing the skipped list changes how a bad value is treated: the call goes on and
            // returns true, and the key is added to the list. Without the list, as in the strict
            // call, the same record fails.
            EXPECT_TRUE(ApplyBoxProp(lenient, record, true, true, kVersion, nullptr, {}, &skipped));
            if (c.read) {
                EXPECT_EQ(member(strict), *c.read);
                EXPECT_EQ(member(lenient), *c.read);
                EXPECT_FALSE(skipped.contains(k));
            } else {
                EXPECT_TRUE(error.contains(k)) << error.toStdString();
                // A refused value leaves the target's own number in place; it is not replaced by
                // the default of a missing key.
                EXPECT_EQ(member(lenient), member(OtherBox()));
                EXPECT_TRUE(skipped.contains(k));
            }
        }
    }
}
