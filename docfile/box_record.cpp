/*
 * Turns a box into a byte record of named values and sets a box from such a record. Writing has
 * two routes: BoxRecordBag fills a PropertyBag, while WriteRecord lays down the encoding directly,
 * and BoxRecordWithPicture takes the direct route only when a comparison of the two agreed.
 * Reading goes through ApplyBoxProp, which converts and assigns member by member, telling a
 * callback as it goes. Extra values travel as a second container nested in the record. Font names
 * are checked against a family list cached for the run, and a stack of scopes decides whether a
 * missing font is announced.
 */
#include "docfile/box_record.h"

#include "model/document_convert.h"
#include "docfile/property_bag.h"
#include "platform/message_service.h"

#include <QFontDatabase>
#include <QHash>
#include <QSet>
#include <QtEndian>

#include <cstring>

#include <vector>

namespace rf {

namespace {

// QVariant has no 16-bit constructor: a qint16 passed straight to it would be promoted and held as
// int. Naming the type keeps these values 16-bit, as the record format and RecordWriter::Int16
// have them.
QVariant Int16(qint16 v) { return QVariant::fromValue<qint16>(v); }

// Reads `key` (with `def` when absent) and converts it; on failure the
// reason names the key.
template <typename T, typename Conv>
bool ReadAs(const PropertyBag &bag, const char *key, const QVariant &def, Conv conv, T *out,
            QString *error)
{
    // The converter writes its reason into a local text, so the caller gets one message that also
    // names the key. *out is written only after a successful conversion, which is why ApplyBoxProp
    // can pass a box member directly: a refused value leaves it as it was.
    QString why;
    const auto v = conv(bag.ReadProperty(QLatin1String(key), def), &why);
    if (!v) {
        if (error)
            *error = QStringLiteral("Box record key \"%1\": %2").arg(QLatin1String(key), why);
        return false;
    }
    *out = *v;
    return true;
}

// A position, size or margin: a single within the limits of a box; NaN
// and the infinities are no geometry and are refused like a value of the
// wrong kind.
std::optional<float> ToBoxGeometry(const QVariant &value, QString *error)
{
    const auto f = ToSingle(value, error);
    if (!f)
        return std::nullopt;
    // ToSingle is handed the error text itself, but FitBoxGeometry only gives an empty result, so
    // the reason for an unfit number is supplied here.
    const auto fitted = FitBoxGeometry(*f);
    if (!fitted && error)
        *error = QStringLiteral("not a position or size");
    return fitted;
}

// A width or height: as a position, and refused below zero, a size no box
// can have (written by a program that let a resize corner pass the box's
// own left or top edge): the box keeps the size it has.
std::optional<float> ToBoxSize(const QVariant &value, QString *error)
{
    const auto f = ToSingle(value, error);
    if (!f)
        return std::nullopt;
    const auto fitted = FitBoxSize(*f);
    if (!fitted && error)
        *error = QStringLiteral("not a size");
    return fitted;
}

}  // namespace

QByteArray CopyProp(const BoxData &box, bool selection)
{
    return BoxRecordBag(box, selection).Contents();
}

// The order, spelling and type of the values here define the record. WriteRecord repeats the same
// sequence by hand, so a key added, moved or given another type here needs the same change there,
// along with its value counts.
PropertyBag BoxRecordBag(const BoxData &box, bool selection)
{
    PropertyBag bag;
    bag.WriteProperty(QStringLiteral("autosize"), box.AutoSize);
    bag.WriteProperty(QStringLiteral("align"), Int16(box.Alignment));
    bag.WriteProperty(QStringLiteral("backcolor"), box.BackColor);
    bag.WriteProperty(QStringLiteral("forecolor"), box.ForeColor);
    bag.WriteProperty(QStringLiteral("height"), box.Height);
    bag.WriteProperty(QStringLiteral("width"), box.Width);
    bag.WriteProperty(QStringLiteral("top"), box.Top);
    bag.WriteProperty(QStringLiteral("left"), box.Left);
    bag.WriteProperty(QStringLiteral("fontname"), box.FontName);
    bag.WriteProperty(QStringLiteral("backstyle"), Int16(box.BackStyle));
    bag.WriteProperty(QStringLiteral("caption"), box.Caption);
    bag.WriteProperty(QStringLiteral("visible"), box.Visible);
    bag.WriteProperty(QStringLiteral("enabled"), box.Enabled);
    bag.WriteProperty(QStringLiteral("fontsize"), Int16(box.FontSize));
    bag.WriteProperty(QStringLiteral("bold"), box.FontBold);
    bag.WriteProperty(QStringLiteral("italic"), box.FontItalic);
    bag.WriteProperty(QStringLiteral("underline"), box.FontUnderline);
    bag.WriteProperty(QStringLiteral("strikethru"), box.FontStrikethru);
    bag.WriteProperty(QStringLiteral("tag"), box.Tag);
    bag.WriteProperty(QStringLiteral("ttt"), box.ToolTipText);
    bag.WriteProperty(QStringLiteral("margin"), box.Margin);
    bag.WriteProperty(QStringLiteral("trans"), box.TRANSPARENT);
    bag.WriteProperty(QStringLiteral("shape"), Int16(box.Shape));
    bag.WriteProperty(QStringLiteral("linktype"), Int16(box.LinkType));
    bag.WriteProperty(QStringLiteral("hyperlink"), box.Hyperlink);
    // Sits between "hyperlink" and "usepicture". WriteRecord has no such key, as
    // BoxRecordWithPicture stands for the record without selection.
    if (selection) bag.WriteProperty(QStringLiteral("borderstyle"), Int16(box.BorderStyle));
    // Without a picture neither its bytes nor its name is written, even if the box still holds
    // some from before.
    if (box.UsePicture) {
        bag.WriteProperty(QStringLiteral("usepicture"), true);
        bag.WriteProperty(QStringLiteral("picture"), box.PicArray);
        bag.WriteProperty(QStringLiteral("picturename"), box.PictureName);
    } else {
        bag.WriteProperty(QStringLiteral("usepicture"), false);
    }
    bag.WriteProperty(QStringLiteral("properties"), PropertiesBlob(box));
    return bag;
}

QByteArray CopyProp(const Document &doc, int index, bool selection)
{
    if (!doc.IsValidIndex(index)) return {};
    return CopyProp(doc.Box(index), selection);
}

namespace {

// The container's encoding of a record's keys and values (property_bag.h),
// written at the end of `out`.
class RecordWriter
{
public:
    explicit RecordWriter(QByteArray &out) : m_out(out) {}

