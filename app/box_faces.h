#pragma once
// The faces of the document's boxes: one `qzmBox` per box of the document
// (`cuadro`), on the page, kept in step with the document's boxes; the page's
// resize grip stays the page's last child above them.
#include "app/box_overlaps.h"
#include "app/page_after_turn.h"
#include "model/document.h"

#include <functional>
#include <vector>

class BoxFacesHost;
class BoxPage;
class QLabel;
class qzmBox;

class BoxFaces
{
public:
    // The faces go on `page`; `sizeg` is the page's resize grip.
    BoxFaces(const rf::Document &doc, BoxFacesHost &host, BoxPage *page, QLabel *sizeg);

    // Face `index`, or nullptr.
    qzmBox *cuadro(int index) const;
    int Count() const { return int(m_cuadro.size()); }
    // Makes or drops faces until there is one per box, and refreshes all.
    void SyncBoxes();

    // What the document reports of its boxes.
    void BoxPropertyChanged(int index, rf::BoxProp prop);
    void BoxReplaced(int index);
    void BoxUpdateRequested(int index);
    void BoxAdded(int index);
    void BoxRemoved(int index);
    void FacesLater(bool later);
    // True while the diagram is being replaced: the boxes draw their faces
    // when they are shown.
    bool DrawFacesLater() const { return m_facesLater > 0; }

    // What may be drawn over box `index`'s place after the box's turn;
    // `redrawing`: a full redraw is under way (its grid dots come later).
    PageAfterTurn PageChangesUnder(int index, bool redrawing);

    // The flash of the boxes' marks.
    void TimerFlash_Timer();

    // The boxes whose faces need a turn of their own in the next redraw
    // (qzmBox::FaceSettled), in order. A face found settled is not looked
    // at again until its box's record changes (Document::BoxChange) or the
    // face tells of a change of its own (FaceTouched): a big diagram's
    // faces lie all over memory. A face not found settled for which
    // `passOver(index)` is true is left out without being looked at.
    void FacesWaiting(std::vector<int> &boxes, const std::function<bool(int)> &passOver = {});
    // Face `index` changed (its drawing, its turn, the values it was drawn
    // from): the next FacesWaiting looks at it again.
    void FaceTouched(int index)
    {
        if (index >= 0 && size_t(index) < m_settledAt.size())
            m_settledAt[size_t(index)] = 0;
    }

private:
    // A face for the box after the last one that has one.
    qzmBox *AddFace();
    // Drops the last face.
    void RemoveLastFace();

    const rf::Document *m_doc;
    BoxFacesHost &m_host;
    BoxPage *m_cont;
    QLabel *m_sizeg;
    std::vector<qzmBox *> m_cuadro;
    // Per box, the change number of its record (Document::BoxChange) when
    // its face was last found settled; 0: to be looked at.
    std::vector<quint64> m_settledAt;
    // The unnamed objects under the page that hold the faces, kFacesPerGroup
    // each in order: an object leaving its parent looks for itself in the
    // parent's list of children, which for one list of every face made
    // removing n faces cost n * n.
    std::vector<QObject *> m_groups;
    // Where the boxes lie, to know which meet another: kept up to date box
    // by box as boxes move, change their size, come or go.
    BoxPlaces m_places;
    // The border settings m_places was taken with.
    struct MeetingBorders
    {
        bool on = false;
        double width = 0, style = 0;
        bool operator==(const MeetingBorders &) const = default;
    };
    MeetingBorders m_meetingBorders;
    int m_facesLater = 0;
    bool m_sizegRaiseLater = false;  // boxes added while the diagram is replaced
};
