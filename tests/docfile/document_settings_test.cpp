// The document settings' table drives the document file and the older text
// form: every setting the table stores comes back from a file, a file
// without its key gives the table's value, and every setting the table
// places in the text form is read from its line. A setting added to the
// table is covered here without a new test.
#include "docfile/document_file.h"
#include "docfile/legacy_text.h"
#include "docfile/property_bag.h"
#include "tests/support/setting_samples.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>
#include <map>
#include <set>
#include <type_traits>
#include <vector>

using namespace rf;

namespace {

// One line of the table, seen by its name and its stored key.
struct Entry {
    const char *name;
    const char *fileKey;  // null when not stored
    docset::TextSpec text;
    // Sets the member of `s` to sample k.
    std::function<void(DocumentSettings &s, int k)> set;
    // The member of `a` equals the member of `b`.
    std::function<bool(const DocumentSettings &a, const DocumentSettings &b)> same;
    // The value a file without the key gives to a setting holding `held`'s.
    std::function<void(DocumentSettings &held)> missing;
    // The member as a QVariant (a NumeroVariable as held).
    std::function<QVariant(const DocumentSettings &s)> read;
};

template <typename T>
QVariant AsVariant(const T &v)
{
    if constexpr (std::is_same_v<T, NumeroVariable>)
        return v.AsHeld();
    else if constexpr (std::is_same_v<T, QVariant>)
        return v;
    else
        return QVariant::fromValue(v);
}

template <typename D>
const char *KeyOf(const docset::FileSpec<D> &f) { return f.key; }
inline const char *KeyOf(docset::NotStoredT) { return nullptr; }

template <typename T, typename D>
void ApplyMissing(T &field, const docset::FileSpec<D> &f)
{
    if constexpr (std::is_same_v<T, NumeroVariable>)
        field.Clear();
    else if constexpr (std::is_invocable_r_v<T, D, const T &>)
        field = f.ifMissing(field);
    else
        field = T(f.ifMissing);
}
template <typename T>
void ApplyMissing(T &, docset::NotStoredT)
{
}

std::vector<Entry> Table()
{
    using namespace docset;
    std::vector<Entry> t;
#define RF_SETTING(type, name, reset, file, text, byname)                                               \
    t.push_back({#name, KeyOf(file), text,                                                               \
                 [](DocumentSettings &s, int k) { s.name = rf::test::Sample<type>(k); },                           \
                 [](const DocumentSettings &a, const DocumentSettings &b) { return a.name == b.name; }, \
                 [](DocumentSettings &s) { ApplyMissing(s.name, file); },                                 \
                 [](const DocumentSettings &s) { return AsVariant(s.name); }});
#include "model/document_settings.def"
#undef RF_SETTING
    return t;
}

// The settings and boxes of a document file's bytes, read into `target`.
bool ReadBack(const QByteArray &fileBytes, Document &target, QStringList *skipped)
{
    PropertyBag bag;
    QString error;
    if (!ReadDiagramContainer(fileBytes, &bag, &error))
        return false;
    return CargarRBF(bag, target, &error, nullptr, skipped);
}

}  // namespace

TEST(DocumentSettingsTable, FileKeysAreUniqueAndApartFromTheDiagramsOwn)
{
    const std::set<QString> own = {"ramifloxia", "qzmversion", "thumb", "contwidth", "contheight",
                                   "bindcount", "boxcount", "imgfondoarray"};
    const QRegularExpression numbered(QStringLiteral("^(box|bind)[0-9]+$"), QRegularExpression::CaseInsensitiveOption);
    std::set<QString> seen;
    for (const Entry &e : Table()) {
        if (!e.fileKey)
            continue;
        SCOPED_TRACE(e.name);
        const QString key = QString::fromLatin1(e.fileKey);
        EXPECT_TRUE(seen.insert(key.toLower()).second) << "key used twice";
        EXPECT_EQ(own.count(key.toLower()), 0u);
        EXPECT_FALSE(numbered.match(key).hasMatch());
    }
    EXPECT_FALSE(seen.empty());
}

TEST(DocumentSettingsTable, EveryStoredSettingComesBackFromAFile)
{
    const std::vector<Entry> table = Table();
    Document source;
    Document target;
    for (size_t i = 0; i < table.size(); ++i) {
        table[i].set(source, int(2 * i + 1));
        table[i].set(target, int(2 * i + 2));
    }
    // A path that names no file: nothing is copied beside it.
    source.ImgFondoRuta = QStringLiteral("/nonexistent/fondo.png");
    const Document before = target;

    QString error;
    const QByteArray bytes = DiagramFileBytes(source, nullptr, &error);
    ASSERT_FALSE(bytes.isEmpty()) << error.toStdString();
    QStringList skipped;
    ASSERT_TRUE(ReadBack(bytes, target, &skipped));
    EXPECT_TRUE(skipped.isEmpty()) << skipped.join(", ").toStdString();
    for (const Entry &e : table) {
        SCOPED_TRACE(e.name);
        if (e.fileKey) {
            EXPECT_TRUE(e.same(target, source)) << "not read back";
        } else if (QLatin1String(e.name) != QLatin1String("VersionActual")) {  // the file's version is read
            EXPECT_TRUE(e.same(target, before)) << "changed by a file that does not store it";
        }
    }
}

