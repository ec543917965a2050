#pragma once
// A number box with arrows: keeps its value within its minimum and maximum
// (maximum 100 unless set), replaces text that is not a number by its
// minimum, and raises Change whenever its value changes, also when the
// value is set from code.
#include <QSpinBox>

class ucUpDownBox : public QSpinBox
{
    Q_OBJECT
    Q_PROPERTY(int Value READ value WRITE setValue)
    Q_PROPERTY(QString Text READ Text WRITE setText)

public:
    explicit ucUpDownBox(QWidget *parent = nullptr);

    QString Text() const { return text(); }
    // Text as the user would type it: a number in range is taken, one out of
    // range is clamped, anything else gives the minimum.
    void setText(const QString &t);

signals:
    void Change();

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
};
