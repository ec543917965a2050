/*
 * Arranges bars in rows inside the host widget and moves them between the rows and tool windows of
 * their own. m_records holds the sizes and widgets of each bar, while m_rows holds just the keys
 * of the docked ones, in display order. Changes to rows or sizes end in Layout, which places the
 * bands, fits the host's height and then calls Grow. Grow may run a bar's callback, which comes
 * back through BandSizeChange into Layout; m_growing stops that circle. A change of the host's
 * width reaches Grow through the event filter.
 */
#include "app/dock_strip.h"

#include "app/dock_band.h"

#include <QCloseEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kRowPad = 4;

// The tool window that holds a floating bar; closing it docks the bar.
class FloatWindow : public QWidget
{
public:
    FloatWindow(DockStrip *strip, const QString &key, QWidget *owner)
        : QWidget(owner, Qt::Tool), m_strip(strip), m_key(key)
    {
        setObjectName(key + QStringLiteral("_float"));
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // Refusing the close keeps the window alive: setIsDocked takes the band out and hides it,
        // and the next float uses it again.
        event->ignore();
        m_strip->setIsDocked(m_key, true);
    }

private:
    DockStrip *m_strip;
    QString m_key;
};

} // namespace

DockStrip::DockStrip(QWidget *host) : QObject(host), m_host(host)
{
    setObjectName(QStringLiteral("DockStrip"));
    m_host->setAutoFillBackground(true);
    m_host->installEventFilter(this);
    setOfficeXpStyle(false);
    Layout();
}

DockStrip::~DockStrip() = default;

void DockStrip::setOfficeXpStyle(bool v)
{
    m_xp = v;
    QPalette p = m_host->palette();
    // Off takes the button colour from a fresh widget, so it follows the application's palette
    // rather than one set on the host.
    p.setColor(QPalette::Window, v ? QColor(0xEE, 0xED, 0xE5) : QWidget().palette().color(QPalette::Button));
    m_host->setPalette(p);
    m_host->update();
}

int DockStrip::Height() const
{
    // Adds up the rows as Layout does: bars 22 and 26 high in one row give 26 + 4 = 30.
    int h = 0;
    for (const auto &row : m_rows) {
        int rh = 0;
        for (const QString &k : row)
            if (const Record *r = Find(k))
                rh = std::max(rh, r->cy);
        h += rh + kRowPad;
    }
    return h;
}

bool DockStrip::Visible() const
{
    return m_host->isVisible();
}

