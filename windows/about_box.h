#pragma once
// The About box `ab`: a modeless tool window that shows the program as a
// small tree diagram (a root rectangle joined by lines to five information
// rectangles, one of them a viewport where the credits scroll upwards
// without end), the note on the backup copy, a close button and a hint
// label.
//
// Keys pressed while the hidden text field `Text1` has the focus go to a
// buffer; thirteen hidden words typed there act on the main window and the
// program's state. They reach the main window by name (rf::Dispatch): its
// controls and their BackColor, the boxes `cuadro` (BackColor, UsePicture,
// Caption, UBound), the link list `lista` (ListCount, List), `Ligar`,
// `RedibujarTodo`, the backup timer `CopiaSeguridad` (Enabled, Interval)
// and `CalidadLineasOrganicas`. Every step of a word runs with its errors
// ignored: a step that fails is skipped and the next one runs.
#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace rf {

class AboutShape;
class HyperlinkLabel;

class AboutBox : public QWidget
{
    Q_OBJECT

public:
    // `form` is the main window whose members the hidden words call; the
    // box belongs to `owner` (the main window when null).
    explicit AboutBox(QObject *form, QWidget *owner = nullptr);
    ~AboutBox() override;

    // The hidden words in the order they are checked.
    static const QStringList &PalabrasOcultas();
    // The character a key adds to the buffer, from its key code as the
    // window reports it (Qt key codes): the upper-case letter for a letter
    // key, the digit for a digit key, and for every other key a character
    // of its own that is never a letter.
    static QChar CaracterDeTecla(int qtKey);
    // The stored texts are kept scrambled: byte i of the UTF-8 text is
    // combined with (0x5A + 13 i) mod 256. The same step both ways.
    static QByteArray Mezclar(const QByteArray &bytes);

    // ---- the window's steps (its controls call them; tests too) ----
    Q_INVOKABLE void Form_Load();
    // Clears the drawing and paints the white background with the grey
    // gradient in the lower third, at the present size.
    Q_INVOKABLE void Form_Resize();
    // One step of the credits scroll.
    Q_INVOKABLE void Timer2_Timer();
    Q_INVOKABLE void command1_Click();
    // A key pressed in `Text1`: its character joins the buffer and every
    // hidden word is checked against the buffer's end.
    Q_INVOKABLE void Text1_KeyDown(int KeyCode, int Shift);
    Q_INVOKABLE void command1_MouseMove();
    Q_INVOKABLE void Form_MouseMove();

    // The keys typed since the window loaded.
    QString Buffer() const { return m_buffer; }
    // Top of the credits label in its viewport, twips.
    int CreditosTop() const { return m_creditosTop; }
    // The window's persistent drawing.
    const QImage &Canvas() const { return m_canvas; }

    QLabel *creditos() const { return m_creditos; }
    QWidget *viewport() const { return m_x; }
    QLineEdit *Text1() const { return m_text1; }
    QLabel *tipEaster() const { return m_tipEaster; }
    QPushButton *command1() const { return m_command1; }
    QTimer *Timer2() const { return m_timer2; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildControls();
    void PlaceCreditos();
    void Efecto(int word);
    // After a word: the box takes the focus back into `Text1`.
    void DevolverTeclas();

    // The words' effects, in the order of PalabrasOcultas().
    void ColoresAlAzar(bool gris);
    void CuadrosGrises();
    void ApagarCopiaSeguridad();
    void CambiarIntervalo();
    void LigarTodos();
    void CambiarCalidad();
    void PrimeraVez();
    void UltimoRojo();
    void Estadisticas();
    void MostrarLista();
    void ContarLigaduras();
    void Versos();

    QPointer<QObject> m_form;
    QString m_buffer;
    int m_creditosTop = 720;
    QImage m_canvas;
    bool m_focusGiven = false;

    QWidget *m_x = nullptr;
    QLabel *m_creditos = nullptr;
    QLabel *m_esq0 = nullptr;
    QLabel *m_esq1 = nullptr;
    HyperlinkLabel *m_link1 = nullptr;
    HyperlinkLabel *m_link2 = nullptr;
    HyperlinkLabel *m_link3 = nullptr;
    QLineEdit *m_text1 = nullptr;
    QLabel *m_tipEaster = nullptr;
    QPushButton *m_command1 = nullptr;
    QTimer *m_timer2 = nullptr;
};

} // namespace rf
