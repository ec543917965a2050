// The colour chooser WinApplyColor: remembered custom colours and the colour
// handed to the selected boxes.
#include "model/common_color.h"
#include "model/settings.h"
#include "windows/common_dialogs.h"
#include "platform/ini_file.h"
#include "tests/support/scripted_messages.h"
#include "platform/paths.h"
#include "tests/support/settings_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ColorChooserTest : public ProgramFolderTest, public BoxColorTarget
{
protected:
    void ApplyBoxColor(int code, uint32_t color) override { applied.append({code, color}); }
    QList<std::pair<int, uint32_t>> applied;
};

TEST_F(ColorChooserTest, FirstColourDialogOfARunFillsTheTableWith254)
{
    script->answerColor(QColor(255, 0, 0));
    EXPECT_EQ(WinApplyColor(255, *this), 0x0000FFu);
    ASSERT_EQ(script->log().size(), 1);
    const rf::ColorRequest &req = script->log()[0].color;
    ASSERT_EQ(req.customColors.size(), 16);
    for (const QColor &c : req.customColors)
        EXPECT_EQ(c, QColor(254, 254, 254));
    EXPECT_EQ(common::CustomColors, QByteArray(64, char(254)));
    const QString stored = GS(QStringLiteral("colordialog"), QStringLiteral("customcolors"), QString()).toString();
    EXPECT_EQ(stored.size(), 256);
    EXPECT_EQ(stored, RepeatText(QStringLiteral("00FE"), 64));
    EXPECT_TRUE(applied.isEmpty()); // 255 applies nothing
}

TEST_F(ColorChooserTest, StoredCustomColoursReadBackWhole)
{
    QString hex;
    for (int i = 0; i < 64; ++i)
        hex += ZHex(i * 4 + 3, 4);
    SS(QStringLiteral("colordialog"), QStringLiteral("customcolors"), hex);
    script->answerColor(QColor(1, 2, 3));
    EXPECT_EQ(WinApplyColor(255, *this), 0x030201u);
    ASSERT_EQ(common::CustomColors.size(), 64);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(uint8_t(common::CustomColors[i]), i * 4 + 3) << i;  // all 64 bytes, the last too
    EXPECT_EQ(script->log()[0].color.customColors[15], QColor(243, 247, 251));
    // Loaded once per run: a later change of the file is not read again.
    SS(QStringLiteral("colordialog"), QStringLiteral("customcolors"), QString());
    script->answerColor(QColor(1, 2, 3));
    WinApplyColor(255, *this);
    EXPECT_EQ(uint8_t(common::CustomColors[63]), 255);
}

TEST_F(ColorChooserTest, AcceptedColourIsAppliedToTheSelectedBoxes)
{
    script->answerColor(QColor(0x10, 0x20, 0x30)).answerColor(QColor(0x40, 0x50, 0x60));
    EXPECT_EQ(WinApplyColor(0, *this), 0x302010u);
    EXPECT_EQ(WinApplyColor(1, *this), 0x605040u);
    ASSERT_EQ(applied.size(), 2);
    EXPECT_EQ(applied[0], (std::pair<int, uint32_t>(1, 0x302010u)));  // back colour
    EXPECT_EQ(applied[1], (std::pair<int, uint32_t>(2, 0x605040u)));  // text colour
    // The dialog opens on the colour last chosen.
    EXPECT_EQ(script->log()[1].color.initial, QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(common::LastColor(), 0x605040u);
}

TEST_F(ColorChooserTest, CancelledDialogGivesZeroAndWritesNothing)
{
    QList<QColor> left(16, QColor(254, 254, 254));
    left[2] = QColor(9, 8, 7);
    script->answerCancel(rf::ScriptedMessages::Kind::Color, left);
    EXPECT_EQ(WinApplyColor(0, *this), 0u);
    EXPECT_TRUE(applied.isEmpty());
    EXPECT_FALSE(QFile::exists(iniPath()));
    // The table keeps what the dialog left: the changed colour with a zero
    // fourth byte, the others as they were.
    EXPECT_EQ(common::CustomColors.mid(8, 4), QByteArray("\x09\x08\x07\x00", 4));
    EXPECT_EQ(common::CustomColors.mid(4, 4), QByteArray(4, char(254)));
    script->answerColor(QColor(Qt::white));
    EXPECT_EQ(WinApplyColor(0, *this), 0xFFFFFFu);
    EXPECT_EQ(GS(QStringLiteral("colordialog"), QStringLiteral("customcolors"), QString()).toString().mid(32, 16),
              QStringLiteral("0009000800070000"));
}

} // namespace
