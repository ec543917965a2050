/*
 * The edit box's text is the only stored value: Value() reads it as a number each time, and the
 * trackbar is set from it on opening. While the pop-up is visible, slider moves go back through
 * setValue into the text, and each change of the text raises Change. Min and Max limit what is
 * read, not what may be shown.
 */
#include "controls/combo_trackbar.h"

#include "model/document_convert.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QToolButton>

#include <algorithm>
#include <cmath>

ucComboTrackbar::ucComboTrackbar(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("txt"));
    // Digits only while typing; what comes from code is shown as given.
    m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), m_edit));
    m_drop = new QToolButton(this);
    m_drop->setObjectName(QStringLiteral("drop"));
    m_drop->setArrowType(Qt::DownArrow);
    // A click on the button leaves the focus in the edit box, so it does not end the editing
    // there.
    m_drop->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_edit, 1);
    row->addWidget(m_drop);

    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setObjectName(QStringLiteral("dropdown"));
    m_popup->setFrameShape(QFrame::StyledPanel);
    auto *pl = new QHBoxLayout(m_popup);
    pl->setContentsMargins(4, 4, 4, 4);
    m_slider = new QSlider(Qt::Horizontal, m_popup);
    m_slider->setObjectName(QStringLiteral("trackbar"));
    m_slider->setRange(m_min, m_max);
    pl->addWidget(m_slider);
    m_slider->installEventFilter(this);

    connect(m_edit, &QLineEdit::textChanged, this, [this] { emit Change(); });
    // With the starting limits, "250" becomes "100", "007" becomes "7" and an empty box becomes
    // "0".
    connect(m_edit, &QLineEdit::editingFinished, this, [this] {
        const QString v = QString::number(Value());
        if (m_edit->text() != v)
            m_edit->setText(v);
    });
    connect(m_drop, &QToolButton::clicked, this, [this] {
        if (m_popup->isVisible())
            HideTrackbar();
        else
            ShowTrackbar();
    });
    connect(m_slider, &QSlider::valueChanged, this, [this](int v) {
        // A hidden slider also moves when its range shrinks or ShowTrackbar sets it; those moves
        // must not rewrite the text.
        if (m_popup->isVisible())
            setValue(v);
    });
    setFocusProxy(m_edit);
}

ucComboTrackbar::~ucComboTrackbar() = default;

QString ucComboTrackbar::Text() const
{
    return m_edit->text();
}

void ucComboTrackbar::setText(const QString &t)
{
    m_edit->setText(t);
}

int ucComboTrackbar::Value() const
{
    const QString t = m_edit->text().trimmed();
    if (t.isEmpty() || !(t.at(0).isDigit() || t.at(0) == QLatin1Char('-') || t.at(0) == QLatin1Char('+')
                         || t.at(0) == QLatin1Char('.')))
        return m_min;
    const double v = rf::LeadingNumber(t);
    if (!std::isfinite(v))
        return m_min;
    // Limited while still a double, because converting a value beyond int's range is undefined.
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
    return int(std::clamp<double>(std::nearbyint(v), m_min, m_max));
}

void ucComboTrackbar::setValue(int v)
{
    v = std::clamp(v, m_min, m_max);
    const QString t = QString::number(v);
    if (m_edit->text() != t)
        m_edit->setText(t);
    // The slider's signal calls back into this method when the pop-up is open; by then text and
    // slider both match, so it ends there.
    if (m_slider->value() != v)
        m_slider->setValue(v);
}

void ucComboTrackbar::setMin(int v)
{
    m_min = v;
    // Max is pushed up with Min, as clamping needs Min <= Max: setMin(150) over 0..100 leaves
    // 150..150.
    m_max = std::max(m_max, v);
    m_slider->setRange(m_min, m_max);
}

void ucComboTrackbar::setMax(int v)
{
    m_max = v;
    m_min = std::min(m_min, v);
    m_slider->setRange(m_min, m_max);
}

void ucComboTrackbar::ShowTrackbar()
{
    // Set before the pop-up is shown, so a text that is no plain number stays as it is until the
    // user moves the slider.
    m_slider->setValue(Value());
    m_popup->resize(std::max(width(), 160), m_popup->sizeHint().height());
    // The pop-up is a window of its own and is placed in screen coordinates.
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
    // The slider needs the focus for its keys, Enter and Escape among them, to reach eventFilter.
    m_slider->setFocus();
}

void ucComboTrackbar::HideTrackbar()
{
    m_popup->hide();
    m_edit->setFocus();
}

bool ucComboTrackbar::eventFilter(QObject *watched, QEvent *event)
{
    // Enter and Escape close the trackbar, keeping the value it shows.
    if (watched == m_slider && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            HideTrackbar();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
