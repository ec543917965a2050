#pragma once
// ucComboTrackbar: an edit box for a whole number with a drop-down button
// that opens a trackbar under the box. The text is what the box shows; the
// value is the text read as a whole number, kept within Min..Max. Moving the
// trackbar writes its position as the text; typing allows digits only, and
// leaving the box puts the value back as the text.
#include <QWidget>

class QFrame;
class QLineEdit;
class QSlider;
class QToolButton;

class ucComboTrackbar : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE setText)
    Q_PROPERTY(int Value READ Value WRITE setValue)
    Q_PROPERTY(int Min READ Min WRITE setMin)
    Q_PROPERTY(int Max READ Max WRITE setMax)

public:
    explicit ucComboTrackbar(QWidget *parent = nullptr);
    ~ucComboTrackbar() override;

    QString Text() const;
    // Shows the text as given (the value follows it).
    void setText(const QString &t);
    // The leading whole number of the text (halves to even), limited to
    // Min..Max; a text without a number gives Min.
    int Value() const;
    // Limits v to Min..Max and shows it.
    void setValue(int v);
    int Min() const { return m_min; }
    void setMin(int v);
    int Max() const { return m_max; }
    void setMax(int v);

    QLineEdit *editBox() const { return m_edit; }
    QToolButton *dropButton() const { return m_drop; }
    // The drop-down part (a pop-up window holding the trackbar).
    QFrame *dropDown() const { return m_popup; }
    QSlider *trackbar() const { return m_slider; }

    // Opens the trackbar under the box, at the box's value.
    Q_INVOKABLE void ShowTrackbar();
    Q_INVOKABLE void HideTrackbar();

signals:
    // The text changed, by typing, by the trackbar or from code.
    void Change();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_edit = nullptr;
    QToolButton *m_drop = nullptr;
    QFrame *m_popup = nullptr;
    QSlider *m_slider = nullptr;
    int m_min = 0;
    int m_max = 100;
};
