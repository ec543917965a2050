/*
 * Passes stored notices to MsgBox, dropping the answers when telling and returning the one pressed
 * when asking.
 */
#include "platform/notices.h"

#include "platform/message_service.h"

namespace rf {

void TellNotices(const Notices &notices, QWidget *parent)
{
    for (const Notice &n : notices)
        MsgBox(n.text, n.style, n.title, parent);
}

int Ask(const Notice &question, QWidget *parent)
{
    return MsgBox(question.text, question.style, question.title, parent);
}

}  // namespace rf
