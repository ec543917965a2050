// The page's mouse and keys over a window of the test's own: PageInput asks
// only its PageInputHost, so the band, link mode, the pan and the keys work
// with no main window at all.
#include "app/page_input.h"
#include "app/page_input_host.h"
#include "app/page_widget.h"
#include "model/codes.h"
#include "model/document.h"
#include "model/editing.h"

#include <QScrollBar>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Stands in for the main window: answers come from plain fields a test sets beforehand, and calls
// that should be observed are appended to lists, so a test can check their order and number as
// well as their arguments.
class FakeHost final : public PageInputHost
{
public:
    // Real Qt widgets, so a QApplication must exist before a host is constructed.
    QWidget client;
    QScrollBar hs{Qt::Horizontal};
    QScrollBar vs{Qt::Vertical};
    bool linkMode = false;
    QVariant linkSource;
    bool magnet = false;
    QList<int> banded;
    int growth = 0;
    QList<int> redraws;
    QList<bool> pans;
    QList<int> keys;

    QWidget *ClientArea() override { return &client; }
    QRect FrameGeometry() override { return QRect(0, 0, 800, 600); }
    int ToolbarHeight() override { return 30; }
    QScrollBar *HScroll() override { return &hs; }
    QScrollBar *VScroll() override { return &vs; }
    float ContLeft() override { return 0; }
    float ContTop() override { return 0; }
    // Ignored, while ContLeft and ContTop stay 0, so a pan shows only in the scroll bars.
    void MoveCont(float, float) override {}
    void PanPointer(bool panning) override { pans << panning; }
    void SetPointerImage(PointerImage) override {}
    // Null for every index: there are no box widgets here, so box state is read from the
    // document's records.
    qzmBox *Box(int) override { return nullptr; }
    void Redraw(int NumOpt) override { redraws << NumOpt; }
    void ComprobarEspacio() override {}
    void CuadroKeyEvent(int KeyCode) override { keys << KeyCode; }
    bool LinkMode() override { return linkMode; }
    void SetLinkMode(bool on) override { linkMode = on; }
    QVariant LinkSource() override { return linkSource; }
    bool MagnetOn() override { return magnet; }
    // This and PageGrowth return references, so what the caller writes lands directly in the
    // fields the tests read.
    QList<int> &BandedBoxes() override { return banded; }
    int &PageGrowth() override { return growth; }
    void OpenBoxDialog() override {}
    void ShowBoxFont(int) override {}
    std::unique_ptr<rf::EditingHost> MakeEditingHost() override { return nullptr; }
    QWidget *MessageParent() override { return &client; }
};

class PageInputOverAnyWindow : public ::testing::Test
{
protected:
    rf::Document doc;
    FakeHost host;
    PageWidget page;
    // Declared last so that it is destroyed first, before the document, host and page it was built
    // on.
    std::unique_ptr<PageInput> input;

    void SetUp() override
    {
        page.resize(800, 600);
        input = std::make_unique<PageInput>(doc, host, &page, nullptr);
    }
    // Adds a visible box of 600 x 300 twips (40 x 20 pixels at 15 twips each) and returns its
    // index.
    int AddBox(float left, float top)
    {
        const int n = doc.AddBoxFromBox0();
        doc.SetBoxValue(n, rf::BoxProp::Visible, true);
        doc.SetBoxValue(n, rf::BoxProp::Left, left);
        doc.SetBoxValue(n, rf::BoxProp::Top, top);
        doc.SetBoxValue(n, rf::BoxProp::Width, 600.f);
        doc.SetBoxValue(n, rf::BoxProp::Height, 300.f);
        // BorderStyle 1 marks a selected box, so each box starts unselected.
        doc.SetBoxValue(n, rf::BoxProp::BorderStyle, 0);
        return n;
    }
};

TEST_F(PageInputOverAnyWindow, BandInLinkModeLinksTheBandedBoxesAndRedrawsOnce)
{
    const int a = AddBox(3000, 3000);
    const int b = AddBox(4500, 3000);
    host.linkMode = true;
    host.linkSource = 0;
    // The press is 30 twips (2 pixels) outside box a's corner, so it starts a band instead of
    // landing on the box.
    input->PageMouseDown(1, 0, 2970, 2970);
    EXPECT_TRUE(input->Banding());
    // The band now encloses both boxes: b, the farther one, ends at 5100 across and 3300 down.
    input->PageMouseMove(1, 0, 6000, 3900);
    input->PageMouseUp(1, 0, 6000, 3900);
    EXPECT_FALSE(input->Banding());
    EXPECT_EQ(host.banded, QList<int>({a, b}));
    // Each link is "source,target": source 0 comes from linkSource, with one entry per banded box.
    EXPECT_EQ(doc.lista(), QStringList({QStringLiteral("0,%1").arg(a), QStringLiteral("0,%1").arg(b)}));
    EXPECT_FALSE(host.linkMode);
    // One redraw for the whole band, although two links were made.
    EXPECT_EQ(host.redraws, QList<int>({rf::kRedrawOrdinary}));
}

TEST_F(PageInputOverAnyWindow, ClickOnTheEmptyPageLeavesLinkModeArmedWithoutARedraw)
{
    const int a = AddBox(3000, 3000);
    // Selected beforehand, so HaySele() turning false shows that the click cleared the selection.
    doc.SetBoxValue(a, rf::BoxProp::BorderStyle, 1);
    host.linkMode = true;
    input->PageMouseDown(1, 0, 9000, 9000);
    input->PageMouseUp(1, 0, 9000, 9000);
    EXPECT_FALSE(doc.HaySele());
    EXPECT_TRUE(host.linkMode);
    EXPECT_TRUE(host.redraws.isEmpty());
}

TEST_F(PageInputOverAnyWindow, MiddleButtonPansTheWindowsScrollBarsAndGivesThePointerBack)
{
    // The ranges come first because a scroll bar clamps its value: under the default maximum of
    // 99, 500 would become 99.
    host.hs.setRange(0, 1000);
    host.vs.setRange(0, 1000);
    host.hs.setValue(500);
    host.vs.setValue(500);
    input->PageMouseDown(4, 0, 1500, 1500);
    EXPECT_TRUE(input->Panning());
    // The page follows the pointer: 10 pixels right and 4 down scroll back.
    input->PageMouseMove(4, 0, 1500 + 150, 1500 + 60);
    EXPECT_EQ(host.hs.value(), 490);
    EXPECT_EQ(host.vs.value(), 496);
    input->PageMouseUp(4, 0, 1650, 1560);
    EXPECT_FALSE(input->Panning());
    EXPECT_EQ(host.pans, QList<bool>({true, false}));
    EXPECT_TRUE(host.redraws.isEmpty());
}

TEST_F(PageInputOverAnyWindow, KeysOnThePageAndOnABoxGoToTheSelectionsKeys)
{
    input->PageKeyDown(37, 0);
    // The box index comes first here, so 46 is the key; both handlers end in the host's
    // CuadroKeyEvent.
    input->BoxKeyDown(0, 46, 0);
    EXPECT_EQ(host.keys, QList<int>({37, 46}));
}

} // namespace
