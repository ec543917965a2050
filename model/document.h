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
#include "model/box_data.h"
#include "model/document_settings.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace rf {

// Largest page the program handles: 16 000 pixels a side and 100 million
// pixels in all (the page picture then takes 400 MB). Larger pages are
// refused when a document is opened and never reached by growing the page.
inline constexpr float kMaxPageTwips = 16000.0f * 15.0f;
inline constexpr double kMaxPagePixels = 100.0e6;
// True when a page of this size (twips) stays within those limits.
bool PageSizeFits(double width, double height);

// What a box record carries from one box to another (selection and picture
// included); the line colour, the shadow flags, the remark mark, the box's
// own tag property and LetUpdate stay with the index.
void MoveRecordFields(const BoxData &s, BoxData &d);
// Whether a box record of each box carries the same values (the pictures'
// bytes and names compared only where a picture is in use: a record of a
// box without one carries none).
bool SameRecordFields(const BoxData &a, const BoxData &b);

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
    // Defined below the class: the redraw asks them of every box at every
    // key.
    int Count() const;      // number of boxes, at least 1
    int UBound() const;     // highest index (Count() - 1)
    bool IsValidIndex(int index) const;
    // Checked element access; throws std::out_of_range for a missing box.
    const BoxData &Box(int index) const;
    // Write access without notification; call NotifyBoxReplaced (or
    // NotifyBoxChanged) afterwards. Throws std::out_of_range. The
    // reference is for the change at hand: a change made through it after
    // the next full redraw may go unseen by the undo levels (BoxChange).
    BoxData &MutableBox(int index);
    // A number that changes whenever what box `index`'s record carries
    // (BoxPropInRecord) may have changed: at every MutableBox, every change
    // of a recorded property told to the observers, every box moved down by
    // a deletion and every new box. Never the same for two different states,
    // also across documents and copies; 0 for no such box. The selection,
    // LetUpdate and the values no record carries leave it as it is.
    quint64 BoxChange(int index) const;
    // A number that changes whenever anything of box `index` may have
    // changed: what BoxChange covers, and also the selection, LetUpdate and
    // every other value no record carries. The same kind of number as
    // BoxChange; 0 for no such box.
    quint64 BoxAnyChange(int index) const;
    // A number that changes whenever the LetUpdate of a box may have
    // changed without its BoxChange changing (a change told to the
    // observers); the same kind of number as BoxChange.
    quint64 LetUpdateChange() const { return letUpdateChange_; }
    void NotifyBoxChanged(int index, BoxProp prop);
    void NotifyBoxReplaced(int index);
    // `UpdateCtl` request for one box (the face repaints when LetUpdate).
    void UpdateCtl(int index);

    // By-property access with the conversions of the box's setters
    // (ShadowPosition takes any value and keeps it as long...). Set
    // notifies observers. False / invalid for a missing box or a value that
    // does not convert, and for a width or height below zero (refused: the
    // box keeps its size).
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
    // Removes boxes `count`..UBound, the highest first (box 0 stays
    // whatever `count` says); the links are left as they are, as
    // RemoveAllButBox0 leaves them.
    void RemoveBoxesFrom(int count);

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

    // ---- which diagram is open ----
    // The loader calls this when it opens the document at `Ruta` (not for
    // an undo level): `NombreActual` names it and it is a diagram of its
    // own. NuevoEsquema starts a diagram of its own without a file, and so
    // does a new window; `NombreActual` keeps the path last opened then.
    void AbiertoDesde(const QString &Ruta);
    // Whether the open diagram was opened from a document file.
    bool TieneArchivo() const { return tieneArchivo_; }
    // The PDF file printed to: `UltimoPdf`, remembered for the open diagram.
    void RecordarPdf(const QString &path);
    // `UltimoPdf` when it was printed from the open diagram (or from the
    // same document file opened before), else "".
    QString UltimoPdfDelEsquema() const;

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
    [[noreturn]] static void NoSuchBox();
    void FixCuadrosel();
    void SetSelected(int i, bool selected);
    template <typename F> void Notify(F &&f);       // also a new revision
    template <typename F> void NotifyQuiet(F &&f);  // nothing changed
    void NotifyLinksChanged();
    static quint64 NextRevision();
    void Touch() { revision_ = NextRevision(); }
    // Box `index`'s record may have changed (BoxChange).
    void BoxRecordTouched(int index) { boxChanges_[size_t(index)] = boxAnyChanges_[size_t(index)] = NextRevision(); }
    // Box `index`'s values no record carries may have changed (BoxAnyChange).
    void BoxExtrasTouched(int index) { boxAnyChanges_[size_t(index)] = NextRevision(); }
    void PushBox(BoxData box);
    void PopBox();

    std::vector<BoxData> cuadro_;
    std::vector<quint64> boxChanges_;  // BoxChange, by index
    std::vector<quint64> boxAnyChanges_;  // BoxAnyChange, by index
    QStringList lista_;
    std::vector<LinkPair> links_;  // lista_ read as numbers
    int cuadrosel_ = 0;
    quint64 revision_ = NextRevision();
    quint64 letUpdateChange_ = NextRevision();
    // The open diagram (new at every NuevoEsquema and AbiertoDesde) and the
    // one `UltimoPdf` was printed from (its file, "" for a new diagram).
    quint64 esquema_ = NextRevision();
    quint64 pdfEsquema_ = 0;
    QString pdfArchivo_;
    bool tieneArchivo_ = false;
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

inline int Document::Count() const { return int(cuadro_.size()); }
inline int Document::UBound() const { return Count() - 1; }
inline bool Document::IsValidIndex(int index) const { return index >= 0 && index < Count(); }

inline const BoxData &Document::Box(int index) const
{
    if (!IsValidIndex(index)) NoSuchBox();
    return cuadro_[size_t(index)];
}

inline quint64 Document::BoxChange(int index) const
{
    return IsValidIndex(index) ? boxChanges_[size_t(index)] : 0;
}

inline quint64 Document::BoxAnyChange(int index) const
{
    return IsValidIndex(index) ? boxAnyChanges_[size_t(index)] : 0;
}

}  // namespace rf
