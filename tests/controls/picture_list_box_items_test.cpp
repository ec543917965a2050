// The picture list's item operations by number (removing, exchanging,
// reading and writing one field) and the pointer events it reports.
#include "controls/picture_list_box.h"
#include "platform/dispatch.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Items : ::testing::Test
{
    fsImgListBox box;
    void SetUp() override
    {
        box.NewBorderStyle(0);
        box.NewItemHeight(20);
        box.resize(200, 100);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    }
    void Fill(int n)
    {
        for (int i = 0; i < n; ++i)
            box.AddItem(QString::number(i), QImage(), false);
        box.Refresh();
    }
    QStringList Captions() const
    {
        QStringList out;
        for (int i = 0; i <= box.ListCount(); ++i)
            out << box.list(i);
        return out;
    }
};

} // namespace

// The error number a call by name reports, 0 when it succeeds.
int ErrorByName(QObject *o, const char *name, const QVariantList &args)
{
    rf::DispatchError e;
    return rf::Dispatch::tryCall(o, QString::fromLatin1(name), args, &e) ? 0 : e.number;
}

TEST_F(Items, RemoveItemMovesLaterItemsUpAndRefusesWhatItCannotRemove)
{
    // What cannot be removed is out of range (error 9) to the caller.
    EXPECT_EQ(ErrorByName(&box, "RemoveItem", {0}), 9);  // empty list
    Fill(5);
    box.setSelected(4);
    EXPECT_EQ(ErrorByName(&box, "RemoveItem", {1}), 0);
    EXPECT_EQ(Captions(), (QStringList{"0", "2", "3", "4"}));
    EXPECT_EQ(box.Selected(), 4);  // not adjusted
    EXPECT_EQ(ErrorByName(&box, "RemoveItem", {99}), 0);  // above the last: the last goes
    EXPECT_EQ(Captions(), (QStringList{"0", "2", "3"}));
    EXPECT_EQ(ErrorByName(&box, "RemoveItem", {-1}), 9);
    EXPECT_EQ(Captions(), (QStringList{"0", "2", "3"}));
    EXPECT_EQ(ErrorByName(&box, "RemoveItem", {0}), 0);
    EXPECT_EQ(ErrorByName(&box, "RemoveItem", {0}), 0);
    EXPECT_EQ(ErrorByName(&box, "RemoveItem", {0}), 9);  // the only remaining item stays
    EXPECT_EQ(Captions(), (QStringList{"3"}));
    // Called directly the same error comes out.
    EXPECT_THROW(box.RemoveItem(0), rf::DispatchError);
}

TEST_F(Items, MoveItemExchangesTwoItems)
{
    Fill(6);
    EXPECT_EQ(ErrorByName(&box, "MoveItem", {2, 5}), 0);
    EXPECT_EQ(Captions(), (QStringList{"0", "1", "5", "3", "4", "2"}));
    for (const auto &[from, to] : {std::pair{2, 6}, {-1, 0}, {0, -1}, {6, 0}})
        EXPECT_EQ(ErrorByName(&box, "MoveItem", {from, to}), 9) << from << " " << to;
    EXPECT_EQ(Captions(), (QStringList{"0", "1", "5", "3", "4", "2"}));
}

TEST_F(Items, TextByNameIsTheSelectedCaptionOrOutOfRange)
{
    EXPECT_EQ(ErrorByName(&box, "Text", {}), 9);  // empty list
    Fill(3);
    box.setSelected(1);
    EXPECT_EQ(rf::Dispatch::call(&box, QStringLiteral("Text")).toString(), QStringLiteral("1"));
    EXPECT_EQ(rf::Dispatch::call(&box, QStringLiteral("text")).toString(), QStringLiteral("1"));
    for (int selected : {-1, 3}) {
        box.setSelected(selected);
        EXPECT_EQ(ErrorByName(&box, "Text", {}), 9) << selected;
    }
}

TEST_F(Items, SetValueAndGetValueByFieldNumber)
{
    Fill(2);
    QImage icon(4, 4, QImage::Format_RGB32);
    icon.fill(Qt::blue);
    box.SetValue(1, 0, QStringLiteral("uno"));
    box.SetValue(1, 1, icon);
    box.SetValue(1, 2, true);
    EXPECT_EQ(box.GetValue(1, 0).toString(), QStringLiteral("uno"));
    EXPECT_EQ(box.GetValue(1, 1).value<QImage>(), icon);
    EXPECT_TRUE(box.GetValue(1, 2).toBool());
    EXPECT_TRUE(box.value(1));
    // Outside the list or of the wrong kind: nothing changes.
    box.SetValue(5, 0, QStringLiteral("x"));
    box.SetValue(0, 1, QStringLiteral("no es una imagen"));
    EXPECT_TRUE(box.icon(0).isNull());
    EXPECT_FALSE(box.GetValue(5, 0).isValid());
    EXPECT_FALSE(box.GetValue(0, 9).isValid());
}

TEST_F(Items, PointerEventsReportListCoordinatesAfterTheSelection)
{
    Fill(10);  // 5 rows visible
    box.Scroll(3);
    QSignalSpy down(&box, &fsImgListBox::mouseDown);
    QSignalSpy up(&box, &fsImgListBox::MouseUp);
    int selectedAtDown = -2;
    QObject::connect(&box, &fsImgListBox::mouseDown, &box, [&] { selectedAtDown = box.Selected(); });
    QTest::mouseClick(&box, Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 45));
    ASSERT_EQ(down.count(), 1);
    ASSERT_EQ(up.count(), 1);
    EXPECT_EQ(selectedAtDown, 5);  // row 2 of the view, scrolled by 3
    const QList<QVariant> args = down.first();
    EXPECT_EQ(args.at(0).toInt(), 1);  // left button
    EXPECT_EQ(args.at(1).toInt(), 1);  // shift
    EXPECT_EQ(args.at(2).toInt(), 30);
    EXPECT_EQ(args.at(3).toInt(), 45 + 3 * 20);
}
