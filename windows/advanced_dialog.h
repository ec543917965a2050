#pragma once
// The advanced settings window `ad` ("Configuraciones avanzadas"): links,
// page background, shadows, easy mode and box borders on five tabs. Every
// control writes its document setting the moment the user changes it; there
// is no Cancel. Opening the window writes nothing: each control only shows
// the setting (within its range). "Previsualizar" redraws the page; closing
// redraws it once, and "Cerrar y aplicar cambios" once more after that.
// Modeless.
#include "model/document.h"
#include "windows/property_host.h"

#include <QDialog>
#include <QImage>

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class ctlColorSel;
class ctlTabs;
class ucUpDownBox;

namespace rf {

// The preview `Picture1`: a white picture with a persistent drawing, a
// parent box, two child boxes and two link lines from the children up.
class AdvancedPreview : public QWidget
{
    Q_OBJECT
public:
    explicit AdvancedPreview(QWidget *parent);
    // Boxes `Shape1` (parent), `Shape2`, `Shape3` in twips.
    QRectF Shape(int i) const;
    void Cls();
    // The soft shadow of box i drawn into the persistent drawing.
    void DibujarSombraSuave(int shape);
    void setLineStyle(int penStyle);
    void setLineColor(qint32 ole);
    void setPicture(const QImage &img);
    int LineStyle() const { return m_lineStyle; }
    qint32 LineColor() const { return m_lineColor; }
    const QImage &Drawing() const { return m_drawing; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FitDrawing();

    QImage m_picture;
    QImage m_drawing;
    int m_lineStyle = 1;
    qint32 m_lineColor = 0;
};

// `sf.DibujarRectRayado`: rows 15 twips apart from y to y + h in `colour`,
// the top and bottom rows cut by up to 15 twips at both ends; on `img` at
// 15 twips a pixel.
void DibujarRectRayado(QImage &img, double x, double y, double w, double h, QRgb colour);

class AdvancedDialog : public QDialog
{
    Q_OBJECT
public:
    AdvancedDialog(Document &doc, PropertyHost &host, QWidget *parent = nullptr);
    ~AdvancedDialog() override;

    int PaginaActual() const { return m_pagina; }
    ctlTabs *tabs() const { return m_tabs; }
    AdvancedPreview *Picture1() const { return m_preview; }

    // ---- the window's handlers (the controls call them; tests too) ----
    Q_INVOKABLE void xsel_Click(int Index);
    Q_INVOKABLE void incmn_Click(int Index);
    Q_INVOKABLE void xcolor_Click();
    Q_INVOKABLE void cUsarColorCuadro_Click();
    Q_INVOKABLE void cUsarQueCuadro_Click();
    Q_INVOKABLE void tipofondo_Click(int Index);
    Q_INVOKABLE void fondocolor_Click();
    Q_INVOKABLE void selimgfondo_Click();
    Q_INVOKABLE void command1_Click();
    Q_INVOKABLE void sombrat_Click(int Index);
    Q_INVOKABLE void shcfg_Click();
    Q_INVOKABLE void dibujarborde_Click();
    Q_INVOKABLE void westiloborde_Click();
    Q_INVOKABLE void wcolorborde_Click();
    Q_INVOKABLE void tabs_TabClick(int OldTab, int NewTab);
    Q_INVOKABLE void WheelMove(bool towardsUser);
    Q_INVOKABLE void cprev_Click();
    Q_INVOKABLE void image2_Click();
    Q_INVOKABLE void hp1_Click();
    // Shows the inclination menu below its button.
    Q_INVOKABLE void inclinacionmnu_Click();
    QMenu *incmenu() const { return m_incmenu; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void BuildLines(QFrame *page);
    void BuildBackground(QFrame *page);
    void BuildShadows(QFrame *page);
    void BuildEasy(QFrame *page);
    void BuildBorders(QFrame *page);
    void Form_Load();
    void Redraw();
    ucUpDownBox *UpDown(QWidget *page, const char *name, int min, int max, const QRect &r);

    Document &m_doc;
    PropertyHost &m_host;
    bool m_loading = true;
    bool m_closed = false;
    int m_pagina = 1;
    ctlTabs *m_tabs = nullptr;
    QFrame *m_frame[5] = {};
    AdvancedPreview *m_preview = nullptr;
    QRadioButton *m_xsel[5] = {};
    ucUpDownBox *m_anchura2linea = nullptr;
    ucUpDownBox *m_inclinacionorg = nullptr;
    QPushButton *m_inclinacionmnu = nullptr;
    QMenu *m_incmenu = nullptr;
    ucUpDownBox *m_uPAnchura = nullptr;
    ucUpDownBox *m_xsize = nullptr;
    ctlColorSel *m_xcolor = nullptr;
    QCheckBox *m_cUsarColorCuadro = nullptr;
    QComboBox *m_cUsarQueCuadro = nullptr;
    QRadioButton *m_tipofondo[3] = {};
    ctlColorSel *m_fondocolor = nullptr;
    QLineEdit *m_imgfondo = nullptr;
    QRadioButton *m_sombrat[3] = {};
    ucUpDownBox *m_radiofacil = nullptr;
    QCheckBox *m_dibujarborde = nullptr;
    ucUpDownBox *m_wgrosorborde = nullptr;
    QComboBox *m_westiloborde = nullptr;
    ctlColorSel *m_wcolorborde = nullptr;
};

} // namespace rf
