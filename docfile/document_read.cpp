// Reading a document's container into a copy of the diagram: its version,
// page size, settings, links and boxes, each read as far as it can be and
// what could not be read named.
#include "docfile/document_file.h"

#include "docfile/box_record.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <type_traits>

namespace rf {

namespace {

// Reads one setting: a missing key gives `def`; a value that does not
// convert leaves the setting as it was and is named in the skipped list.
class SettingReader
{
public:
    SettingReader(const PropertyBag &bag, QStringList *skipped) : m_bag(bag), m_skipped(skipped) {}

    template <typename T, typename Conv>
    bool Read(const char *key, T *field, const T &def, Conv conv)
    {
        const QString name = QLatin1String(key);
        if (!m_bag.Contains(name)) {
            *field = def;
            return true;
        }
        const auto v = conv(m_bag.ReadProperty(name), nullptr);
        if (!v) {
            Skip(name);
            return false;
        }
        *field = T(*v);
        return true;
    }

    void Double(const char *key, double *field, double def = 0)
    {
        Read(key, field, def, [](const QVariant &v, QString *e) -> std::optional<double> {
            const auto d = ToDouble(v, e);
            if (d && !std::isfinite(*d))
                return std::nullopt;
            return d;
        });
    }
    // A setting held as it was stored: missing or stored empty, it is empty.
    void Variable(const char *key, NumeroVariable *field)
    {
        const QString name = QLatin1String(key);
        if (!m_bag.Contains(name) || m_bag.ReadProperty(name).metaType().id() == QMetaType::UnknownType) {
            field->Clear();
            return;
        }
        double d = 0;
        if (Read(key, &d, 0.0, [](const QVariant &v, QString *e) -> std::optional<double> {
                const auto n = ToDouble(v, e);
                if (n && !std::isfinite(*n))
                    return std::nullopt;
                return n;
            }))
            *field = d;
    }
    void Bool(const char *key, bool *field, bool def = false) { Read(key, field, def, &ToBool); }
    void Int32(const char *key, qint32 *field, qint32 def) { Read(key, field, def, &ToInt32); }
    void Int16(const char *key, qint16 *field, qint16 def) { Read(key, field, def, &ToInt16); }
    void Byte(const char *key, quint8 *field, quint8 def) { Read(key, field, def, &ToByte); }

    void Skip(const QString &name) { m_skipped->append(name); }

