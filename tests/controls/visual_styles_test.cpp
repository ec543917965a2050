// Visual-style support: the decision taken once from the running style, the
// fix-up of frames and picture buttons, and the hot and painted marks.
#include "controls/visual_styles.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

QIcon Picture()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::blue);
    return QIcon(pm);
}

// Runs the body with the application on another style, then puts the old
// one back and lets the next query decide again.
class OnStyle
{
public:
    explicit OnStyle(const char *name) : m_old(QApplication::style()->name())
    {
        mdXpThemeSupport::ResetForTest();
        QApplication::setStyle(QStyleFactory::create(QString::fromLatin1(name)));
    }
    ~OnStyle()
    {
        QApplication::setStyle(QStyleFactory::create(m_old));
        mdXpThemeSupport::ResetForTest();
    }

private:
    QString m_old;
};

} // namespace

TEST(VisualStyles, DecidedOnceFromTheRunningStyle)
{
    {
        OnStyle fusion("Fusion");
        EXPECT_TRUE(mdXpThemeSupport::IsVisualStyleActive());
        // A style changed later does not change the decision of the run.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
        EXPECT_TRUE(mdXpThemeSupport::IsVisualStyleActive());
    }
    {
        OnStyle plain("Windows");
        EXPECT_FALSE(mdXpThemeSupport::IsVisualStyleActive());
        mdXpThemeSupport::InitVisualStyles();
        EXPECT_TRUE(mdXpThemeSupport::VisualStylesInitialised());  // marked done even without styles
    }
    EXPECT_TRUE(mComCtrls::InitComCtrls());
}

TEST(VisualStyles, WithoutStylesTheFixUpChangesNothing)
{
    OnStyle plain("Windows");
    QWidget dialog;
    auto *frame = new QGroupBox(&dialog);
    frame->setAutoFillBackground(true);
    auto *button = new QPushButton(&dialog);
    button->setIcon(Picture());
    EXPECT_FALSE(mdXpThemeSupport::FixThemeSupport(dialog.findChildren<QWidget *>()));
    EXPECT_TRUE(frame->autoFillBackground());
    EXPECT_FALSE(mdXpThemeSupport::IsHooked(button));
}

TEST(VisualStyles, FramesLetTheParentShowAndPictureButtonsAreHooked)
{
    OnStyle fusion("Fusion");
    QWidget dialog;
    auto *group = new QGroupBox(&dialog);
    auto *plainFrame = new QFrame(&dialog);
    auto *label = new QLabel(&dialog);  // a frame by class, but a picture box here
    for (QWidget *w : {static_cast<QWidget *>(group), static_cast<QWidget *>(plainFrame),
                       static_cast<QWidget *>(label)})
        w->setAutoFillBackground(true);
    auto *push = new QPushButton(QStringLiteral("Texto"), &dialog);
    auto *pictured = new QPushButton(&dialog);
    pictured->setIcon(Picture());
    auto *toggle = new QToolButton(&dialog);
    toggle->setCheckable(true);
    toggle->setIcon(Picture());
    auto *check = new QCheckBox(group);
    check->setIcon(Picture());

    EXPECT_TRUE(mdXpThemeSupport::FixThemeSupport(dialog.findChildren<QWidget *>()));
    EXPECT_FALSE(group->autoFillBackground());
    EXPECT_FALSE(plainFrame->autoFillBackground());
    EXPECT_TRUE(label->autoFillBackground());
    EXPECT_FALSE(mdXpThemeSupport::IsHooked(push));
    for (QWidget *b : {static_cast<QWidget *>(pictured), static_cast<QWidget *>(toggle),
                       static_cast<QWidget *>(check)}) {
        EXPECT_TRUE(mdXpThemeSupport::IsHooked(b));
        EXPECT_TRUE(b->testAttribute(Qt::WA_Hover));  // the style draws the hot look
    }

    // "Hot" follows the mouse; "Painted" is set by the first paint and stays.
    EXPECT_FALSE(mdXpThemeSupport::GetHotProp(pictured));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(pictured, &enter);
    EXPECT_TRUE(mdXpThemeSupport::GetHotProp(pictured));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(pictured, &leave);
    EXPECT_FALSE(mdXpThemeSupport::GetHotProp(pictured));
    EXPECT_FALSE(mdXpThemeSupport::GetPaintedProp(pictured));
    dialog.show();
    pictured->grab();
    EXPECT_TRUE(mdXpThemeSupport::GetPaintedProp(pictured));

    // A second fix-up does not hook twice.
    EXPECT_TRUE(mdXpThemeSupport::FixThemeSupport(dialog.findChildren<QWidget *>()));
    EXPECT_TRUE(mdXpThemeSupport::IsHooked(pictured));
}

TEST(VisualStyles, ColoursAndLengths)
{
    EXPECT_EQ(mdXpThemeSupport::ResolveColor(0x123456), 0x123456);
    const QColor hl = QApplication::palette().color(QPalette::Highlight);
    EXPECT_EQ(mdXpThemeSupport::ResolveColor(qint32(0x8000000Du)),
              qint32(hl.red() | (hl.green() << 8) | (hl.blue() << 16)));
    EXPECT_EQ(mdXpThemeSupport::HimetricToPixels(2540), 96);
    EXPECT_EQ(mdXpThemeSupport::HimetricToPixels(423), 16);
}
