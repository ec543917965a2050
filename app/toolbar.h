#pragma once
// The main tool bar's behaviour: the eighteen buttons `tool(0..17)` act on
// the mouse press (four of them differently for buttons other than the left
// one), the hover marker `sel` follows the pointer, and button 10 opens the
// font list, which with the enhanced menu style is laid out in columns and
// shows every name in its own face.
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

// The first argument with which button 0 starts a further instance of the
// program: its window starts minimised and takes the focus.
inline constexpr char kArgMinimizado[] = "--ramifloxia-minimizado";

class CommandHost;
class FontColumnsPopup;
class QMenu;
class QToolButton;

class MainToolbar : public QObject
{
    Q_OBJECT

public:
    explicit MainToolbar(std::unique_ptr<CommandHost> host);
    ~MainToolbar() override;

    // Icons, the marker's picture, and the mouse handling of the buttons
    // and the strip.
    void Install();

    Q_INVOKABLE void tool_MouseDown(int Index, int Button, int Shift = 0, float X = 0, float Y = 0);
    Q_INVOKABLE void tool_MouseMove(int Index);
    Q_INVOKABLE void toolbar_MouseMove();
    Q_INVOKABLE void DesplegarFuentes();
    Q_INVOKABLE void mDetFont_Click(int Index);
    // True when the main window has what button `Index` needs.
    bool Available(int Index) const;
    void RefreshAvailability();

    // The font popup while it is open (tests choose in it).
    FontColumnsPopup *OpenFontPopup() const { return m_popup; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolButton *tool(int i) const;
    // The button "tool(i)" of the strip, looked up by name.
    QToolButton *FindTool(int i) const;
    void ArmarLigadura();
    void Colour(bool left);

    std::unique_ptr<CommandHost> m_host;
    FontColumnsPopup *m_popup = nullptr;
    std::array<QPointer<QToolButton>, 18> m_tools;
};
