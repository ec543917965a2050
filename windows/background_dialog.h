#pragma once
// The background window `gr` ("Fondo"): the 43 gradient presets of the
// renderer, each with a small preview. Choosing an entry stores its index
// in SelGradient and redraws the page; the window stays open so that one
// preset after another can be tried. "Restablecer" takes the gradient away;
// "Blanco" also makes the page control white and closes the window.
#include "model/document.h"
#include "windows/property_host.h"

#include <QDialog>
#include <QImage>

class QListWidget;

namespace rf {

class BackgroundDialog : public QDialog
{
    Q_OBJECT
public:
    BackgroundDialog(Document &doc, PropertyHost &host, QWidget *parent = nullptr);

    // Entry `index` chosen (by mouse or keyboard).
    Q_INVOKABLE void List1_Click(int index);
    Q_INVOKABLE void label1_Click();
    Q_INVOKABLE void label2_Click();
    Q_INVOKABLE void hp1_Click();
    QListWidget *List1() const { return m_list; }

    // The preview of preset `index` as the renderer paints it, w x h pixels.
    static QImage Preview(int index, int w, int h);

private:
    Document &m_doc;
    PropertyHost &m_host;
    QListWidget *m_list = nullptr;
};

} // namespace rf
