#pragma once
// The box edit dialog `tx` ("Cuadro"): the text of a box, or a picture in
// its place, and its hyperlink. It edits the box it was opened for: a box
// deleted while the dialog is open closes it, and boxes moving down an
// index are followed. Nothing is written to the box until a confirming
// button; each confirming button redraws the page and closes the dialog.
#include "model/document.h"
#include "controls/char_map.h"
#include "controls/pic_scroll.h"

#include <QDialog>
#include <QImage>
#include <QPointer>

class BoxEditHost;
class ctlTabs;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class BoxEditDialog : public QDialog, public rf::DocumentObserver
{
    Q_OBJECT

public:
    BoxEditDialog(BoxEditHost &host, int boxIndex);
    ~BoxEditDialog() override;

    // Closes an open box dialog, then opens one for the current box.
    static BoxEditDialog *Abrir(BoxEditHost &host);

    int BoxIndex() const { return m_box; }
    // 1 text, 2 picture.
    int SelectedTab() const;

    ctlTabs *ctabs() const { return m_tabs; }
    QPlainTextEdit *Text1() const { return m_text1; }
    QLineEdit *Text2() const { return m_text2; }
    ucPicScroll *prev() const { return m_prev; }
    QFrame *Frame5() const { return m_frame5; }
    QRadioButton *enlace(int i) const { return m_enlace[i]; }
    QLineEdit *tenlace(int i) const { return m_tenlace[i]; }
    QPushButton *button(const QString &name) const;
    QCheckBox *cLink() const { return m_cLink; }
    CharMapWindow *CharMap() const { return m_charMap; }

    Q_INVOKABLE void image1_Click();   // OK
    Q_INVOKABLE void image2_Click();   // Cancel
    Q_INVOKABLE void image3_Click();   // transparent, then OK
    Q_INVOKABLE void p100_Click();
    Q_INVOKABLE void command1_Click(); // choose a picture
    Q_INVOKABLE void examinar_Click(int Index);
    Q_INVOKABLE void cSimb_Click();
    Q_INVOKABLE void hp1_Click();
    Q_INVOKABLE void cLinkBtn_Click();
    Q_INVOKABLE void WheelMove(bool bDown);

    // DocumentObserver: follows the box through deletions.
    void BoxReplaced(int index) override;
    void BoxRemoved(int index) override;
    void BoxAdded(int index) override;
    void BoxPropertyChanged(int index, rf::BoxProp prop) override;
    void BoxUpdateRequested(int index) override;
    void LinksChanged() override;
    void CurrentBoxChanged(int index) override;
    void PageSizeChanged() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Load();
    void ShowTab(int tab);
    bool Accept();
    void Finish();

    BoxEditHost &m_host;
    int m_box;
    int m_linkType = -1;    // empty at load: counts as 0
    bool m_linkEdited[3] = {};  // the field holds a target (typed, chosen or the box's)
    bool m_firstFocus = false;
    int m_runStart = -1;
    int m_runNext = -1;
    bool m_closing = false;

    ctlTabs *m_tabs = nullptr;
    QFrame *m_frame1 = nullptr;
    QFrame *m_frame2 = nullptr;
    QFrame *m_frame5 = nullptr;
    QPlainTextEdit *m_text1 = nullptr;
    QLineEdit *m_text2 = nullptr;
    ucPicScroll *m_prev = nullptr;
    QRadioButton *m_enlace[3] = {};
    QLineEdit *m_tenlace[3] = {};
    QCheckBox *m_cLink = nullptr;
    QPushButton *m_cLinkBtn = nullptr;
    QPointer<CharMapWindow> m_charMap;
};
