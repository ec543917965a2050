#pragma once
// The diagram document in memory: the boxes (`cuadro`), the links (`lista`),
// the current box (`cuadrosel`), the selection (a box's `BorderStyle` 1) and
// the document settings that the main window exposes by name.
//
// The model needs no widget: files, undo, clipboard, renderer and exporters
// work on it directly. The main window's box widgets (`qzmBox`) show one
// element of `cuadro` each and learn about changes through
// DocumentObserver.
//
// Units: positions and sizes in twips on the page. Colours are 32-bit values,
// RGB with red in the low byte, or a system colour number with the high bit
// set (hence signed 32-bit: &H8000000F is negative).
#include "model/document_settings.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace rf {

// System colour numbers used by a box's defaults.
inline constexpr qint32 kSysButtonFace = qint32(0x8000000Fu);  // &H8000000F

// Largest page the program handles: 16 000 pixels a side and 100 million
// pixels in all (the page picture then takes 400 MB). Larger pages are
// refused when a document is opened and never reached by growing the page.
inline constexpr float kMaxPageTwips = 16000.0f * 15.0f;
inline constexpr double kMaxPagePixels = 100.0e6;
// True when a page of this size (twips) stays within those limits.
bool PageSizeFits(double width, double height);

// Farthest a box's position or size (and its margin) reaches, in twips,
// either way: some 400 times the largest page. Values from a document or a
// plug-in beyond it are taken as this limit, so that the drawing's whole
// pixels, their sums and their scaling for a printer stay far inside the
// integers they are worked out in.
inline constexpr float kMaxBoxTwips = 1.0e8f;
// `v` limited to -kMaxBoxTwips .. kMaxBoxTwips; nothing for NaN or an
// infinity, which is no position or size (the value is refused).
std::optional<float> FitBoxGeometry(double v);
inline constexpr qint32 kSysButtonText = qint32(0x80000012u);  // &H80000012

// Every property of a box, in the box's declaration order, followed by the
// window members that the rest of the program reads or writes on a box.
enum class BoxProp {
    BackColor,
    Shape,
    LineColor,
    TRANSPARENT,
    ForeColor,
    Alignment,
    Margin,
    tag,  // the box's own "Tag" property (read by nothing)
    AutoSize,
    BorderStyle,
    BackStyle,
    Caption,
    Enabled,
    FontName,  // the name of `Font`
    FontSize,
    FontBold,
    FontItalic,
    FontUnderline,
    FontStrikethru,
    Shadow,
    ShadowPosition,
    Hyperlink,
    LinkType,
    Properties,  // the extra named values (`Storage`)
    UsePicture,
    PicArray,
    PictureName,
    Remarked,
    // window members
    Left,
    Top,
    Width,
    Height,
    Visible,
    Tag,  // the window's standard Tag text, the one the program uses
    ToolTipText,
    LetUpdate,
};

// True when assigning the property repaints the box at once (`UpdateCtl`).
bool BoxPropRepaints(BoxProp p);
// The property's name as plug-ins and the box's by-name face know it.
QString BoxPropName(BoxProp p);
// Case-insensitive lookup of a property by its name; nullopt when unknown.
std::optional<BoxProp> BoxPropFromName(const QString &name);

// One extra named value of a box (`cStorageItem`).
struct StorageItem {
    QString sKey;
    QVariant sContent;

    bool operator==(const StorageItem &) const = default;
};

// Every stored property of one box. A default-constructed BoxData holds the
// values a box takes when a key of its property set is missing
// (`InitProperties`); DesignBox0() gives box 0 as the window is designed.
struct BoxData {
    // Stored in the box's property set.
    qint32 BackColor = kSysButtonFace;
    qint16 Shape = 0;  // 0 rectangle, 1 rounded, 2 ellipse, 3 rhombus
    qint32 LineColor = 0;
    bool TRANSPARENT = false;
    qint32 ForeColor = kSysButtonText;
    qint16 Alignment = 0;  // 0 left, 1 right, 2 centre, 3 justified
    float Margin = 60;     // twips
    QString tag;           // the box's own "Tag" property
    bool AutoSize = false;
    qint16 BorderStyle = 0;  // 1 = selected
    qint16 BackStyle = 1;
    QString Caption = QStringLiteral("Nuevo cuadro");
    bool Enabled = true;
    QString FontName;  // `Font` name; empty means the container's font
    qint16 FontSize = 9;
    bool FontBold = false;
    bool FontItalic = false;
    bool FontUnderline = false;
    bool FontStrikethru = false;
    bool Shadow = false;
    qint32 ShadowPosition = 0;

