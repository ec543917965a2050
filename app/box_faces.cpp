// The faces of the document's boxes.
#include "app/box_faces.h"
#include "app/box_faces_host.h"
#include "app/box_control.h"
#include "app/box_page.h"

#include <QLabel>

BoxFaces::BoxFaces(const rf::Document &doc, BoxFacesHost &host, BoxPage *page, QLabel *sizeg)
    : m_doc(&doc), m_host(host), m_cont(page), m_sizeg(sizeg)
{
}

qzmBox *BoxFaces::cuadro(int index) const
{
    if (index < 0 || index >= int(m_cuadro.size()))
        return nullptr;
    return m_cuadro[size_t(index)];
}

void BoxFaces::TimerFlash_Timer()
{
    for (qzmBox *b : m_cuadro)
        b->ToogleRm();
}

namespace {

constexpr size_t kFacesPerGroup = 256;

} // namespace

qzmBox *BoxFaces::AddFace()
{
    const size_t group = m_cuadro.size() / kFacesPerGroup;
    if (group == m_groups.size())
        m_groups.push_back(new QObject(m_cont ? m_cont->Widget() : nullptr));
    auto *b = new qzmBox(m_host.MakeBoxHost(), int(m_cuadro.size()), m_cont, m_groups[group]);
    m_cuadro.push_back(b);
    FaceTouched(int(m_cuadro.size()) - 1);
    return b;
}

void BoxFaces::RemoveLastFace()
{
    delete m_cuadro.back();
    m_cuadro.pop_back();
    FaceTouched(int(m_cuadro.size()));
    // A group emptied goes with its last face.
    if (m_groups.size() > (m_cuadro.size() + kFacesPerGroup - 1) / kFacesPerGroup) {
        delete m_groups.back();
        m_groups.pop_back();
    }
}

PageAfterTurn BoxFaces::PageChangesUnder(int index, bool redrawing)
{
    if (m_doc->dibujarlimites)
        return PageAfterTurn::Other;
    const bool dots = m_doc->Grid && m_doc->GridP;
    if (dots && !redrawing)
        return PageAfterTurn::Other;
    // Where borders are drawn, a box's place reaches as far as its border.
    const MeetingBorders borders{m_doc->dibujarborde, m_doc->grosorborde, m_doc->estiloborde};
    if (borders != m_meetingBorders) {
        m_places.Reset();
        m_meetingBorders = borders;
    }
    if (m_places.Meets(*m_doc, index))
        return PageAfterTurn::Other;
    return dots ? PageAfterTurn::GridDots : PageAfterTurn::Nothing;
}

void BoxFaces::FacesWaiting(std::vector<int> &boxes, const std::function<bool(int)> &passOver)
{
    boxes.clear();
    const rf::Document &doc = *m_doc;
    const int n = doc.Count();
    m_settledAt.resize(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        const quint64 change = doc.BoxChange(i);
        quint64 &settled = m_settledAt[size_t(i)];
        if (settled != 0 && settled == change)
            continue;
        if (passOver && passOver(i))
            continue;
        const qzmBox *face = cuadro(i);
        if (!face || !face->FaceSettled(doc)) {
            settled = 0;
            boxes.push_back(i);
            continue;
        }
        // A box that does not repaint (LetUpdate off) needs no turn now,
        // whatever its face: it is looked at again next time.
        settled = doc.Box(i).LetUpdate ? change : 0;
    }
}

void BoxFaces::SyncBoxes()
{
    m_places.Reset();
    while (int(m_cuadro.size()) > m_doc->Count())
        RemoveLastFace();
    while (int(m_cuadro.size()) < m_doc->Count())
        AddFace();
    for (qzmBox *b : m_cuadro)
        b->RefreshAll();
    m_sizeg->raise();
}

void BoxFaces::BoxPropertyChanged(int index, rf::BoxProp prop)
{
    // Its place may follow more than its bounds (its shape and whether it
    // is transparent set its border's reach).
    m_places.Touched(index);
    if (qzmBox *b = cuadro(index))
        b->OnPropertyChanged(prop);
}

void BoxFaces::BoxReplaced(int index)
{
    m_places.Touched(index);
    if (qzmBox *b = cuadro(index))
        b->RefreshAll();
}

void BoxFaces::BoxUpdateRequested(int index)
{
    if (qzmBox *b = cuadro(index))
        b->UpdateCtl();
}

void BoxFaces::FacesLater(bool later)
{
    m_facesLater += later ? 1 : -1;
    if (m_facesLater == 0 && m_sizegRaiseLater) {
        m_sizegRaiseLater = false;
        m_sizeg->raise();
    }
}

void BoxFaces::BoxAdded(int index)
{
    m_places.Resized(index + 1);
    if (index != int(m_cuadro.size())) {
        SyncBoxes();
        return;
    }
    AddFace()->RefreshAll();
    // The grip stays the page's last child. Raising it costs a pass over
    // every child of the page: while a whole diagram comes in it is raised
    // once at the end, which leaves the same order.
    if (m_facesLater > 0)
        m_sizegRaiseLater = true;
    else
        m_sizeg->raise();
}

void BoxFaces::BoxRemoved(int index)
{
    m_places.Resized(index);
    if (index != int(m_cuadro.size()) - 1) {
        SyncBoxes();
        return;
    }
    RemoveLastFace();
}