    // A key is its character count in four bytes, then two bytes a character, low byte first. The
    // zero high byte is enough because the names are Latin-1. "top" takes 4 + 6 = 10 bytes, and as
    // a single it adds one type byte and four value bytes, 15 in all.
    void Name(QLatin1StringView name)
    {
        Put<quint32>(quint32(name.size()));
        char *p = Grow(2 * name.size());
        for (const char c : name) {
            *p++ = c;
            *p++ = 0;
        }
    }
    // True is stored as a 16-bit -1, with all bits set, not as 1; a 1 would make the bytes differ
    // from the container's.
    void Bool(QLatin1StringView name, bool v)
    {
        Name(name);
        Put<quint8>(7);
        Put<qint16>(v ? qint16(-1) : qint16(0));
    }
    void Int16(QLatin1StringView name, qint16 v)
    {
        Name(name);
        Put<quint8>(2);
        Put<qint16>(v);
    }
    void Int32(QLatin1StringView name, qint32 v)
    {
        Name(name);
        Put<quint8>(3);
        Put<qint32>(v);
    }
    void Single(QLatin1StringView name, float v)
    {
        Name(name);
        Put<quint8>(5);
        quint32 bits;
        // The float's bit pattern is copied into an integer so that it can be put in little-endian
        // order on any machine without reading the float through a pointer of another type.
        std::memcpy(&bits, &v, sizeof bits);
        Put<quint32>(bits);
    }
    void Text(QLatin1StringView name, const QString &v)
    {
        Name(name);
        Put<quint8>(8);
        // The length counts UTF-16 units, not bytes or visible characters: "ñ €" is 3 units and 6
        // bytes, and a character outside the basic plane counts as 2.
        Put<quint32>(quint32(v.size()));
        char *p = Grow(2 * v.size());
        for (const QChar c : v) {
            qToLittleEndian<quint16>(c.unicode(), p);
            p += 2;
        }
    }
    void Bytes(QLatin1StringView name, const QByteArray &v)
    {
        Name(name);
        Put<quint8>(9);
        Put<quint32>(quint32(v.size()));
        m_out.append(v);
    }

private:
    // Lengthens the output by n bytes and returns where they begin. The caller must fill them at
    // once, since resize leaves them unset, and must not keep the pointer past the next write,
    // which may move the buffer.
    char *Grow(qsizetype n)
    {
        const qsizetype at = m_out.size();
        m_out.resize(at + n);
        return m_out.data() + at;
    }
    template <typename T>
    void Put(T v)
    {
        qToLittleEndian<T>(v, Grow(sizeof(T)));
    }

