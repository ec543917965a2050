#include "app/font_bar.h"

#include "app/bar_host.h"
#include "app/icon_strip.h"
#include "chrome/translate.h"
#include "controls/color_swatch.h"
#include "windows/common_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

QStringList FontBar::Sizes()
{
    return {"8", "9", "10", "11", "12", "13", "14", "16", "18", "20", "22", "24", "28", "32", "36", "42", "48", "72"};
}

FontBar::FontBar(BarHost &host) : BarWindow(host, QStringLiteral("ft"), QStringLiteral("Fuente"), kWidth, kHeight)
{
    const int icons[3] = {rf::IconStrip::kBold, rf::IconStrip::kItalic, rf::IconStrip::kUnderline};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(QStringLiteral("format(%1)").arg(i));
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setIcon(rf::IconStrip::Icon(icons[i]));
        b->setGeometry(i * 25, 2, 25, 25);
        // A click by the user; setting the state from code raises nothing.
        connect(b, &QToolButton::clicked, this, [this, i] { format_Click(i); });
        m_format[i] = b;
    }
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("Combo1"));
    m_combo->setEditable(true);
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->addItems(Sizes());
    m_combo->setEditText(QStringLiteral("8"));
    m_combo->setToolTip(QStringLiteral("Tamaño de fuente"));
    m_combo->setGeometry(78, 4, 49, 21);
    // Every change of the text applies it. A list item chosen applies once:
    // the change of the text it makes has applied it already; only an item
    // chosen again (no change of the text) applies on the choice itself.
    connect(m_combo, &QComboBox::editTextChanged, this, [this] {
        ++m_changes;
        Combo1_Change();
    });
    connect(m_combo, &QComboBox::activated, this, [this] {
        if (m_changes == m_changesAtChoice)
            Combo1_Change();
        m_changesAtChoice = m_changes;
    });
    m_col = new ctlColorSel(this);
    m_col->setObjectName(QStringLiteral("col"));
    m_col->setGeometry(132, 4, 35, 22);
    connect(m_col, &ctlColorSel::Click, this, &FontBar::col_Click);

    modIdioma::TraducirFormulario(this, QStringLiteral("ft"));
    ApplyLook();
    Magnetizar();
}

void FontBar::MostrarCuadro(bool bold, bool italic, bool underline, int size, qint32 color)
{
    m_updating = true;
    m_format[0]->setChecked(bold);
    m_format[1]->setChecked(italic);
    m_format[2]->setChecked(underline);
    m_combo->setEditText(QString::number(size));
    m_col->setColor(color);
    m_updating = false;
}

void FontBar::format_Click(int Index)
{
    if (Index < 0 || Index > 2)
        return;
    host().AplicarPropiedad(3 + Index, m_format[Index]->isChecked());
}

void FontBar::Combo1_Change()
{
    if (m_updating)
        return;
    // A text that is no size comes back as a conversion error.
    if (!host().AplicarPropiedad(14, m_combo->currentText())) {
        // Not a size: beep and take the first size of the list, which is
        // applied as a new choice.
        QApplication::beep();
        {
            const QSignalBlocker block(m_combo);
            m_combo->setCurrentIndex(0);
            m_combo->setEditText(m_combo->itemText(0));
        }
        host().AplicarPropiedad(14, m_combo->itemText(0));
    }
}

void FontBar::col_Click()
{
    // WinApplyColor(1) that tells a cancelled dialog from a chosen black
    // (WinApplyColor answers 0 for both): a chosen colour is the text colour
    // of every selected box and the swatch's; a cancel changes nothing.
    if (const std::optional<uint32_t> chosen = WinChooseColor(1, host().ColorTarget(), host().Window()))
        m_col->setColor(qint32(*chosen));
}
