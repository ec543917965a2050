#pragma once
// The font list of tool button 10 laid out in columns.
#include <QFrame>
#include <QStringList>

class QToolButton;

// The font list in columns: one flat button per font, `perColumn` to a
// column (0: one column), each name in its own face when `preview`.
class FontColumnsPopup : public QFrame
{
    Q_OBJECT

public:
    FontColumnsPopup(const QStringList &fonts, int perColumn, bool preview, QWidget *parent = nullptr);
    // Shows the list at `globalPos` and waits until it closes; the index of
    // the chosen font, or -1.
    int Exec(const QPoint &globalPos);
    // Chooses a font as a click would.
    void Choose(int index);
    int ColumnCount() const { return m_columns; }
    QToolButton *Button(int index) const;

protected:
    void hideEvent(QHideEvent *event) override;

private:
    int m_columns = 0;
    int m_chosen = -1;
    QList<QToolButton *> m_buttons;
    class QEventLoop *m_loop = nullptr;
};
