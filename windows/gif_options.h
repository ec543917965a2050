#pragma once
// The GIF options window `fGif` ("Opciones de la imagen GIF"): colour
// method (dither mode), transparent background, interlacing and comment.
// Its choices go straight into the GIF export's module-wide settings
// (mGIFSaveEx); "Aceptar" takes the comment, "Cancelar" (or closing the
// window otherwise) marks the settings cancelled. Every opening selects
// "Ordenados" and ticks the interlacing.
#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QRadioButton;

namespace rf {

class GifOptionsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit GifOptionsDialog(bool eMenu = false, QWidget *parent = nullptr);

    Q_INVOKABLE void oDither_Click(int Index);
    Q_INVOKABLE void cTransparent_Click();
    Q_INVOKABLE void cInterlaced_Click();
    Q_INVOKABLE void command1_Click();
    Q_INVOKABLE void command2_Click();

    QRadioButton *oDither(int i) const { return m_dither[i]; }
    QCheckBox *cTransparent() const { return m_transparent; }
    QCheckBox *cInterlaced() const { return m_interlaced; }
    QPlainTextEdit *tComment() const { return m_comment; }

    // The system's close keystroke counts as "Cancelar".
    void reject() override;

private:
    QRadioButton *m_dither[3] = {};
    QCheckBox *m_transparent = nullptr;
    QCheckBox *m_interlaced = nullptr;
    QPlainTextEdit *m_comment = nullptr;
    bool m_done = false;
};

} // namespace rf
