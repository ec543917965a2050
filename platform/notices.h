#pragma once
// A message box to be shown later. The renderer and the document commands
// never show a message themselves: they return what went wrong (and what
// they must ask) as notices, and the window shows them once its redraw or
// command is over, in the order they were given, so that nothing a message
// lets run can change the diagram in the middle of the work.
#include <QList>
#include <QString>

class QWidget;

namespace rf {

struct Notice
{
    QString text;
    int style = 0;  // buttons, icon and default button, as MsgBox takes them
    QString title;

    friend bool operator==(const Notice &, const Notice &) = default;
};

using Notices = QList<Notice>;

// Shows the notices one after the other through MsgBox, in order.
void TellNotices(const Notices &notices, QWidget *parent = nullptr);

// Shows a question and returns the button pressed (AnswerYes, AnswerNo...).
int Ask(const Notice &question, QWidget *parent = nullptr);

}  // namespace rf
