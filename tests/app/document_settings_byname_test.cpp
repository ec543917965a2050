// The main window's by-name properties of the document settings, held to the
// table of settings (model/document_settings.def): the Q_PROPERTY lines are
// written out for moc, so this test is what keeps them and the table in step.
// Every setting the table gives a by-name face has a property of the
// window's own with its name and type that reads and writes the document's
// member; a setting without one has no property of that name.
#include "form_fixture.h"
#include "tests/support/setting_samples.h"

#include <QMetaProperty>

#include <algorithm>
#include <functional>
#include <type_traits>
#include <vector>

namespace {

// A value as the by-name face gives it.
template <typename T>
QVariant ByNameValue(const T &v)
{
    if constexpr (std::is_same_v<T, rf::NumeroVariable>)
        return v.AsHeld();
    else if constexpr (std::is_same_v<T, QVariant>)
        return v;
    else
        return QVariant::fromValue(v);
}

struct Entry {
    const char *name;
    rf::docset::ByNameKind byName;
    QMetaType type;  // the type of the property
    // Sets the document member to sample k.
    std::function<void(rf::DocumentSettings &, int k)> set;
    // The document member as the property gives it.
    std::function<QVariant(const rf::DocumentSettings &)> read;
};

std::vector<Entry> Table()
{
    using namespace rf;
    using namespace rf::docset;
    std::vector<Entry> t;
#define RF_SETTING(type, name, reset, file, text, byname)                                       \
    t.push_back({#name, byname, QMetaType::fromType<ByNameType<type>>(),                        \
                 [](DocumentSettings &s, int k) { s.name = rf::test::Sample<type>(k); },                   \
                 [](const DocumentSettings &s) { return ByNameValue(s.name); }});
#include "model/document_settings.def"
#undef RF_SETTING
    return t;
}

class DocumentSettingsByName : public StartedFormFixture
{
};

}  // namespace

TEST_F(DocumentSettingsByName, EachSettingOfTheTableHasItsPropertyAndNoOther)
{
    const QMetaObject &mo = Form1::staticMetaObject;
    rf::Document &doc = form->doc();
    const rf::DocumentSettings saved = doc;
    const std::vector<Entry> table = Table();
    int k = 1;
    for (const Entry &e : table) {
        SCOPED_TRACE(e.name);
        const int index = mo.indexOfProperty(e.name);
        if (e.byName == rf::docset::NotByName) {
            EXPECT_EQ(index, -1) << "a property the table does not give";
            continue;
        }
        ASSERT_GE(index, mo.propertyOffset()) << "no property of the window's own";
        const QMetaProperty p = mo.property(index);
        EXPECT_EQ(p.metaType(), e.type) << p.typeName();
        EXPECT_TRUE(p.isReadable());
        EXPECT_TRUE(p.isWritable());

        // Read: the document's member.
        e.set(doc, k++);
        EXPECT_EQ(form->property(e.name), e.read(doc));
        // Write: into the document's member.
        rf::DocumentSettings other = doc;
        e.set(other, k++);
        ASSERT_NE(e.read(other), e.read(doc));
        EXPECT_TRUE(form->setProperty(e.name, e.read(other)));
        EXPECT_EQ(e.read(doc), e.read(other));
    }
    static_cast<rf::DocumentSettings &>(doc) = saved;
}

// No property of the window's own outside the table reads a document
// setting: each answers the same while every setting changes.
TEST_F(DocumentSettingsByName, NoOtherPropertyReadsASetting)
{
    const QMetaObject &mo = Form1::staticMetaObject;
    rf::Document &doc = form->doc();
    const rf::DocumentSettings saved = doc;
    const std::vector<Entry> table = Table();
    auto setAll = [&](int from) {
        int k = from;
        for (const Entry &e : table)
            e.set(doc, k += 2);
    };
    int others = 0;
    for (int i = mo.propertyOffset(); i < mo.propertyCount(); ++i) {
        const QMetaProperty p = mo.property(i);
        const bool inTable = std::any_of(table.begin(), table.end(),
                                         [&](const Entry &e) { return qstrcmp(e.name, p.name()) == 0; });
        if (inTable || !p.isReadable())
            continue;
        SCOPED_TRACE(p.name());
        ++others;
        setAll(1);
        const QVariant a = form->property(p.name());
        setAll(2);
        const QVariant b = form->property(p.name());
        EXPECT_EQ(a, b);
    }
    EXPECT_GT(others, 0);
    static_cast<rf::DocumentSettings &>(doc) = saved;
}