    // Refers to the caller's array, which has to outlive the writer.
    QByteArray &m_out;
};

// Writes the values in the order of BoxRecordBag with no selection. The picture comes from the
// argument and box.PicArray is not looked at; a box that uses no picture ignores the argument.
QByteArray WriteRecord(const BoxData &box, const QByteArray &picture)
{
    // A box with no extra values gives the same nested container each time (a "count" of 0), so
    // that one is built once and shared.
    static const QByteArray noProperties = PropertiesBlob(BoxData());
    const QByteArray properties = box.Storage.isEmpty() ? noProperties : PropertiesBlob(box);
    // The opening carries the number of values that follow: 26 up to "usepicture" plus
    // "properties" make 27, and the two picture keys make 29. A change in the keys must change
    // both numbers.
    QByteArray out = PropertyBag::ContentsOpening(box.UsePicture ? 29 : 27);
    // Only a hint to save reallocations; Grow still lengthens the array when the estimate is
    // short. Texts count twice their length because each unit takes two bytes.
    out.reserve(out.size() + 560 + 2 * (box.FontName.size() + box.Caption.size() + box.Tag.size()
                                        + box.ToolTipText.size() + box.Hyperlink.size() + box.PictureName.size())
                + picture.size() + properties.size());
    RecordWriter w(out);
    using L = QLatin1StringView;
    w.Bool(L("autosize"), box.AutoSize);
    w.Int16(L("align"), box.Alignment);
    w.Int32(L("backcolor"), box.BackColor);
    w.Int32(L("forecolor"), box.ForeColor);
    w.Single(L("height"), box.Height);
    w.Single(L("width"), box.Width);
    w.Single(L("top"), box.Top);
    w.Single(L("left"), box.Left);
    w.Text(L("fontname"), box.FontName);
    w.Int16(L("backstyle"), box.BackStyle);
    w.Text(L("caption"), box.Caption);
    w.Bool(L("visible"), box.Visible);
    w.Bool(L("enabled"), box.Enabled);
    w.Int16(L("fontsize"), box.FontSize);
    w.Bool(L("bold"), box.FontBold);
    w.Bool(L("italic"), box.FontItalic);
    w.Bool(L("underline"), box.FontUnderline);
    w.Bool(L("strikethru"), box.FontStrikethru);
    w.Text(L("tag"), box.Tag);
    w.Text(L("ttt"), box.ToolTipText);
    w.Single(L("margin"), box.Margin);
    w.Bool(L("trans"), box.TRANSPARENT);
    w.Int16(L("shape"), box.Shape);
    w.Int16(L("linktype"), box.LinkType);
    w.Text(L("hyperlink"), box.Hyperlink);
    w.Bool(L("usepicture"), box.UsePicture);
    if (box.UsePicture) {
        w.Bytes(L("picture"), picture);
        w.Text(L("picturename"), box.PictureName);
    }
    w.Bytes(L("properties"), properties);
    return out;
}

// The container's way, for the check and should it ever differ.
QByteArray RecordThroughContainer(const BoxData &box, const QByteArray &picture)
{
    if (!box.UsePicture)
        return CopyProp(box, false);
    // The container takes the picture from the box, so the bytes are swapped in a copy and the
    // caller's box stays as it is.
    BoxData with = box;
    with.PicArray = picture;
    return CopyProp(with, false);
}

// Compares both routes on two sample boxes, once per run, and keeps the answer. The second sample
// sets what the first may not show: true flags, a colour with the top bit set, a negative and a
// fractional single, text beyond ASCII, picture bytes and an extra value. A new kind of value in
// the record should be added to it, or a difference there would go unnoticed.
bool WrittenAsContainer()
{
    static const bool same = [] {
        BoxData plain = BoxData::DesignBox0();
        BoxData rich = plain;
        rich.AutoSize = true;
        rich.Alignment = 3;
        rich.BackColor = qint32(0x80000005u);
        rich.Height = 615.25f;
        rich.Left = -12.5f;
        rich.Caption = QStringLiteral("Línea\r\nñ €");
        rich.Visible = false;
        rich.FontBold = true;
        rich.Tag = QStringLiteral("t");
        rich.Hyperlink = QStringLiteral("https://example.org/");
        rich.UsePicture = true;
        rich.PictureName = QStringLiteral("foto.png");
        rich.Storage = {{QStringLiteral("url"), QStringLiteral("x")}};
        const QByteArray picture("\x89PNG bytes", 10);
        for (const BoxData *box : {&plain, &rich})
            if (WriteRecord(*box, picture) != RecordThroughContainer(*box, picture))
                return false;
        return true;
    }();
    return same;
}

}  // namespace

// Both branches are meant to give equal bytes, so callers need not know which ran. The first call
// also pays for the comparison.
QByteArray BoxRecordWithPicture(const BoxData &box, const QByteArray &picture)
{
    return WrittenAsContainer() ? WriteRecord(box, picture) : RecordThroughContainer(box, picture);
}

bool BoxRecordsWrittenStraight()
{
    return WrittenAsContainer();
}

// Works in two modes chosen by `skipped`. Without it the first failure ends the call and earlier
// assignments stay; with it a failing key is noted and the next one is tried. Nothing is rolled
// back in either mode, apart from the extra values in the second.
bool ApplyBoxProp(BoxData &box, const QVariant &ppb, bool selection, bool ppicture,
                  const QStringList &versionActual, QString *error, const BoxAssigned &assigned,
                  QStringList *skipped)
{
    auto done = [&](BoxProp p) {
        if (assigned) assigned(p);
    };

    PropertyBag bag;
    QString why;
    // Reading what can be read (skipped given): a record cut short by damage
    // has lost the keys after the damage, so a key it lacks keeps the box's
    // value instead of taking its default.
    bool cut = false;
    if (skipped) {
        // The type is tested first because toByteArray would also convert other kinds, such as
        // text, into bytes.
        if (ppb.metaType().id() != QMetaType::QByteArray || !bag.SetReadableContents(ppb.toByteArray(), &why)) {
            if (error) *error = QStringLiteral("Not a box record");
            return false;
        }
        // SetReadableContents can succeed and still leave a reason, which marks a record read only
        // up to its damage. It is noted now because `why` is used again for the extra values.
        cut = !why.isEmpty();
    } else if (!bag.SetContents(ppb, &why)) {
        if (error) *error = QStringLiteral("Not a box record: %1").arg(why);
        return false;
    }

    // One value: false stops the record; when reading what can be read, a
    // value that does not convert (or that the cut took) is skipped and
    // named in *skipped instead.
    auto read = [&](const char *key, const QVariant &def, auto conv, auto *out) -> bool {
        // Applies only to a cut record. In an undamaged one a missing key still goes on to ReadAs
        // and takes its default, even when reading leniently.
        if (cut && !bag.Contains(QLatin1String(key))) {
            skipped->append(QLatin1String(key));
            return false;
        }
        // A lenient read passes no error text, so a skipped value cannot leave a message behind
        // from a call that returns true.
        if (ReadAs(bag, key, def, conv, out, skipped ? nullptr : error)) return true;
        if (skipped) skipped->append(QLatin1String(key));
        return false;
    };
    bool stopped = false;
// Assigns one member and reports it, or leaves ApplyBoxProp with false on a strict failure. The
// do/while wrapper makes it a single statement, which the unbraced `if (selection)` before
// "borderstyle" relies on.
#define RF_APPLY(key, def, conv, member, prop)                                  \
    do {                                                                        \
        if (read(key, def, conv, &box.member)) done(prop);                      \
        else if (!skipped) stopped = true;                                      \
        if (stopped) return false;                                              \
    } while (0)

    RF_APPLY("autosize", QVariant(), ToBool, AutoSize, BoxProp::AutoSize);
    RF_APPLY("align", QVariant(), ToInt16, Alignment, BoxProp::Alignment);
    RF_APPLY("backcolor", QVariant(), ToInt32, BackColor, BoxProp::BackColor);
    RF_APPLY("forecolor", QVariant(), ToInt32, ForeColor, BoxProp::ForeColor);
    RF_APPLY("height", QVariant(), ToBoxSize, Height, BoxProp::Height);
    RF_APPLY("width", QVariant(), ToBoxSize, Width, BoxProp::Width);
    RF_APPLY("top", QVariant(), ToBoxGeometry, Top, BoxProp::Top);
    RF_APPLY("left", QVariant(), ToBoxGeometry, Left, BoxProp::Left);

    // Read into a local because a name that converts may still be refused for want of the font.
    // That case is not a failure: the member is not assigned or reported, the key is not added to
    // *skipped, and the remaining keys are applied.
    QString fontName;
    if (read("fontname", QVariant(), ToText, &fontName)) {
        if (FontExists(fontName)) {
            box.FontName = fontName;
            done(BoxProp::FontName);
        } else if (ShouldReportFont(fontName)) {
            MsgBox(FontNotFoundMessage(fontName), MsgOkOnly | MsgCritical, FontNotFoundTitle());
        }
    } else if (!skipped) {
        return false;
    }

    RF_APPLY("backstyle", QVariant(), ToInt16, BackStyle, BoxProp::BackStyle);
    RF_APPLY("caption", QVariant(), ToText, Caption, BoxProp::Caption);
    RF_APPLY("visible", QVariant(), ToBool, Visible, BoxProp::Visible);
    RF_APPLY("enabled", QVariant(), ToBool, Enabled, BoxProp::Enabled);
    RF_APPLY("fontsize", QVariant(), ToInt16, FontSize, BoxProp::FontSize);
    RF_APPLY("bold", QVariant(), ToBool, FontBold, BoxProp::FontBold);
    RF_APPLY("italic", QVariant(), ToBool, FontItalic, BoxProp::FontItalic);
    RF_APPLY("underline", QVariant(), ToBool, FontUnderline, BoxProp::FontUnderline);
    RF_APPLY("strikethru", QVariant(), ToBool, FontStrikethru, BoxProp::FontStrikethru);
    RF_APPLY("tag", QVariant(), ToText, Tag, BoxProp::Tag);
    RF_APPLY("ttt", QVariant(), ToText, ToolTipText, BoxProp::ToolTipText);
    // The one key whose default is given here: an undamaged record without it sets the margin to
    // 60, not 0.
    RF_APPLY("margin", QVariant(60), ToBoxGeometry, Margin, BoxProp::Margin);
    RF_APPLY("trans", QVariant(), ToBool, TRANSPARENT, BoxProp::TRANSPARENT);
    RF_APPLY("shape", QVariant(), ToInt16, Shape, BoxProp::Shape);
    RF_APPLY("linktype", QVariant(), ToInt16, LinkType, BoxProp::LinkType);
    RF_APPLY("hyperlink", QVariant(), ToText, Hyperlink, BoxProp::Hyperlink);
    if (selection) RF_APPLY("borderstyle", QVariant(), ToInt16, BorderStyle, BoxProp::BorderStyle);
#undef RF_APPLY

    if (ppicture) {
        bool usePicture = false;
        if (read("usepicture", QVariant(), ToBool, &usePicture)) {
            if (usePicture) {
                QString storedName;
                if (read("picturename", QVariant(), ToText, &storedName)) {
                    // Uses box.Tag, so "tag" has to be applied before this point. If the tag was
                    // skipped, the box's earlier tag decides.
                    box.PictureName = PictureNameFromRecord(box.Tag, storedName, versionActual);
                    done(BoxProp::PictureName);
                } else if (!skipped) {
                    return false;
                }
                // SetPictureArray: only a byte array is a picture. Read
                // leniently, a box whose picture bytes are lost keeps the
                // picture it had.
                QByteArray picture;
                if (read("picture", QVariant(), ToBytes, &picture)) {
                    box.UsePicture = true;
                    done(BoxProp::UsePicture);
                    // UsePicture is set and reported before the bytes, so an observer told of
                    // UsePicture still finds the old PicArray.
                    box.PicArray = picture;
                    done(BoxProp::PicArray);
                } else if (!skipped) {
                    // A strict read records that the box uses a picture before it stops, so after
                    // this failure UsePicture is true while PicArray is still what it was.
                    box.UsePicture = true;
                    done(BoxProp::UsePicture);
                    return false;
                }
            } else {
                // Only the flag changes; PicArray and PictureName keep their values.
                box.UsePicture = false;
                done(BoxProp::UsePicture);
            }
        } else if (!skipped) {
            return false;
        }
    }

    if (cut && !bag.Contains(QStringLiteral("properties"))) {
        skipped->append(QStringLiteral("properties"));
        return true;
    }
    // The extra values are replaced as a whole; when they cannot be read,
    // a lenient read keeps the box's own.
    const auto keep = box.Storage;
    const bool ok = SetPropertiesBlob(box, bag.ReadProperty(QStringLiteral("properties")), &why);
    if (!ok && skipped) {
        box.Storage = keep;
        skipped->append(QStringLiteral("properties"));
        return true;
    }
    // Reported even when a strict read failed, because Storage has been cleared or partly filled
    // by then and observers must learn of it.
    done(BoxProp::Properties);
    if (!ok) {
        if (error) *error = QStringLiteral("Box record key \"properties\": %1").arg(why);
        return false;
    }
    return true;
}

bool ApplyBoxProp(Document &doc, int index, const QVariant &ppb, bool selection, bool ppicture,
                  QString *error, QStringList *skipped)
{
    if (!doc.IsValidIndex(index)) {
        if (error) *error = QStringLiteral("There is no box %1").arg(index);
        return false;
    }
    // A copy of its own, so that the list handed down stays the same whatever observers do to the
    // document during the call.
    const QStringList version = doc.VersionActual;
    // Observers are called while the record is still being applied, so they see a box that is
    // partly old and partly new. The reference to the box is held across these calls.
    return ApplyBoxProp(doc.MutableBox(index), ppb, selection, ppicture, version, error,
                        [&doc, index](BoxProp p) { doc.NotifyBoxChanged(index, p); }, skipped);
}

namespace {

// The innermost FontReportScope: whether it reports, and what it reported.
struct FontReports
{
    bool silent = false;
    QSet<QString> reported;
};
// Used as a stack with the innermost scope at the back. A nested scope starts with an empty set,
// so it may report a font that an outer one has already reported; when it ends, the outer scope's
// memory counts again.
std::vector<FontReports> g_fontReports;

} // namespace

FontReportScope::FontReportScope(bool silent) { g_fontReports.push_back(FontReports{silent, {}}); }
// Removes the last entry, whichever scope made it, so scopes must end in the reverse order of
// their creation, as local variables do.
FontReportScope::~FontReportScope() { g_fontReports.pop_back(); }

// Asking has an effect: inside a scope that is not silent, the first call for a name returns true
// and later ones false. Call it only when the message will follow. Case is ignored, so "Arial" and
// "ARIAL" count as one font; outside any scope the answer is true each time.
bool ShouldReportFont(const QString &fontName)
{
    if (g_fontReports.empty())
        return true;
    FontReports &r = g_fontReports.back();
    if (r.silent)
        return false;
    const QString key = fontName.toLower();
    if (r.reported.contains(key))
        return false;
    r.reported.insert(key);
    return true;
}

namespace {

// Groups of families drawn with the same metrics: the font configuration
// puts any installed member of a group in place of a missing one, so a
// document that names one lays out the same with another (Arial's text is
// as wide in Liberation Sans). Lower case.
const QList<QStringList> &MetricGroups()
{
    static const QList<QStringList> groups = {
        {"arial", "helvetica", "liberation sans", "arimo", "albany", "albany amt", "nimbus sans",
         "nimbus sans l", "tex gyre heros"},
        {"arial narrow", "helvetica narrow", "liberation sans narrow", "nimbus sans narrow"},
        {"times new roman", "times", "liberation serif", "tinos", "thorndale", "thorndale amt", "nimbus roman",
         "nimbus roman no9 l", "tex gyre termes"},
        {"courier new", "courier", "liberation mono", "cousine", "cumberland", "cumberland amt",
         "nimbus mono ps", "nimbus mono l", "tex gyre cursor"},
        {"cambria", "caladea"},
        {"calibri", "carlito"},
        {"georgia", "gelasio"},
        {"symbol", "standard symbols ps", "standard symbols l"},
    };
    return groups;
}

// The installed families in lower case, read once: a document of many
// boxes asks for every box.
const QSet<QString> &InstalledFamilies()
{
    // QFontDatabase needs the GUI application object, so the first font query must come after that
    // exists. Fonts installed later in the run are not seen.
    static const QSet<QString> families = [] {
        QSet<QString> out;
        for (const QString &f : QFontDatabase::families()) {
            const QString name = f.toLower();
            out.insert(name);
            // Families that more than one foundry provides are listed as
            // "Name [Foundry]"; the name alone is what documents store.
            const int bracket = name.indexOf(QLatin1String(" ["));
            // Adds the bare name beside the full one: for "courier [foo]" the bracket is at 7 and
            // left(7) gives "courier". Requiring a position above 0 keeps an empty name out of the
            // set.
            if (bracket > 0 && name.endsWith(QLatin1Char(']')))
                out.insert(name.left(bracket));
        }
        return out;
    }();
    return families;
}

} // namespace

namespace {

bool FamilyInstalled(const QString &sFontName)
{
    // Both the installed set and the metric groups hold lower-case names, so the wanted name is
    // lowered before either is searched. An empty name counts as not installed.
    const QString wanted = sFontName.toLower();
    if (wanted.isEmpty())
        return false;
    const QSet<QString> &installed = InstalledFamilies();
    if (installed.contains(wanted))
        return true;
    // Reached only when the family itself is absent. With "Arial" missing and "Liberation Sans"
    // present, the first group contains "arial" and the search in it finds "liberation sans", so
    // the answer is true.
    for (const QStringList &group : MetricGroups()) {
        if (!group.contains(wanted))
            continue;
        for (const QString &f : group)
            if (installed.contains(f))
                return true;
    }
    return false;
}

} // namespace

bool FontExists(const QString &sFontName)
{
    // The families are read once, so the answer for a name never changes:
    // a document of many boxes naming one font asks once.
    static QHash<QString, bool> answers;
    // Looked up by the exact spelling, so names differing only in case get separate entries with
    // the same answer.
    const auto it = answers.constFind(sFontName);
    if (it != answers.constEnd())
        return *it;
    const bool found = FamilyInstalled(sFontName);
    // Bounds the cache against documents with endless different names; a name beyond the limit
    // still gets its answer, worked out on each call.
    if (answers.size() < 4096)
        answers.insert(sFontName, found);
    return found;
}

QString FontNotFoundMessage(const QString &fontName)
{
    return QStringLiteral("El archivo hace referencia a la fuente \"") + fontName +
           QStringLiteral("\", la cual no se ha encontrado en su ordenador. Si desea visualizar el "
                          "esquema con la fuente original, debe adquirir la fuente e instalarla.");
}

QString ObtenerNombreFicheroHash(const QString &Ruta)
{
    const int at = Ruta.lastIndexOf(QLatin1Char('@'));
    return at < 0 ? Ruta : Ruta.mid(at + 1);
}

QString PictureNameFromRecord(const QString &tag, const QString &picturename,
                              const QStringList &versionActual)
{
    const double major = versionActual.size() > 0 ? LeadingNumber(versionActual[0]) : 0;
    const double revision = versionActual.size() > 2 ? LeadingNumber(versionActual[2]) : 0;
    // The stored name is used when the tag is empty or when both numbers reach their limits. With
    // a tag set, parts 5, 0, 129 give `picturename`, while 5, 0, 128 give the tag's name; a
    // version of fewer than three parts has revision 0 and so also takes the tag.
    if (!tag.isEmpty() && (major < 5 || revision < 129)) return ObtenerNombreFicheroHash(tag);
    return picturename;
}

QByteArray PropertiesBlob(const BoxData &box)
{
    PropertyBag bag;
    // Must equal the number of key/c pairs below, since SetPropertiesBlob relies on it to know how
    // far to read. The pairs are numbered from 1: two values give "key1", "c1", "key2", "c2".
    bag.WriteProperty(QStringLiteral("count"), qint32(box.Storage.size()));
    for (qsizetype i = 0; i < box.Storage.size(); ++i) {
        const QString n = QString::number(i + 1);
        bag.WriteProperty(QStringLiteral("key") + n, box.Storage[i].sKey);
        // A refused value is replaced by an empty one instead of being left out, so its key and
        // the numbering of the later pairs stay in step with "count".
        if (!bag.WriteProperty(QStringLiteral("c") + n, box.Storage[i].sContent))
            bag.WriteProperty(QStringLiteral("c") + n, QVariant());
    }
    return bag.Contents();
}

bool SetPropertiesBlob(BoxData &box, const QVariant &blob, QString *error)
{
    // Cleared before the blob is examined, so a blob that is no container leaves the box with no
    // extra values. A caller that wants the old ones back must save them first, as ApplyBoxProp
    // does.
    box.Storage.clear();
    PropertyBag bag;
    if (!bag.SetContents(blob, error)) return false;
    qint32 count = 0;
    if (const auto c = ToInt32(bag.ReadProperty(QStringLiteral("count")), error))
        count = *c;
    else
        return false;
    // A count of zero or less reads no pairs and succeeds, leaving the box without extra values.
    for (qint32 i = 1; i <= count; ++i) {
        const QString n = QString::number(i);
        const auto key = ToText(bag.ReadProperty(QStringLiteral("key") + n), error);
        if (!key) return false;
        // SetProperty's false is taken as a repeated key and ends the read; the pairs stored
        // before it remain in the box.
        if (!box.SetProperty(*key, bag.ReadProperty(QStringLiteral("c") + n))) {
            if (error) *error = QStringLiteral("The extra value \"%1\" is given twice").arg(*key);
            return false;
        }
    }
    return true;
}

}  // namespace rf