TEST(DocumentSettingsTable, AFileWithoutTheKeyGivesTheTablesValue)
{
    const std::vector<Entry> table = Table();
    Document source;
    for (size_t i = 0; i < table.size(); ++i)
        table[i].set(source, int(2 * i + 2));
    PropertyBag full;
    ASSERT_TRUE(DiagramBag(source, nullptr, &full));
    for (size_t i = 0; i < table.size(); ++i) {
        const Entry &e = table[i];
        if (!e.fileKey)
            continue;
        SCOPED_TRACE(e.name);
        PropertyBag bag = full;
        const QString key = QString::fromLatin1(e.fileKey);
        ASSERT_TRUE(bag.Contains(key));
        const QVariant v = bag.ReadProperty(key);
        bag.WriteProperty(key, v, v);  // writing the default drops the name
        ASSERT_FALSE(bag.Contains(key));

        // Away from what a missing key gives (flags true, numbers not 0).
        Document target;
        for (size_t j = 0; j < table.size(); ++j)
            table[j].set(target, int(2 * j + 1));
        Document expected = target;
        e.missing(expected);
        QStringList skipped;
        ASSERT_TRUE(ReadBack(FrameDiagram(bag), target, &skipped));
        EXPECT_TRUE(skipped.isEmpty()) << skipped.join(", ").toStdString();
        EXPECT_TRUE(e.same(target, expected));
    }
}

// Every setting placed in the text form is read from its line, and from no
// other: each line of a text document holds a value of its own.
TEST(DocumentSettingsTable, EverySettingOfTheTextFormIsReadFromItsLine)
{
    using docset::TextSpec;
    const std::vector<Entry> table = Table();
    const int links = 2;
    auto at = [&](const TextSpec &t) { return t.kind == TextSpec::AfterLinks ? t.line + links : t.line; };
    // text[n]: line n of the document (text[0] unused).
    QStringList text(38 + links + 1, QString());
    for (int n = 2; n <= 38 + links; ++n)
        text[n] = QString::number(100 + n);
    text[1] = QStringLiteral("Ramifloxia2");
    text[28] = QString::number(links);
    text[29] = QStringLiteral("0,0");
    text[30] = QStringLiteral("0,0");
    text[docset::kTextArrowsLine] = QStringLiteral("$arrows=1;height=123;width=4.5;color=255;");
    const std::map<QString, double> arrows = {{"arrows", 1}, {"height", 123}, {"width", 4.5}, {"color", 255}};
    for (const Entry &e : table) {
        if (e.text.kind == TextSpec::Word)
            text[e.text.line] = QString::fromLatin1(e.text.word);
        else if (e.text.kind != TextSpec::None && e.text.kind != TextSpec::Arrows && e.read(Document()).metaType() == QMetaType::fromType<QString>())
            text[at(e.text)] = QStringLiteral("C:\\texto %1.bmp").arg(e.name);
    }
    const QByteArray bytes = text.mid(1).join(QStringLiteral("\r\n")).toLatin1() + "\r\n";

    Document d;
    const Document untouched = d;
    QString error;
    ASSERT_TRUE(LeerTextoEsquema(bytes, d, &error)) << error.toStdString();
    EXPECT_EQ(d.lista(), (QStringList{"0,0", "0,0"}));
    EXPECT_EQ(d.ContWidth(), 102);

    for (const Entry &e : table) {
        SCOPED_TRACE(e.name);
        const QVariant v = e.read(d);
        switch (e.text.kind) {
        case TextSpec::None:
            EXPECT_TRUE(e.same(d, untouched)) << "the text form changed it";
            break;
        case TextSpec::Word:
            EXPECT_EQ(v, QVariant(true));
            break;
        case TextSpec::Arrows:
            ASSERT_EQ(arrows.count(QLatin1String(e.text.word)), 1u);
            EXPECT_EQ(v.toDouble(), arrows.at(QLatin1String(e.text.word)));
            break;
        case TextSpec::Line:
        case TextSpec::AfterLinks:
            if (v.metaType() == QMetaType::fromType<QString>())
                EXPECT_EQ(v.toString(), text.at(at(e.text)));
            else if (v.metaType() == QMetaType::fromType<bool>())
                EXPECT_EQ(v, QVariant(true));  // every line holds a number other than 0
            else
                EXPECT_EQ(v.toDouble(), 100 + at(e.text));
            break;
        }
    }
}
