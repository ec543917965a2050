#pragma once
// The window `jp` ("Configuración de JPG"): quality, comment and, once
// widened with `more`, the sampling of the luminance and a grey-scale
// box. "Comprimir" hands the choices and `QueryPath` to GuardarJPG and
// closes the window; "Cancelar" closes it and writes nothing. Every showing
// starts anew: quality 100, "2:2  [Defecto]", colour, the comment of the
// language file and the narrow width.
#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;

namespace rf {

// What the window asks of the main window.
class JpegOptionsHost
{
public:
    virtual ~JpegOptionsHost() = default;
    // `Form1.GuardarJPG(Ruta, calidad, subSample, grayScale, lComment)`.
    virtual void GuardarJPG(const QString &Ruta, int calidad, const QString &subSample, bool grayScale,
                            const QString &lComment) = 0;
    // `Form1.Ayuda(Tema, SegundaLinea)`.
    virtual void Ayuda(const QString &Tema, bool SegundaLinea) = 0;
};

class JpegOptionsDialog : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString QueryPath READ QueryPath WRITE setQueryPath)

public:
    JpegOptionsDialog(JpegOptionsHost &host, bool eMenu, QWidget *parent = nullptr);

    QString QueryPath() const { return m_queryPath; }
    void setQueryPath(const QString &path) { m_queryPath = path; }

    // The items of the sampling list, in order.
    static QStringList SubSampleItems();

    Q_INVOKABLE void Check1_Click();
    Q_INVOKABLE void command1_Click();
    Q_INVOKABLE void command2_Click();
    Q_INVOKABLE void more_Click();
    Q_INVOKABLE void hp1_Click();

    QScrollBar *HScroll1() const { return m_hscroll; }
    QPlainTextEdit *Text1() const { return m_text1; }
    QComboBox *cboSubSample() const { return m_cbo; }
    QCheckBox *Check1() const { return m_check1; }
    QPushButton *more() const { return m_more; }

private:
    JpegOptionsHost &m_host;
    bool m_eMenu;  // the enhanced dialog look
    QString m_queryPath;
    QScrollBar *m_hscroll = nullptr;
    QPlainTextEdit *m_text1 = nullptr;
    QComboBox *m_cbo = nullptr;
    QCheckBox *m_check1 = nullptr;
    QPushButton *m_more = nullptr;
};

} // namespace rf