    // Not stored in the property set.
    QString Hyperlink;
    qint16 LinkType = 0;  // 0 explorer, 1 document, 2 run
    QList<StorageItem> Storage;  // extra named values, see `Properties`
    bool UsePicture = false;
    QByteArray PicArray;  // raw bytes of the picture file
    QString PictureName;
    bool Remarked = false;

    // Window members.
    float Left = 0;  // twips on the page
    float Top = 0;
    float Width = 0;
    float Height = 0;
    bool Visible = true;
    QString Tag;  // window Tag: the text the program reads and writes
    QString ToolTipText;
    bool LetUpdate = true;  // false: the box's face does not repaint

    // Box 0 as designed into the main window: white, Arial 9, margin 0,
    // rounded rectangle, at 120,120 twips, 1575 x 615 twips.
    static BoxData DesignBox0();

    // Copies the properties the box keeps in its property set (what a new
    // box takes over from box 0) and its window size.
    void CopyStoredFrom(const BoxData &src);

    // Extra named values, looked up without regard to case.
    // SetProperty fails (false) when the key already exists.
    bool SetProperty(const QString &sKey, const QVariant &sProperty);
    // Invalid QVariant when the key is missing.
    QVariant GetProperty(const QString &sKey) const;
    // Fails (false) when the key is missing.
    bool RemoveProperty(const QString &sKey);
    bool PropertyExists(const QString &sKey) const;

    bool operator==(const BoxData &) const = default;
};

// What a box record carries from one box to another (selection and picture
// included); the line colour, the shadow flags, the remark mark, the box's
// own tag property and LetUpdate stay with the index.
void MoveRecordFields(const BoxData &s, BoxData &d);

// A numeric document setting that may hold nothing: such a setting starts
// empty, an empty one counts as 0 wherever it is used, and a document stores
// it as it is held (empty stays empty).
class NumeroVariable {
public:
    NumeroVariable() = default;
    explicit NumeroVariable(double v) : m_value(v) {}
    NumeroVariable &operator=(double v) { m_value = v; return *this; }
    operator double() const { return m_value.value_or(0.0); }
    bool IsEmpty() const { return !m_value.has_value(); }
    void Clear() { m_value.reset(); }
    // The value as held: an invalid QVariant when empty, else the number.
    QVariant AsHeld() const { return m_value ? QVariant(*m_value) : QVariant(); }
    bool operator==(const NumeroVariable &) const = default;

private:
    std::optional<double> m_value;
};

// Document settings: the main window's public variables with their exact
// names, one member for each line of the table (document_settings.def),
// which also says how each one is reset, stored, read from the older text
// form and reached by name. "value" variables hold numbers (double here)
// or, where said, text. A window just loaded holds each type's empty value;
// ResetDefault gives the document defaults.
struct DocumentSettings {
#define RF_SETTING(type, name, reset, file, text, byname) type name{};
#include "model/document_settings.def"
#undef RF_SETTING

    bool operator==(const DocumentSettings &) const = default;
};

// The program's own version parts.
QStringList ProgramVersionParts();  // {"5", "0", "238"}

// A paper size as ResetDefault/RecuperarINI keep it (text) read as pixels:
// the leading number of the text, 0 when there is none.
double PaperPixels(const QString &text);

// Told about changes so that the faces of the boxes can follow. Every
// member has an empty default.
class DocumentObserver {
public:
    virtual ~DocumentObserver();
    // A property of box `index` was assigned (also when the value did not
    // change). The face repaints when BoxPropRepaints(prop) and the box's
    // LetUpdate is true, and follows geometry/visibility/remark changes.
    virtual void BoxPropertyChanged(int index, BoxProp prop);
    // Many properties of the box changed at once (record applied, box
    // moved down by a deletion): the face refreshes everything, repainting
    // once when LetUpdate is true.
    virtual void BoxReplaced(int index);
    // `UpdateCtl` was asked for box `index`.
    virtual void BoxUpdateRequested(int index);
    // A new element was appended to `cuadro` at `index` (the highest).
    virtual void BoxAdded(int index);
    // The element at `index` (the former highest) was removed.
    virtual void BoxRemoved(int index);
    virtual void LinksChanged();
    virtual void PageSizeChanged();
    virtual void CurrentBoxChanged(int index);
    // While `later` is true many boxes change (the whole diagram may be
    // being replaced) and a full redraw, which paints every box again,
    // closes the change: a box's face may be drawn when it is next shown
    // rather than at each `UpdateCtl`, and outside a redraw a box may leave
    // its shape on the page to that redraw.
    virtual void FacesLater(bool later);
};

