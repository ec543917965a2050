#pragma once
// Tab-pane theming: the page containers of a tab strip, and the frames and
// pictures inside them, let the strip's themed body show through instead of
// filling themselves with the plain window colour, so buttons, option
// buttons and check boxes on a page stand on the tab body of the style.
//
// One cTabStripPane per container: it clears the container's own background
// fill while the pane lives and gives it back when the pane ends; child
// panes cover every frame or picture lying directly in the container, at
// every depth. Qt draws push buttons, option buttons and check boxes
// without a background of their own, so nothing more is needed for them.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class cTabStripPane : public QObject
{
    Q_OBJECT

public:
    cTabStripPane() = default;
    ~cTabStripPane() override;

    // Attaches the pane to `container`, with `reference` the window whose
    // rectangle is the tab body; `controls` is the owner's control list, in
    // which the frames and pictures directly in `container` get child panes.
    // Reports true.
    bool Init(QWidget *reference, QWidget *container, const QList<QWidget *> &controls);
    // Ends the pane and its children; safe to call more than once.
    void Terminate();

    QWidget *hWndTab() const { return m_tab; }
    QWidget *hWndContainer() const { return m_container; }
    bool IsFrame() const { return m_isFrame; }
    const std::vector<std::unique_ptr<cTabStripPane>> &Children() const { return m_children; }

    // Number of live panes in the program (the theming is on while above 0).
    static int HookCount();

private:
    QPointer<QWidget> m_tab;
    QPointer<QWidget> m_container;
    bool m_isFrame = false;
    bool m_hadAutoFill = false;
    bool m_active = false;
    std::vector<std::unique_ptr<cTabStripPane>> m_children;
};

// A new pane on `container`, or nullptr when it could not be made.
std::unique_ptr<cTabStripPane> CreateTabStripPane(QWidget *reference, QWidget *container,
                                                  const QList<QWidget *> &controls);
