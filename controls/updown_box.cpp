/*
 * Number box that lets any text stand during typing and settles it afterwards in fixup; setText
 * applies the same rule to text from code.
 */
#include "controls/updown_box.h"

#include <QLineEdit>

#include <algorithm>

ucUpDownBox::ucUpDownBox(QWidget *parent) : QSpinBox(parent)
{
    setRange(0, 100);
    setKeyboardTracking(true);
    connect(this, &QSpinBox::valueChanged, this, [this](int) { emit Change(); });
}

void ucUpDownBox::setText(const QString &t)
{
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    if (!ok) {
        setValue(minimum());
        return;
    }
    // Clamping precedes the cast, so 1e12 gives the maximum rather than overflowing int; fractions
    // are cut, 7.9 giving 7.
    setValue(int(std::clamp<double>(v, minimum(), maximum())));
}

QValidator::State ucUpDownBox::validate(QString &input, int &pos) const
{
    // Typing is free; what is not a number in range is settled by fixup.
    const QValidator::State s = QSpinBox::validate(input, pos);
    // Invalid would make the editor refuse the keystroke.
    return s == QValidator::Invalid ? QValidator::Intermediate : s;
}

void ucUpDownBox::fixup(QString &input) const
{
    bool ok = false;
    const double v = input.trimmed().toDouble(&ok);
    if (!ok)
        input = QString::number(minimum());
    else
        input = QString::number(int(std::clamp<double>(v, minimum(), maximum())));
}
