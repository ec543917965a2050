// The progress bar of a load shows the position now and then, not for
// every box: a repaint per box cost more than reading a big diagram.
#include "app/progress_throttle.h"
#include "docfile/document_file.h"
#include "model/document.h"

#include "form_fixture.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QProgressBar>

#include <gtest/gtest.h>

namespace {

TEST(ProgressThrottle, LetsAPositionThroughOncePerInterval)
{
    qint64 now = 1000;
    ProgressThrottle t(50, [&now] { return now; });
    t.Start();
    struct Step
    {
        qint64 at;
        bool due;
    };
    // The interval counts from the start and then from each position shown.
    const Step steps[] = {{1000, false}, {1049, false}, {1050, true}, {1051, false},
                          {1099, false}, {1100, true},  {1400, true}, {1420, false}};
    for (const Step &s : steps) {
        now = s.at;
        EXPECT_EQ(t.Due(), s.due) << s.at;
    }
    // A new load starts the interval again.
    now = 2000;
    t.Start();
    now = 2010;
    EXPECT_FALSE(t.Due());
}

class CountPaints : public QObject
{
public:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(o, e);
    }
    int paints = 0;
};

class LoadProgress : public FormFixture
{
};

TEST_F(LoadProgress, TheBarIsNotRepaintedForEveryBox)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    constexpr int kBoxes = 400;
    rf::Document doc;
    doc.ResetDefault();
    for (int i = 1; i < kBoxes; ++i)
        doc.AddBoxFromBox0();
    for (int i = 0; i < kBoxes; ++i) {
        rf::BoxData &b = doc.MutableBox(i);
        b.Left = float(240 + (i % 20) * 1500);
        b.Top = float(240 + (i / 20) * 600);
        b.Visible = true;
    }
    const QString path = dir.filePath(QStringLiteral("cuatrocientos.qzm"));
    ASSERT_TRUE(rf::GuardarEsquema(doc, path, false, {}));

    auto form = Started();
    auto *bar = form->findChild<QProgressBar *>(QStringLiteral("progreso"));
    ASSERT_TRUE(bar);
    CountPaints counter;
    bar->installEventFilter(&counter);
    QElapsedTimer clock;
    clock.start();
    form->CargarEsquema(path, 0);
    const qint64 elapsed = clock.elapsed();
    bar->removeEventFilter(&counter);

    ASSERT_EQ(form->doc().Count(), kBoxes);
    // At most one position a 50 ms (the first after 50 ms), with room for
    // the paints of showing the bar.
    EXPECT_LE(counter.paints, int(elapsed / 50) + 3) << elapsed << " ms";
    EXPECT_LT(counter.paints, kBoxes / 4);
    EXPECT_FALSE(bar->isVisible());
}

} // namespace
