#pragma once
// The font bar `ft` ("Fuente"): bold, italic and underline toggles, the size
// list and the text colour swatch; each sets that property on every
// selected box through the main window. While `Updating` is true the size
// list does not apply its changes (the main window copies a box's state in).
#include "app/bar_window.h"

class QComboBox;
class QToolButton;
class ctlColorSel;

class FontBar : public BarWindow
{
    Q_OBJECT
    Q_PROPERTY(bool Updating READ Updating WRITE setUpdating)

public:
    explicit FontBar(BarHost &host);

    static constexpr int kWidth = 172;   // 2580 twips
    static constexpr int kHeight = 29;   // 435 twips

    bool Updating() const { return m_updating; }
    void setUpdating(bool v) { m_updating = v; }

    QToolButton *format(int i) const { return m_format[i]; }
    QComboBox *Combo1() const { return m_combo; }
    ctlColorSel *col() const { return m_col; }

    // The box's font state into the bar, applying nothing.
    Q_INVOKABLE void MostrarCuadro(bool bold, bool italic, bool underline, int size, qint32 color);

    Q_INVOKABLE void format_Click(int Index);
    Q_INVOKABLE void Combo1_Change();
    Q_INVOKABLE void col_Click();

    // Sizes of the list, in order.
    static QStringList Sizes();

private:
    bool m_updating = false;
    // Changes of the size text, in all and when a list item was last chosen.
    quint64 m_changes = 0;
    quint64 m_changesAtChoice = 0;
    QToolButton *m_format[3] = {};
    QComboBox *m_combo = nullptr;
    ctlColorSel *m_col = nullptr;
};
