// The main window's side of the page's mouse and keys (app/page_input_host.h).
#include "app/box_edit_dialog.h"
#include "app/main_window.h"
#include "app/page_input_host.h"
#include "app/ventanas.h"
#include "app/window_host.h"
#include "model/editing.h"
#include "platform/dispatch.h"

#include <QScrollBar>

// Answers the page's input code on behalf of one Form1 and keeps no state of its own beyond a
// reference to it. Most requests go straight to the form, while the box dialog opens through the
// form's window host and the font bar is looked up by name. Link mode, the banded boxes and the
// page growth stay in the form's fields, so a change made through here is seen at once by whatever
// else reads them.
class FormPageInputHost final : public PageInputHost
{
public:
    explicit FormPageInputHost(Form1 &form) : m_form(form) {}

    QWidget *ClientArea() override { return m_form.clientArea(); }
    QRect FrameGeometry() override { return m_form.frameGeometry(); }
    int ToolbarHeight() override { return m_form.toolbar()->height(); }
    QScrollBar *HScroll() override { return m_form.hs(); }
    QScrollBar *VScroll() override { return m_form.vs(); }
    float ContLeft() override { return m_form.ContLeft(); }
    float ContTop() override { return m_form.ContTop(); }
    void MoveCont(float left, float top) override { m_form.MoveCont(left, top); }
    void PanPointer(bool panning) override
    {
        m_form.setMousePointer(panning ? Form1::PunteroSizeAll : Form1::PunteroCustom);
    }
    void SetPointerImage(PointerImage image) override
    {
        // There is no default case: an image added to the enum leaves the pointer unchanged until
        // it gets a case here.
        switch (image) {
        case PointerImage::Normal:
            m_form.setCustomPointerImage(Form1::ImagenPuntero::normalcur);
            break;
        case PointerImage::Resize:
            m_form.setCustomPointerImage(Form1::ImagenPuntero::resicon);
            break;
        case PointerImage::Select:
            m_form.setCustomPointerImage(Form1::ImagenPuntero::selicon);
            break;
        }
    }
    // May be null, as a box snapped to earlier can be gone by the release.
    qzmBox *Box(int index) override { return m_form.cuadro(index); }
    void Redraw(int NumOpt) override { m_form.RedibujarTodo(nullptr, false, NumOpt, false); }
    void ComprobarEspacio() override { m_form.ComprobarEspacio(); }
    void CuadroKeyEvent(int KeyCode) override { m_form.CuadroKeyEvent(KeyCode); }
    bool LinkMode() override { return m_form.m_linkMode; }
    void SetLinkMode(bool on) override { m_form.m_linkMode = on; }
    QVariant LinkSource() override { return m_form.m_linkSource; }
    bool MagnetOn() override { return m_form.m_magnetOn; }
    QList<int> &BandedBoxes() override { return m_form.m_bandedBoxes; }
    // A reference, so the caller can also reset it. Growth 2 scrolls to the right end, 1 to the
    // bottom and 3 to both.
    int &PageGrowth() override { return m_form.m_pageGrowth; }
    void OpenBoxDialog() override { BoxEditDialog::Abrir(m_form.windowHost().BoxEdit()); }
    void ShowBoxFont(int index) override
    {
        QWidget *ft = rf::Ventanas::Find(QStringLiteral("ft"));
        // Without a font bar the document is not read at all.
        if (!ft)
            return;
        // The font bar is a window plug-ins may stand in for: reached by name.
        const rf::BoxData &b = m_form.doc().Box(index);
        rf::DispatchError error;
        // The int cast drops any fraction, so a size of 8.25 would arrive as 8.
        rf::Dispatch::tryCall(ft, QStringLiteral("MostrarCuadro"),
                              {b.FontBold, b.FontItalic, b.FontUnderline, int(b.FontSize), b.ForeColor}, &error,
                              rf::CallKind::Method);
    }
    std::unique_ptr<rf::EditingHost> MakeEditingHost() override { return MakeFormEditingHost(m_form); }
    QWidget *MessageParent() override { return &m_form; }

private:
    // Not owned: the form must outlive this host.
    Form1 &m_form;
};

std::unique_ptr<PageInputHost> MakeFormPageInputHost(Form1 &form)
{
    return std::make_unique<FormPageInputHost>(form);
}
