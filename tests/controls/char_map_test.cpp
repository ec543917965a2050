// The character map grid and its window.
#include "controls/char_map.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(CharMap, CellsHoldCodesZeroTo254AndTheGridKeepsItsSize)
{
    // Cells are 16 pixels square, fifteen to a row, so a code is row * 15 + column. The point
    // (229, 261) lies in column 14, row 16, which gives 16 * 15 + 14 = 254, and (48, 32) gives 2 *
    // 15 + 3 = 33.
    EXPECT_EQ(ctlCharMap::CodeAt(QPoint(0, 0)), 0);
    EXPECT_EQ(ctlCharMap::CodeAt(QPoint(14 * 16 + 5, 16 * 16 + 5)), 254);
    EXPECT_EQ(ctlCharMap::CodeAt(QPoint(3 * 16, 2 * 16)), 33);
    EXPECT_EQ(ctlCharMap::CodeAt(QPoint(-1, 3)), -1);
    // x = 240 is the first pixel past the fifteenth column. Without a bounds check the formula
    // would yield 15, the code of the first cell in the next row.
    EXPECT_EQ(ctlCharMap::CodeAt(QPoint(15 * 16, 3)), -1);
    EXPECT_EQ(ctlCharMap::CharOf(65), QStringLiteral("A"));
    EXPECT_EQ(ctlCharMap::CharOf(0x80), QString(QChar(0x20AC)));  // the euro sign of the code page
    EXPECT_TRUE(ctlCharMap::CharOf(255).isEmpty());
    ctlCharMap m;
    // Fifteen columns by seventeen rows of 16 pixels; the resize below must leave this unchanged.
    EXPECT_EQ(m.size(), QSize(240, 272));
    m.resize(100, 100);
    EXPECT_EQ(m.size(), QSize(240, 272));
}

TEST(CharMap, MoveReportsAndReleaseClicksWithAnyButton)
{
    ctlCharMap m;
    QSignalSpy sel(&m, &ctlCharMap::CharSel);
    QSignalSpy click(&m, &ctlCharMap::CharClick);
    // Column 2, row 1, hence code 15 + 2 = 17; the marker is that cell's top left corner, (32,
    // 16).
    QMouseEvent move(QEvent::MouseMove, QPointF(2 * 16 + 3, 1 * 16 + 3), QPointF(), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&m, &move);
    ASSERT_GE(sel.count(), 1);
    EXPECT_EQ(sel.last()[0].toInt(), 17);
    EXPECT_EQ(m.HoverMarker(), QPoint(32, 16));
    QTest::mouseClick(&m, Qt::RightButton, {}, QPoint(16 + 1, 1));
    ASSERT_EQ(click.count(), 1);
    EXPECT_EQ(click.last()[0].toInt(), 1);
    EXPECT_EQ(m.SelectionMarker(), QPoint(16, 0));
}

TEST(CharMap, WindowInsertsAtTheCaretAndNothingWhenTheFieldIsGone)
{
    QPlainTextEdit edit(QStringLiteral("xy"));
    QPlainTextEdit *target = &edit;
    // The lambda captures the pointer by reference, so clearing target later changes what the
    // window gets from it.
    CharMapWindow w(nullptr, QStringLiteral("DejaVu Sans"), [&target] { return target; });
    EXPECT_EQ(w.objectName(), QStringLiteral("ch"));
    QTextCursor c = edit.textCursor();
    c.setPosition(2);
    // textCursor() returns a copy, so moving c has no effect on the editor until it is set back.
    edit.setTextCursor(c);
    w.Insert(65);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("xyA"));
    c.setPosition(0);
    edit.setTextCursor(c);
    w.Insert(66);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("BxyA"));
    EXPECT_EQ(edit.textCursor().position(), 1);
    target = nullptr;
    w.Insert(67);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("BxyA"));
    // Moving over a cell shows it large in the preview.
    emit w.charmap()->CharSel(90);
    EXPECT_EQ(w.cpreview()->text(), QStringLiteral("Z"));
}