// Keys match whatever their case. The pointer leads into m_records, so a push_back there can leave
// it dangling: don't keep it across Add.
DockStrip::Record *DockStrip::Find(const QString &key)
{
    for (Record &r : m_records)
        if (r.key.compare(key, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

const DockStrip::Record *DockStrip::Find(const QString &key) const
{
    for (const Record &r : m_records)
        if (r.key.compare(key, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

void DockStrip::Add(const QString &key, int cXAHorz, int cYAHorz, int cXAVert, int cYAVert,
                    const QString &sTitle, int lRow, int lX, int cx, bool bFillRow,
                    bool bCanDockHorizontal, bool bCanDockVertical)
{
    Q_UNUSED(cXAVert);
    Q_UNUSED(cYAVert);
    Q_UNUSED(lX);
    Q_UNUSED(cx);
    Q_UNUSED(bFillRow);
    Q_UNUSED(bCanDockHorizontal);
    Q_UNUSED(bCanDockVertical);
    if (Record *existing = Find(key)) {
        // The bar is held already: show it where it is.
        existing->title = sTitle;
        if (existing->floatWindow) {
            existing->floatWindow->show();
            existing->floatWindow->raise();
        }
        return;
    }
    Record r;
    r.key = key;
    r.title = sTitle;
    r.cx = cXAHorz;
    r.cy = cYAHorz;
    r.band = new DockBand(this, key, m_host);
    m_records.push_back(r);
    // With two rows, 0 makes a new first row, 2 appends to the second, and 3 or -1 makes a third.
    if (lRow == 0) {
        m_rows.insert(m_rows.begin(), std::vector<QString>{key});
    } else if (lRow >= 1 && lRow <= RowCount()) {
        m_rows[size_t(lRow - 1)].push_back(key);
    } else {
        m_rows.push_back({key});
    }
    // A child made under a parent already on screen stays hidden until it is shown.
    m_records.back().band->show();
    Layout();
}

void DockStrip::Capture(const QString &key, QWidget *window)
{
    Record *r = Find(key);
    if (!r || !window)
        return;
    r->bar = window;
    // Changing the parent hides a widget, hence the show below. The bar's size is left alone; the
    // band's comes from the record.
    window->setParent(r->band, Qt::Widget);
    window->move(DockBand::kGrip, 2);
    window->show();
    Layout();
}

bool DockStrip::IsDocked(const QString &key) const
{
    const Record *r = Find(key);
    return r && r->docked;
}

bool DockStrip::OwnsKey(const QString &key) const
{
    return Find(key) != nullptr;
}

int DockStrip::GetRowByKey(const QString &key) const
{
    const Record *r = Find(key);
    if (!r || !r->docked)
        return -1;
    for (size_t i = 0; i < m_rows.size(); ++i)
        for (const QString &k : m_rows[i])
            if (k.compare(key, Qt::CaseInsensitive) == 0)
                return int(i) + 1;
    return -1;
}

int DockStrip::PlaceInRow(const QString &key) const
{
    for (const auto &row : m_rows)
        for (size_t j = 0; j < row.size(); ++j)
            if (row[j].compare(key, Qt::CaseInsensitive) == 0)
                return int(j);
    return -1;
}

DockBand *DockStrip::Band(const QString &key) const
{
    const Record *r = Find(key);
    return r ? r->band : nullptr;
}

QWidget *DockStrip::Bar(const QString &key) const
{
    const Record *r = Find(key);
    return r ? r->bar.data() : nullptr;
}

QWidget *DockStrip::FloatingWindow(const QString &key) const
{
    const Record *r = Find(key);
    // The window outlives docking, hidden, so the docked flag decides and not the pointer alone.
    return r && !r->docked ? r->floatWindow : nullptr;
}

// Emptied rows go as well, so the rows below move up by one number. The caller has to run Layout
// afterwards.
void DockStrip::RemoveFromRows(const QString &key)
{
    for (auto &row : m_rows)
        row.erase(std::remove_if(row.begin(), row.end(),
                                 [&](const QString &k) { return k.compare(key, Qt::CaseInsensitive) == 0; }),
                  row.end());
    m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(), [](const auto &row) { return row.empty(); }),
                 m_rows.end());
}

void DockStrip::setIsDocked(const QString &key, bool docked)
{
    Record *r = Find(key);
    // Stopping when nothing changes also keeps a docked key from entering m_rows twice.
    if (!r || r->docked == docked)
        return;
    r->docked = docked;
    if (!docked) {
        // Read before the band changes parent, while it still has its place in the strip.
        const QPoint at = r->band->mapToGlobal(QPoint(0, 0));
        RemoveFromRows(key);
        if (!r->floatWindow) {
            r->floatWindow = new FloatWindow(this, r->key, m_host->window());
            r->floatWindow->setWindowTitle(r->title);
        }
        r->band->setParent(r->floatWindow, Qt::Widget);
        r->band->move(0, 0);
        // The 2 extra pixels match the bar's top offset in Capture: a bar of 100 by 22 gets a band
        // of 108 by 24.
        r->band->resize(r->cx + DockBand::kGrip, r->cy + 2);
        r->band->show();
        r->floatWindow->setFixedSize(r->band->size());
        // Height is read after the key left the rows, so a row that held this band alone no longer
        // counts.
        r->floatWindow->move(at + QPoint(0, Height() + 24));
        r->floatWindow->show();
    } else {
        r->band->setParent(m_host, Qt::Widget);
        r->band->show();
        if (r->floatWindow)
            r->floatWindow->hide();
        m_rows.push_back({r->key});
    }
    Layout();
}

void DockStrip::BandSizeChange(const QString &key, int cXAHorz, int cYAHorz, int cXAVert, int cYAVert)
{
    Q_UNUSED(cXAVert);
    Q_UNUSED(cYAVert);
    Record *r = Find(key);
    if (!r)
        return;
    r->cx = cXAHorz;
    r->cy = cYAHorz;
    if (r->bar)
        r->bar->resize(cXAHorz, cYAHorz);
    // Layout walks the docked rows alone, so a floating band and its fixed-size window are resized
    // here.
    if (!r->docked && r->floatWindow) {
        r->band->resize(r->cx + DockBand::kGrip, r->cy + 2);
        r->floatWindow->setFixedSize(r->band->size());
    }
    Layout();
}

void DockStrip::MoveBand(const QString &key, int row, int place)
{
    Record *r = Find(key);
    if (!r || !r->docked)
        return;
    // Emptied rows stay in the copy until the end, so `row` keeps the numbering the caller saw.
    // With rows {a}, {b}, {c}, moving a to row 3, place 0, gives {}, {b}, {a, c}, and then {b},
    // {a, c}.
    std::vector<std::vector<QString>> rows = m_rows;
    for (auto &rw : rows)
        rw.erase(std::remove_if(rw.begin(), rw.end(),
                                [&](const QString &k) { return k.compare(key, Qt::CaseInsensitive) == 0; }),
                 rw.end());
    if (row <= 0) {
        rows.insert(rows.begin(), std::vector<QString>{r->key});
    } else if (row > int(rows.size())) {
        rows.push_back({r->key});
    } else {
        auto &target = rows[size_t(row - 1)];
        // The place counts the other bands of the row, as the moved one is already out; -1 becomes
        // the first place and a number too large the last.
        const size_t at = size_t(std::clamp(place, 0, int(target.size())));
        target.insert(target.begin() + qsizetype(at), r->key);
    }
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](const auto &rw) { return rw.empty(); }), rows.end());
    m_rows = rows;
    Layout();
}

void DockStrip::GripperDropped(DockBand *band, const QPoint &globalPos)
{
    const QString key = band->key();
    Record *r = Find(key);
    if (!r)
        return;
    const QPoint local = m_host->mapFromGlobal(globalPos);
    // A drop up to 16 pixels outside still counts as inside, which leaves a margin to aim at for a
    // new top or bottom row.
    const QRect area = m_host->rect().adjusted(-16, -16, 16, 16);
    if (!area.contains(local)) {
        setIsDocked(key, false);
        if (r->floatWindow)
            r->floatWindow->move(globalPos);
        return;
    }
    // Which row lies under the drop point.
    int y = 0;
    // Stays one past the last row when no row matches. With two rows of 26 pixels, a drop at y 30
    // hits row 2 and one at y 60 makes a new row 3.
    int row = int(m_rows.size()) + 1;
    if (local.y() < 0) {
        row = 0;
    } else {
        for (size_t i = 0; i < m_rows.size(); ++i) {
            int rh = 0;
            for (const QString &k : m_rows[i])
                if (const Record *o = Find(k))
                    rh = std::max(rh, o->cy);
            rh += kRowPad;
            if (local.y() < y + rh) {
                row = int(i) + 1;
                break;
            }
            y += rh;
        }
    }
    // Counts the other bands that start left of the drop: with those at x 0 and 110, a drop at 60
    // gives place 1. The dragged band is skipped because MoveBand takes it out before inserting.
    int place = 0;
    if (row >= 1 && row <= int(m_rows.size()))
        for (const QString &k : m_rows[size_t(row - 1)])
            if (k.compare(key, Qt::CaseInsensitive) != 0 && Find(k)->band->x() < local.x())
                ++place;
    MoveBand(key, row, place);
}

void DockStrip::SetGrowth(const QString &key, int cxFull, std::function<void()> grow)
{
    Record *r = Find(key);
    if (!r)
        return;
    r->cxFull = cxFull;
    r->grow = std::move(grow);
    // The callback may run before this returns, if the row already has room.
    Grow();
}

int DockStrip::RoomInRow(const QString &key) const
{
    for (const auto &row : m_rows) {
        bool here = false;
        int others = 0;
        for (const QString &k : row) {
            if (k.compare(key, Qt::CaseInsensitive) == 0)
                here = true;
            else if (const Record *o = Find(k))
                others += o->cx + DockBand::kGrip + 2;
        }
        // A host 400 wide with one other bar of 100 leaves 400 - (100 + 8 + 2) = 290. Stopping at
        // 0 keeps a crowded row apart from the -1 of a key in no row.
        if (here)
            return std::max(0, m_host->width() - others);
    }
    return -1;
}

void DockStrip::Grow()
{
    // A callback that resizes its band gets back here through Layout; the inner call returns and
    // the outer loop scans again.
    if (m_growing)
        return;
    m_growing = true;
    for (bool grown = true; grown;) {
        grown = false;
        for (Record &r : m_records) {
            if (!r.grow || !r.docked || r.cxFull <= r.cx)
                continue;
            // Room includes the gripper: with 290 free, a full width of 280 fits (288), while 285
            // waits (293).
            if (RoomInRow(r.key) < r.cxFull + DockBand::kGrip)
                continue;
            // Once: the bar widens for good and tells its new size.
            const std::function<void()> grow = std::move(r.grow);
            // A moved-from std::function has no specified value, so it is emptied explicitly. The
            // local copy keeps the callback alive even if the call sets a new one or moves the
            // records.
            r.grow = nullptr;
            grow();
            grown = true;
            break;  // the records may have changed their sizes
        }
    }
    m_growing = false;
}

bool DockStrip::eventFilter(QObject *watched, QEvent *event)
{
    // Layout changes the host's height itself; looking at the width alone keeps those resizes from
    // starting another search.
    if (watched == m_host && event->type() == QEvent::Resize && m_host->width() != m_lastWidth) {
        m_lastWidth = m_host->width();
        Grow();
    }
    return QObject::eventFilter(watched, event);
}

void DockStrip::Layout()
{
    int y = 0;
    for (const auto &row : m_rows) {
        int rh = 0;
        // Find needs no null check: Add makes the record before the key enters a row, and records
        // are never erased.
        for (const QString &k : row)
            rh = std::max(rh, Find(k)->cy);
        int x = 0;
        for (const QString &k : row) {
            Record *r = Find(k);
            // Bands take the height of their row, so the grippers line up. After a bar of 100 the
            // next band starts at x 110.
            r->band->setGeometry(x, y + kRowPad / 2, r->cx + DockBand::kGrip, rh);
            x += r->cx + DockBand::kGrip + 2;
        }
        y += rh + kRowPad;
    }
    m_host->setProperty("RowCount", RowCount());
    m_host->resize(m_host->width(), std::max(y, 1));
    m_host->update();
    // Moves that leave height and row count as they were emit nothing.
    if (y != m_lastHeight || RowCount() != m_lastRows) {
        m_lastHeight = y;
        m_lastRows = RowCount();
        emit SizeChanged();
    }
    // Comes last, so that a callback finds the bands placed and the host sized.
    Grow();
}