// Settings access used by ResetDefault and RecuperarINI. The default one
// reads the program's settings file through GS and cini.
class SettingsSource {
public:
    virtual ~SettingsSource();
    // GS: the text of the key (as Leer reads it), or `def` when absent or
    // empty.
    QVariant GS(const QString &section, const QString &key, const QVariant &def);
    // cini.Leer on the settings file "Ramifloxia.ini": "" when absent.
    virtual QString Leer(const QString &section, const QString &key) = 0;
};

// Outcome of deleting a box.
enum class RemoveResult {
    Removed,      // the box is gone, later boxes moved down one index
    OnlyBoxLeft,  // box 0 was the last box: its links are gone, the
                  // selection cleared, the box stays (the caller shows
                  // message 33)
    NoSuchBox,    // index out of range: nothing changed
};

class Document : public DocumentSettings {
public:
    Document();  // one box: DesignBox0(); empty settings as at load

    // ---- boxes (`cuadro`) ----
    int Count() const;      // number of boxes, at least 1
    int UBound() const;     // highest index (Count() - 1)
    bool IsValidIndex(int index) const;
    // Checked element access; throws std::out_of_range for a missing box.
    const BoxData &Box(int index) const;
    // Write access without notification; call NotifyBoxReplaced (or
    // NotifyBoxChanged) afterwards. Throws std::out_of_range.
    BoxData &MutableBox(int index);
    void NotifyBoxChanged(int index, BoxProp prop);
    void NotifyBoxReplaced(int index);
    // `UpdateCtl` request for one box (the face repaints when LetUpdate).
    void UpdateCtl(int index);

    // By-property access with the conversions of the box's setters
    // (ShadowPosition takes any value and keeps it as long...). Set
    // notifies observers. False / invalid for a missing box or a value that
    // does not convert.
    QVariant BoxValue(int index, BoxProp prop) const;
    bool SetBoxValue(int index, BoxProp prop, const QVariant &value);

    // Appends a new box as a copy of box 0's stored properties and window
    // size, hidden, with nothing of what is not stored (no hyperlink, no
    // picture, no extra values). Returns its index (the new highest).
    int AddBoxFromBox0();

    // Removes the links of box `id`, moves every later box down one index
    // (what a box record carries moves, selection included; LineColor,
    // Shadow, ShadowPosition and Remarked stay with the index), removes the
    // last element and renumbers the links. Then `cuadrosel` is made valid.
    RemoveResult RemoveBox(int id);
    // Removes every selected box, leaving the document, the links and the
    // current box as removing the first selected box with RemoveBox again
    // and again would, in one pass. When every box is selected the last one
    // stays as box 0 without links or selection (*onlyBoxLeft true).
    // Returns the number of boxes removed.
    int RemoveSelection(bool *onlyBoxLeft = nullptr);
    // Removes boxes 1..UBound (from index 1 upwards); box 0 stays.
    void RemoveAllButBox0();

    // `LetUpdateCuadros`: LetUpdate of every box.
    void LetUpdateCuadros(bool bValor);

    // ---- page (`cont`) ----
    float ContWidth() const { return contWidth_; }
    float ContHeight() const { return contHeight_; }
    // Each side is kept within 0..kMaxPageTwips, and the height lowered so
    // that the page stays within kMaxPagePixels.
    void SetContSize(float width, float height);
    // The size SetContSize would keep for width x height (in place).
    static void FitContSize(float &width, float &height);

