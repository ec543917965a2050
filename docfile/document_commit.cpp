// Putting a loaded diagram in place of the open one and showing it, and
// the loader that reads a file, puts it in place and tells the user.
#include "docfile/document_file.h"

#include "docfile/box_record.h"
#include "platform/byte_buffers.h"

#include <QHash>
#include <QSizeF>

#include <algorithm>
#include <optional>
#include <vector>

namespace rf {

namespace {

// The picture buffers a diagram holds, by their length.
QMultiHash<qsizetype, QByteArray> PictureBuffers(const Document &doc)
{
    QMultiHash<qsizetype, QByteArray> held;
    for (int i = 0; i <= doc.UBound(); ++i) {
        const QByteArray &p = doc.Box(i).PicArray;
        if (!p.isEmpty())
            held.insert(p.size(), p);
    }
    return held;
}

// `picture` as a buffer of `held` with the same bytes, when there is one.
// The box at the same place is tried first: a diagram read back (an undo
// level) holds its pictures where the open one does.
void ShareHeldBuffer(const QMultiHash<qsizetype, QByteArray> &held, const QByteArray &before, QByteArray &picture)
{
    if (picture.isEmpty())
        return;
    if (SameBytes(before, picture)) {
        picture = before;
        return;
    }
    for (auto it = held.constFind(picture.size()); it != held.cend() && it.key() == picture.size(); ++it) {
        if (SameBytes(*it, picture)) {
            picture = *it;
            return;
        }
    }
}

}  // namespace

void CommitDiagram(Document &doc, const Document &loaded)
{
    // A picture the open diagram holds already keeps its buffer: a diagram
    // read back (an undo level) then holds its pictures once, and what was
    // kept for a buffer (the page's copies of its pictures) serves on.
    const QMultiHash<qsizetype, QByteArray> held = PictureBuffers(doc);
    std::vector<QByteArray> before;
    before.reserve(size_t(doc.UBound() + 1));
    for (int i = 0; i <= doc.UBound(); ++i)
        before.push_back(doc.Box(i).PicArray);
    static_cast<DocumentSettings &>(doc) = static_cast<const DocumentSettings &>(loaded);
    doc.ClearLinks();
    doc.RemoveAllButBox0();
    doc.SetContSize(loaded.ContWidth(), loaded.ContHeight());
    for (int i = 0; i <= loaded.UBound(); ++i) {
        if (i != 0)
            doc.AddBoxFromBox0();
        BoxData b = loaded.Box(i);
        if (!held.isEmpty())
            ShareHeldBuffer(held, size_t(i) < before.size() ? before[size_t(i)] : QByteArray(), b.PicArray);
        b.LetUpdate = false;
        doc.MutableBox(i) = b;
        doc.NotifyBoxReplaced(i);
        doc.SetBoxValue(i, BoxProp::LetUpdate, true);
        doc.UpdateCtl(i);
    }
    doc.SetLista(loaded.lista());
}

void MostrarCargado(Document &doc, std::optional<Document> &loaded, const QString &name, int OptNum,
                    DiagramForm form, const LoadHost &hooks)
{
    // The redraw that shows the new diagram repaints every box again.
    const Document::ReplacingAll replacing(doc);
    CommitDiagram(doc, *loaded);
    loaded.reset();
    doc.NombreActual = name;
    const int numOpt = OptNum == kRedrawNoUndo ? kRedrawNoUndo : kRedrawOrdinary;
    if (form == DiagramForm::Text) {
        hooks.MoverPagina();
        hooks.RedibujarTodo(numOpt);
    } else {
        hooks.RedibujarTodo(numOpt);
        hooks.MoverPagina();
    }
}

namespace {

// The page `d` takes once drawn, in twips: its own size, grown to 240
// twips past its boxes, within the largest page.
QSizeF PageOfBoxes(const Document &d)
{
    float w = d.ContWidth(), h = d.ContHeight();
    for (int i = 0; i <= d.UBound(); ++i) {
        const BoxData &b = d.Box(i);
        w = std::max(w, b.Left + b.Width + 240);
        h = std::max(h, b.Top + b.Height + 240);
    }
    Document::FitContSize(w, h);
    return QSizeF(w, h);
}

LoadResult Cargar(Document &doc, const QString &Ruta, int OptNum, const LoadHost &hooks, bool setName)
{
    // Let go of once committed: the redraw that follows decodes the
    // pictures, and the loaded copy's own buffers (those the open diagram
    // did not hold already) need not wait for it.
    std::optional<Document> loaded(std::in_place);
    DiagramForm form = DiagramForm::Binary;
    // Undo snapshots are our own copies of the open diagram: the fonts they
    // lack were reported when it was opened.
    const FontReportScope fontReports(/*silent=*/!setName);
    QStringList skipped;
    const LoadResult r = LeerEsquema(Ruta, doc, &*loaded, nullptr, &hooks.Progreso(), &form, &skipped);
    if (r != LoadResult::Loaded) {
        loaded.reset();
        AvisarCarga(r, Ruta, hooks.MessageParent());
        return r;
    }
    // The page the diagram shows on (its boxes grow it as it is drawn)
    // must have a picture the machine can hold; else the open diagram
    // stays.
    if (!hooks.PageFits(PageOfBoxes(*loaded).width(), PageOfBoxes(*loaded).height())) {
        loaded.reset();
        if (setName)
            AvisarCarga(LoadResult::TooLarge, Ruta, hooks.MessageParent());
        else
            AvisarSinMemoria(hooks.MessageParent());
        return LoadResult::TooLarge;
    }
    MostrarCargado(doc, loaded, setName ? Ruta : doc.NombreActual, OptNum, form, hooks);
    if (setName)
        doc.AbiertoDesde(Ruta);
    // What could not be read is told once the diagram shows what could.
    if (!skipped.isEmpty())
        AvisarCargaParcial(Ruta, skipped, hooks.MessageParent());
    return r;
}

}  // namespace

LoadResult CargarEsquema(Document &doc, const QString &Ruta, int OptNum, const LoadHost &hooks)
{
    return Cargar(doc, Ruta, OptNum, hooks, true);
}

LoadResult CargarEsquemaSinNombre(Document &doc, const QString &Ruta, int OptNum, const LoadHost &hooks)
{
    return Cargar(doc, Ruta, OptNum, hooks, false);
}

LoadHost::~LoadHost() = default;

}  // namespace rf
