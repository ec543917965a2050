#pragma once
// Scripted answers to the program's modal questions, for tests, benchmarks
// and fuzz targets: a message handler that answers from a queue and logs
// every request, so nothing they run ever blocks on a dialog, and a guard
// that installs a handler for a scope.
//
//   auto messages = std::make_shared<rf::ScriptedMessages>();
//   rf::ScopedMessageHandler guard(messages);
//   messages->answerMessage(rf::AnswerYes);
//   ... // the command asks; messages->log() holds what it asked
#include "platform/message_service.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <deque>
#include <memory>
#include <optional>

class QWidget;

namespace rf {

// Scripted answers. Each request takes the next answer from the
// queue; the answer must be of the request's kind (a mismatch is recorded in
// mismatches() and the request is answered as if the queue were empty).
// With an empty queue: a message box gives msgBoxDefaultResult of its style,
// every other request is cancelled. A message shown without waiting
// (modelessMessageBox) takes no answer. Every request is logged.
class ScriptedMessages : public MessageHandler
{
public:
    // Modeless: a message shown without waiting for it (MsgBoxModeless).
    enum class Kind { Message, Input, OpenFile, OpenFiles, SaveFile, Folder, Color, Font, Modeless };

    struct Request
    {
        Kind kind;
        QString text;    // message text or input prompt
        QString title;
        int style = 0;   // message style
        QString def;     // input default
        FileRequest file;
        ColorRequest color;
        FontRequest font;
    };

    // Queue answers (in the order the requests will come).
    ScriptedMessages &answerMessage(int result);
    ScriptedMessages &answerInput(const QString &text);
    ScriptedMessages &answerOpenFile(const QString &path);
    ScriptedMessages &answerOpenFiles(const QStringList &paths);
    ScriptedMessages &answerSaveFile(const QString &path);
    ScriptedMessages &answerFolder(const QString &path);
    // Accept with this colour; the custom colours come back as offered
    // unless `customColors` is given.
    ScriptedMessages &answerColor(const QColor &color,
                                  std::optional<QList<QColor>> customColors = std::nullopt);
    ScriptedMessages &answerFont(const QFont &font);
    // Cancel the next request of this kind; a colour dialog may leave
    // changed custom colours behind even when cancelled.
    ScriptedMessages &answerCancel(Kind kind,
                                   std::optional<QList<QColor>> customColors = std::nullopt);

    const QList<Request> &log() const { return m_log; }
    int pending() const { return int(m_answers.size()); }
    const QStringList &mismatches() const { return m_mismatches; }
    void clear();

    int messageBox(QWidget *parent, const QString &text, int style, const QString &title) override;
    void modelessMessageBox(QWidget *parent, const QString &text, int style, const QString &title) override;
    QString inputBox(QWidget *parent, const QString &prompt, const QString &title,
                     const QString &def) override;
    QString openFile(QWidget *parent, const FileRequest &request) override;
    QStringList openFiles(QWidget *parent, const FileRequest &request) override;
    QString saveFile(QWidget *parent, const FileRequest &request) override;
    QString chooseFolder(QWidget *parent, const FileRequest &request) override;
    ColorAnswer chooseColor(QWidget *parent, const ColorRequest &request) override;
    FontAnswer chooseFont(QWidget *parent, const FontRequest &request) override;

private:
    struct Answer
    {
        Kind kind;
        bool cancel = false;
        QVariant value;
        std::optional<QList<QColor>> customColors;
    };
    std::optional<Answer> take(Kind kind);

    std::deque<Answer> m_answers;
    QList<Request> m_log;
    QStringList m_mismatches;
};

// Installs a handler for the lifetime of the guard, then puts the previous back.
class ScopedMessageHandler
{
public:
    explicit ScopedMessageHandler(std::shared_ptr<MessageHandler> handler);
    ~ScopedMessageHandler();
    ScopedMessageHandler(const ScopedMessageHandler &) = delete;
    ScopedMessageHandler &operator=(const ScopedMessageHandler &) = delete;

private:
    std::shared_ptr<MessageHandler> m_previous;
};

} // namespace rf