    // ---- links (`lista`), items "parent,child" ----
    const QStringList &lista() const { return lista_; }
    // The same links as integer pairs, item for item (an index may name no
    // box after RemoveAllButBox0).
    struct LinkPair {
        int parent;
        int child;
    };
    const std::vector<LinkPair> &Links() const { return links_; }
    // The text form of a link: "parent,child".
    static QString LinkText(int parent, int child);
    int ListCount() const { return int(lista_.size()); }
    // Parent and child of item `i`; false for an item without a comma or
    // whose parts are not whole numbers.
    static bool ParseLink(const QString &item, int *parent, int *child);
    // `Ligar`: appends "C1,C2". Refused (false) when either index does not
    // name an existing box. Duplicates and self links are allowed.
    bool Ligar(int c1, int c2);
    // Same for indices given as text (the text is read as a whole number).
    bool Ligar(const QString &c1, const QString &c2);
    // `DesligarCuadro`: removes every link whose parent or child is `num`.
    void DesligarCuadro(int num);
    // `ActualizarTablaL`: lowers by one every link index that is >= id.
    void ActualizarTablaL(int id);
    void RemoveLinkAt(int i);
    void ClearLinks();
    // Replaces the whole list (document load, undo): only well-formed items
    // naming existing boxes are kept, in order; returns how many were
    // dropped. Call after the boxes exist.
    int SetLista(const QStringList &items);

    // ---- current box (`cuadrosel`) ----
    // Always names an existing box.
    int cuadrosel() const { return cuadrosel_; }
    QString cuadroselText() const { return QString::number(cuadrosel_); }
    // False (and no change) when `index` names no box.
    bool SetCuadrosel(int index);

    // ---- selection (`BorderStyle` 1) ----
    bool HaySele() const;
    bool HayMultiSele() const;
    int SelFirst() const;  // -1 when none
    int BoxSelCount() const;
    void QuitarSele();
    void SeleccionarTodo();
    // Selects exactly the boxes lying strictly inside the rectangle.
    void SeleccionarSele(double x1, double y1, double x2, double y2);
    // x, y strictly inside the box and the box's Tag is not empty.
    bool isZone(double x, double y, int index) const;

    // ---- defaults ----
    // Document defaults, box 0 from the settings section "defaults" (with
    // the designed box as fallback), page 8535 x 7095, VersionActual.
    void ResetDefault(SettingsSource &settings);
    void ResetDefault();  // through the program's settings file
    // Model half of a new diagram: boxes 1.. removed, links cleared,
    // ResetDefault, `cuadrosel` made valid. (Undo files and the redraw are
    // the main window's.)
    void NuevoEsquema(SettingsSource &settings);
    void NuevoEsquema();
    // Paper limits from section "paperlimits".
    void RecuperarINI(SettingsSource &settings);
    void RecuperarINI();

    // The settings-file reader used by the overloads without a source.
    static SettingsSource &ProgramSettings();

    // ---- revision ----
    // Changes whenever the boxes, the links or the page size may have
    // changed (every change that observers are told of, and every
    // MutableBox); never the same for two different states, also across
    // documents and copies. The document settings (public members) are not
    // covered: compare them.
    quint64 Revision() const { return revision_; }

    // ---- observers (not owned; a copy of the document has none) ----
    void AddObserver(DocumentObserver *o);
    void RemoveObserver(DocumentObserver *o);

    // Tells the observers, for its lifetime, that many boxes change and
    // that a full redraw follows, which paints every box again
    // (DocumentObserver::FacesLater). Only for changes that end in a full
    // redraw of the page, within the scope or right after it.
    class RedrawFollows {
    public:
        explicit RedrawFollows(Document &doc);
        ~RedrawFollows();
        RedrawFollows(const RedrawFollows &) = delete;
        RedrawFollows &operator=(const RedrawFollows &) = delete;

    private:
        Document &doc_;
    };
    // The whole diagram being replaced, its redraw within the scope.
    using ReplacingAll = RedrawFollows;

private:
    void FixCuadrosel();
    template <typename F> void Notify(F &&f);       // also a new revision
    template <typename F> void NotifyQuiet(F &&f);  // nothing changed
    static quint64 NextRevision();
    void Touch() { revision_ = NextRevision(); }

    std::vector<BoxData> cuadro_;
    QStringList lista_;
    std::vector<LinkPair> links_;  // lista_ read as numbers
    int cuadrosel_ = 0;
    quint64 revision_ = NextRevision();
    float contWidth_ = 8535;
    float contHeight_ = 7095;
    // Observers belong to one document object: a copy starts with none.
    struct ObserverList {
        std::vector<DocumentObserver *> v;
        ObserverList() = default;
        ObserverList(const ObserverList &) {}
        ObserverList &operator=(const ObserverList &) { return *this; }
    };
    ObserverList observers_;
};

}  // namespace rf