    // One setting of the table: read as its type reads, a missing key
    // giving the table's value.
    template <typename T>
    void Setting(docset::NotStoredT, T *)
    {
    }
    template <typename T, typename D>
    void Setting(const docset::FileSpec<D> &file, T *field)
    {
        if constexpr (std::is_same_v<T, NumeroVariable>) {
            Variable(file.key, field);
        } else {
            T def;
            if constexpr (std::is_invocable_r_v<T, D, const T &>)
                def = file.ifMissing(*field);
            else
                def = T(file.ifMissing);
            if constexpr (std::is_same_v<T, double>)
                Double(file.key, field, def);
            else if constexpr (std::is_same_v<T, bool>)
                Bool(file.key, field, def);
            else if constexpr (std::is_same_v<T, qint32>)
                Int32(file.key, field, def);
            else if constexpr (std::is_same_v<T, qint16>)
                Int16(file.key, field, def);
            else if constexpr (std::is_same_v<T, quint8>)
                Byte(file.key, field, def);
            else if constexpr (std::is_same_v<T, QString>)
                Read(file.key, field, def, &ToText);
            else
                static_assert(sizeof(T) == 0, "a document file stores no value of this type");
        }
    }

private:
    const PropertyBag &m_bag;
    QStringList *m_skipped;
};

// The highest i for which the container holds `prefix` followed by i in
// decimal (no leading zeros, at most 32767); -1 when it holds none.
int HighestIndex(const PropertyBag &bag, const QString &prefix)
{
    int highest = -1;
    for (const QString &name : bag.Names()) {
        if (!name.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QStringView digits = QStringView(name).mid(prefix.size());
        if (digits.isEmpty() || digits.size() > 5 || (digits.size() > 1 && digits.front() == QLatin1Char('0')))
            continue;
        bool ok = false;
        const int i = digits.toInt(&ok);
        if (ok && i >= 0 && i <= 32767 && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
            highest = std::max(highest, i);
    }
    return highest;
}

// The upper bound of a loop over "prefix"i keys: the count key when it is
// there and sound, but never beyond the last key the container holds (the
// keys announced beyond it are named as skipped, "box3-box9"); the last key
// held when the count is missing or damaged (a damaged count is skipped).
int LoopBound(const PropertyBag &bag, const char *countKey, const QString &prefix, QStringList *skipped)
{
    const int highest = HighestIndex(bag, prefix);
    const QString countName = QLatin1String(countKey);
    if (!bag.Contains(countName))
        return highest;
    const auto count = ToInt16(bag.ReadProperty(countName));
    if (!count || *count < -1) {
        skipped->append(countName);
        return highest;
    }
    if (*count > highest) {
        const int from = highest + 1;
        skipped->append(from == *count ? prefix + QString::number(from)
                                       : QStringLiteral("%1%2-%1%3").arg(prefix).arg(from).arg(*count));
        return highest;
    }
    return *count;
}

std::optional<float> PageSide(const QVariant &v, QString *e)
{
    const auto f = ToSingle(v, e);
    if (f && (!std::isfinite(*f) || *f < 0)) {
        if (e)
            *e = QStringLiteral("not a page size");
        return std::nullopt;
    }
    return f;
}

// The links of the container, each that is there and reads as text, with
// the key each was read from.
struct ReadLinks
{
    QStringList links;
    QStringList keys;
};
ReadLinks LinksOf(const PropertyBag &bag, QStringList &sk)
{
    ReadLinks read;
    const int lastLink = LoopBound(bag, "bindcount", QStringLiteral("bind"), &sk);
    for (int i = 0; i <= lastLink; ++i) {
        const QString key = QStringLiteral("bind%1").arg(i);
        const auto item = ToText(bag.ReadProperty(key));
        if (!bag.Contains(key) || !item) {
            sk.append(key);
            continue;
        }
        read.links.append(*item);
        read.keys.append(key);
    }
    return read;
}

// The boxes of the container into `out` (which holds box 0 alone): the
// number of records read. A record that is missing or cannot be read at all
// leaves its box as the copy of box 0 it starts as, so the boxes after it
// and the links keep their numbers; a record read in part names what it
// lost. With `consume` each record is taken out of the container.
int ReadBoxes(const PropertyBag &bag, PropertyBag *consume, Document &out, const LoadProgress *progress,
              QStringList &sk)
{
    const int lastBox = LoopBound(bag, "boxcount", QStringLiteral("box"), &sk);
    int applied = 0;
    if (progress)
        progress->Mostrar(std::max(lastBox, 0));
    for (int i = 0; i <= lastBox; ++i) {
        const QString key = QStringLiteral("box%1").arg(i);
        if (i != 0)
            out.AddBoxFromBox0();
        out.MutableBox(i).LetUpdate = false;
        QStringList partial;
        if (!bag.Contains(key)) {
            sk.append(key);
        } else if (!ApplyBoxProp(out, i, consume ? consume->TakeProperty(key) : bag.ReadProperty(key), false, true,
                                 nullptr, &partial)) {
            sk.append(key);
        } else {
            ++applied;
            // A box read in part is shown, whatever its record lost: every
            // box a document holds is a visible one.
            if (partial.contains(QStringLiteral("visible")))
                out.SetBoxValue(i, BoxProp::Visible, true);
            if (partial.size() > 4)
                partial = partial.mid(0, 4) << QStringLiteral("...");
            if (!partial.isEmpty())
                sk.append(QStringLiteral("%1 (%2)").arg(key, partial.join(QStringLiteral(", "))));
        }
        out.MutableBox(i).LetUpdate = true;
        if (progress)
            progress->Posicion(i);
    }
    if (progress)
        progress->Ocultar();
    return applied;
}

// The links of `out` (SetLista keeps those naming boxes it holds); the
// others are named as skipped.
void SetReadLinks(Document &out, const ReadLinks &read, QStringList &sk)
{
    for (int i = 0; i < read.links.size(); ++i) {
        int p = -1, c = -1;
        if (!Document::ParseLink(read.links.at(i), &p, &c) || !out.IsValidIndex(p) || !out.IsValidIndex(c))
            sk.append(read.keys.at(i));
    }
    out.SetLista(read.links);
}

// CargarRBF; with `consume` (the same container as `bag`) each box record
// is taken out of the container as it is read.
bool LoadDiagramBag(const PropertyBag &bag, PropertyBag *consume, Document &target, QString *error,
                    const LoadProgress *progress, QStringList *skipped)
{
    QStringList own;
    QStringList &sk = skipped ? *skipped : own;
    SettingReader r(bag, &sk);
    Document &d = target;

    // The version of the file judges its box records.
    QString version;
    if (r.Read("qzmversion", &version, QString(), &ToText))
        d.VersionActual = version.isEmpty() ? QStringList() : version.split(QLatin1Char(':'));

    // The page size; a size that cannot be read leaves the page's.
    float w = d.ContWidth(), h = d.ContHeight();
    r.Read("contwidth", &w, 0.0f, &PageSide);
    r.Read("contheight", &h, 0.0f, &PageSide);

    // The settings.
    {
        using namespace docset;
#define RF_SETTING(type, name, reset, file, text, byname) r.Setting(file, &d.name);
#include "model/document_settings.def"
#undef RF_SETTING
    }

    const ReadLinks links = LinksOf(bag, sk);

    d.SetContSize(w, h);
    d.ClearLinks();
    d.RemoveAllButBox0();
    if (ReadBoxes(bag, consume, d, progress, sk) == 0) {
        if (error)
            *error = QStringLiteral("No box of the diagram could be read.");
        return false;
    }
    SetReadLinks(d, links, sk);
    return true;
}

}  // namespace

bool CargarRBF(const PropertyBag &bag, Document &target, QString *error, const LoadProgress *progress,
               QStringList *skipped)
{
    return LoadDiagramBag(bag, nullptr, target, error, progress, skipped);
}

bool CargarRBF(PropertyBag &&bag, Document &target, QString *error, const LoadProgress *progress,
               QStringList *skipped)
{
    return LoadDiagramBag(bag, &bag, target, error, progress, skipped);
}

LoadProgress::~LoadProgress() = default;

}  // namespace rf
