// The dialog helpers: open-file and font dialogs through the message
// service, the enhanced dialog look and top-most windows.
#include "windows/common_dialogs.h"
#include "platform/message_service.h"

#include <QDialog>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(DialogHelpers, DialogsGoThroughTheMessageService)
{
    auto script = std::make_shared<rf::ScriptedMessages>();
    rf::ScopedMessageHandler guard(script);
    script->answerOpenFile(QStringLiteral(" /tmp/pic.png "))
        .answerCancel(rf::ScriptedMessages::Kind::OpenFile)
        .answerFont(QFont(QStringLiteral("DejaVu Serif"), 20))
        .answerCancel(rf::ScriptedMessages::Kind::Font);

    EXPECT_EQ(pobos::ShowOpenDialog(nullptr, QStringLiteral("Buscar archivo"), QStringLiteral("/tmp")),
              QStringLiteral("/tmp/pic.png"));
    EXPECT_EQ(pobos::ShowOpenDialog(nullptr, QStringLiteral("Buscar archivo"), QStringLiteral("/tmp")), QString());
    EXPECT_EQ(pobos::ShowFontDialog(nullptr), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(pobos::ShowFontDialog(nullptr), QString());

    const auto &log = script->log();
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[0].title, QStringLiteral("Buscar archivo"));
    EXPECT_EQ(log[0].file.folder, QStringLiteral("/tmp"));
    EXPECT_EQ(log[0].file.filter, QStringLiteral("All Files (*)"));
    EXPECT_EQ(log[2].font.initial.family(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(log[2].font.initial.pointSize(), 12);
    EXPECT_EQ(log[2].font.minPointSize, 10);
    EXPECT_EQ(log[2].font.maxPointSize, 72);
}

class DialogLook : public ::testing::Test
{
protected:
    QDialog dialog;
    QPushButton *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    QGroupBox *frame = new QGroupBox(&dialog);
    QPushButton *nested = new QPushButton(QStringLiteral("Nested"), frame);
    QLabel *sel = new QLabel(&dialog);
    QLabel *other = new QLabel(&dialog);
    QPixmap marker{8, 8};

    void SetUp() override
    {
        sel->setObjectName(QStringLiteral("sel"));
        other->setObjectName(QStringLiteral("Sel"));
        marker.fill(Qt::red);
    }
};

TEST_F(DialogLook, OffLeavesTheDialogAsDesigned)
{
    modMisc::ApplyDialogLook(&dialog, false, &marker);
    EXPECT_FALSE(ok->isFlat());
    EXPECT_FALSE(nested->isFlat());
    EXPECT_TRUE(sel->pixmap().isNull());
}

TEST_F(DialogLook, OnMakesButtonsFlatAndShowsTheMarker)
{
    modMisc::ApplyDialogLook(&dialog, true, &marker);
    EXPECT_TRUE(ok->isFlat());
    EXPECT_TRUE(nested->isFlat());
    EXPECT_EQ(sel->pixmap().toImage(), marker.toImage());
    EXPECT_TRUE(other->pixmap().isNull()); // the name compares exactly
    modMisc::ApplyDialogLook(nullptr, true);
}

TEST(ModMisc, SetTopMostKeepsTheWindowWhereItWas)
{
    QWidget w;
    w.setGeometry(40, 50, 200, 100);
    w.show();
    const QRect before = w.geometry();
    modMisc::SetTopMost(&w);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.geometry().size(), before.size());
    modMisc::SetTopMost(nullptr);
}

} // namespace
