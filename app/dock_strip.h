#pragma once
// The dock strip `tbdock`: bars in rows at the top of the main window, each
// in a band with a gripper. Dragging a gripper moves the band to another row
// (or a new row above or below all rows); dragging it out of the strip
// floats the bar in a small tool window; double-clicking the gripper of a
// floating bar, or closing its window, docks it again in a new bottom row.
//
// The strip keeps a record per key (row, place, sizes, title, docked) that
// does not depend on the bar window staying open.
#include "app/dock_band.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

class DockStrip : public QObject, private DockBandOwner
{
    Q_OBJECT
    Q_PROPERTY(bool OfficeXpStyle READ OfficeXpStyle WRITE setOfficeXpStyle)
    Q_PROPERTY(int RowCount READ RowCount)
    Q_PROPERTY(int Height READ Height)

public:
    // Lays its bands into `host` (the strip widget) and keeps the host's
    // height and its "RowCount" property up to date.
    explicit DockStrip(QWidget *host);
    ~DockStrip() override;

    QWidget *host() const { return m_host; }

    bool OfficeXpStyle() const { return m_xp; }
    void setOfficeXpStyle(bool v);
    int RowCount() const { return int(m_rows.size()); }
    // Strip height in pixels (0 without rows).
    int Height() const;
    bool Visible() const;

    // lRow 0: new row above all; 1..RowCount: into that row; -1 (or beyond
    // the rows): new row below all. A key already held is not added again.
    Q_INVOKABLE void Add(const QString &key, int cXAHorz, int cYAHorz, int cXAVert, int cYAVert,
                         const QString &sTitle, int lRow, int lX, int cx, bool bFillRow,
                         bool bCanDockHorizontal, bool bCanDockVertical);
    // Moves `window` into the band of `key`.
    void Capture(const QString &key, QWidget *window);
    Q_INVOKABLE bool IsDocked(const QString &key) const;
    Q_INVOKABLE void setIsDocked(const QString &key, bool docked);
    Q_INVOKABLE bool OwnsKey(const QString &key) const;
    // Row counted from 1, -1 when floating or unknown.
    Q_INVOKABLE int GetRowByKey(const QString &key) const;
    Q_INVOKABLE void BandSizeChange(const QString &key, int cXAHorz, int cYAHorz, int cXAVert, int cYAVert);

    // The band's frame (docked or floating) and the bar it holds.
    DockBand *Band(const QString &key) const;
    QWidget *Bar(const QString &key) const;
    // Place of the band in its row, from 0 (left), -1 when floating.
    int PlaceInRow(const QString &key) const;
    // The floating window of a floating bar.
    QWidget *FloatingWindow(const QString &key) const;

    // Moves a docked band: to row `row` (1..RowCount), or a new row above
    // all (0) or below all (RowCount + 1), at place `place` in that row.
    void MoveBand(const QString &key, int row, int place);

    // A bar that starts narrower than all it holds: `grow` is called once,
    // as soon as the band is docked in a row with room for `cxFull` pixels
    // (the bar then widens its band through BandSizeChange). A bar is never
    // cut short while its row has room for the whole of it.
    void SetGrowth(const QString &key, int cxFull, std::function<void()> grow);
    // The pixels the band of `key` may take in its row: the strip's width
    // less the other bands of that row; -1 when it is not docked.
    int RoomInRow(const QString &key) const;

signals:
    void SizeChanged();

private:
    struct Record
    {
        QString key;
        QString title;
        int cx = 0, cy = 0;
        bool docked = true;
        DockBand *band = nullptr;
        QPointer<QWidget> bar;
        QWidget *floatWindow = nullptr;
        int cxFull = 0;
        std::function<void()> grow;
    };
    Record *Find(const QString &key);
    const Record *Find(const QString &key) const;
    void RemoveFromRows(const QString &key);
    void Layout();
    // DockBandOwner: what the bands ask of the strip.
    bool BandDocked(const QString &key) const override { return IsDocked(key); }
    void SetBandDocked(const QString &key, bool docked) override { setIsDocked(key, docked); }
    void GripperDropped(DockBand *band, const QPoint &globalPos) override;
    void Grow();
    bool eventFilter(QObject *watched, QEvent *event) override;

    QWidget *m_host;
    bool m_xp = false;
    std::vector<std::vector<QString>> m_rows;
    std::vector<Record> m_records;
    int m_lastHeight = -1;
    int m_lastRows = -1;
    int m_lastWidth = -1;
    bool m_growing = false;
};

