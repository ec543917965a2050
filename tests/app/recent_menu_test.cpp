// The "Reabrir" menu items filled from the recent-file list.
#include "app/recent_menu.h"

#include "docfile/recent_files.h"
#include "export/bitmap_export.h"
#include "model/settings.h"
#include "platform/ini_file.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QStyle>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace rf {
namespace {

// Each test gets its own program folder (and so its own settings file).
struct RecentFixture : ::testing::Test
{
    QTemporaryDir folder;
    QByteArray oldProgramDir;
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        oldProgramDir = qgetenv("RAMIFLOXIA_PROGRAM_DIR");
        qputenv("RAMIFLOXIA_PROGRAM_DIR", folder.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("RAMIFLOXIA_PROGRAM_DIR", oldProgramDir); }
    QString Stored(int key) const
    {
        return IniFile::read(SettingsFilePath(), QStringLiteral("recent"), QString::number(key));
    }
};

TEST_F(RecentFixture, MenuItemsShowNamesPicturesAndTags)
{
    QMenu reabrir;
    QList<QAction *> mRa;
    for (int i = 0; i < 4; ++i) {
        mRa.append(reabrir.addAction(QStringLiteral("old %1").arg(i)));
        mRa.last()->setObjectName(QStringLiteral("mRa(%1)").arg(i));
    }

    // No section "recent": empty captions and tags.
    ActualizarRecientes(mRa, &reabrir);
    for (QAction *a : mRa) {
        EXPECT_EQ(a->text(), QString());
        EXPECT_EQ(RecentTag(a), QString());
    }

    QImage preview(120, 90, QImage::Format_RGB32);
    preview.fill(QColor(20, 120, 200));
    const QString bmp = folder.filePath(QStringLiteral("plan.thm"));
    ASSERT_TRUE(WriteBmpFile(bmp, preview));
    NuevoReciente(QStringLiteral("/docs/semi;colon.qzm"), QString());
    NuevoReciente(QStringLiteral("/docs/missing-picture.qzm"), folder.filePath(QStringLiteral("none.thm")));
    NuevoReciente(QStringLiteral("/docs/plan.qzm"), bmp);
    ActualizarRecientes(mRa, &reabrir);

    EXPECT_EQ(mRa[0]->text(), QString());  // shown as its picture
    EXPECT_EQ(mRa[0]->icon().pixmap(QSize(120, 120)).size(), QSize(120, 90));
    EXPECT_EQ(RecentTag(mRa[0]), QStringLiteral("/docs/plan.qzm"));
    EXPECT_GE(reabrir.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &reabrir), 120);
    EXPECT_GE(reabrir.actionGeometry(mRa[0]).height(), 90);  // the item is as tall as its picture
    // A picture that does not load leaves the file name.
    EXPECT_EQ(mRa[1]->text(), QStringLiteral("missing-picture.qzm"));
    EXPECT_TRUE(mRa[1]->icon().isNull());
    EXPECT_EQ(mRa[2]->text(), QStringLiteral("semi;colon.qzm"));
    EXPECT_EQ(RecentTag(mRa[2]), QStringLiteral("/docs/semi;colon.qzm"));
    EXPECT_EQ(RecentTag(mRa[3]), QString());
    EXPECT_EQ(RecentTag(nullptr), QString());
}

}  // namespace
}  // namespace rf
