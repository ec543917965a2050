/*
 * Plays back answers queued beforehand to whatever asks the user a question, so code that would
 * open a dialog runs on without one. The answer methods append to one queue shared by all kinds of
 * question, and each blocking request first logs itself, then draws from the front through `take`,
 * and turns the result into the value a real dialog would return. Answers must therefore be queued
 * in the order the questions come, across kinds. The guard at the end swaps such a handler into
 * the message service and swaps the earlier one back.
 */
#include "tests/support/scripted_messages.h"

#include <utility>

namespace rf {

namespace {

const char *kindName(ScriptedMessages::Kind k)
{
    // There is no default case, so a compiler can warn when a new kind lacks a name; the return
    // after the switch covers values outside the enum.
    switch (k) {
    case ScriptedMessages::Kind::Message: return "message box";
    case ScriptedMessages::Kind::Input: return "input box";
    case ScriptedMessages::Kind::OpenFile: return "open file";
    case ScriptedMessages::Kind::OpenFiles: return "open files";
    case ScriptedMessages::Kind::SaveFile: return "save file";
    case ScriptedMessages::Kind::Folder: return "folder";
    case ScriptedMessages::Kind::Color: return "colour";
    case ScriptedMessages::Kind::Font: return "font";
    case ScriptedMessages::Kind::Modeless: return "modeless message box";
    }
    return "?";
}

} // namespace

ScriptedMessages &ScriptedMessages::answerMessage(int result)
{
    m_answers.push_back({Kind::Message, false, result, std::nullopt});
    return *this;
}

ScriptedMessages &ScriptedMessages::answerInput(const QString &text)
{
    // A null string is how `inputBox` reports a cancel, so a null text is stored as an empty,
    // non-null one and still counts as accepted.
    m_answers.push_back({Kind::Input, false, text.isNull() ? QLatin1String("") : text, std::nullopt});
    return *this;
}

ScriptedMessages &ScriptedMessages::answerOpenFile(const QString &path)
{
    m_answers.push_back({Kind::OpenFile, false, path, std::nullopt});
    return *this;
}

ScriptedMessages &ScriptedMessages::answerOpenFiles(const QStringList &paths)
{
    m_answers.push_back({Kind::OpenFiles, false, paths, std::nullopt});
    return *this;
}

ScriptedMessages &ScriptedMessages::answerSaveFile(const QString &path)
{
    m_answers.push_back({Kind::SaveFile, false, path, std::nullopt});
    return *this;
}

ScriptedMessages &ScriptedMessages::answerFolder(const QString &path)
{
    m_answers.push_back({Kind::Folder, false, path, std::nullopt});
    return *this;
}

ScriptedMessages &ScriptedMessages::answerColor(const QColor &color,
                                                std::optional<QList<QColor>> customColors)
{
    m_answers.push_back({Kind::Color, false, color, std::move(customColors)});
    return *this;
}

ScriptedMessages &ScriptedMessages::answerFont(const QFont &font)
{
    m_answers.push_back({Kind::Font, false, font, std::nullopt});
    return *this;
}

ScriptedMessages &ScriptedMessages::answerCancel(Kind kind,
                                                 std::optional<QList<QColor>> customColors)
{
    // The custom colours are read only by `chooseColor`. A cancel queued for Modeless is matched
    // by no request: the next blocking one consumes it as a mismatch.
    m_answers.push_back({kind, true, QVariant(), std::move(customColors)});
    return *this;
}

void ScriptedMessages::clear()
{
    m_answers.clear();
    m_log.clear();
    m_mismatches.clear();
}

std::optional<ScriptedMessages::Answer> ScriptedMessages::take(Kind kind)
{
    // Running out of answers is not recorded as a mismatch.
    if (m_answers.empty())
        return std::nullopt;
    // Copied out first, because popping destroys the element that front() refers to.
    Answer a = m_answers.front();
    // Popped before the kind is checked, so a wrong answer is used up and cannot block the rest.
    // With Input then Message queued, a first message box records a mismatch and gets its default
    // result, and a second one gets the Message answer.
    m_answers.pop_front();
    if (a.kind != kind) {
        m_mismatches.append(QStringLiteral("%1 asked, %2 answer queued")
                                .arg(QLatin1String(kindName(kind)), QLatin1String(kindName(a.kind))));
        return std::nullopt;
    }
    return a;
}

int ScriptedMessages::messageBox(QWidget *, const QString &text, int style, const QString &title)
{
    Request r{Kind::Message, text, title, style, {}, {}, {}, {}};
    // Logged before the queue is consulted, so a request without a usable answer still shows in
    // the log.
    m_log.append(r);
    const std::optional<Answer> a = take(Kind::Message);
    if (!a)
        return msgBoxDefaultResult(style);
    // A queued cancel gives the style's escape result, which is kept apart from the default result
    // used when no answer fits.
    if (a->cancel)
        return msgBoxEscapeResult(style);
    return a->value.toInt();
}

void ScriptedMessages::modelessMessageBox(QWidget *, const QString &text, int style, const QString &title)
{
    m_log.append(Request{Kind::Modeless, text, title, style, {}, {}, {}, {}});
}

QString ScriptedMessages::inputBox(QWidget *, const QString &prompt, const QString &title,
                                   const QString &def)
{
    m_log.append(Request{Kind::Input, prompt, title, 0, def, {}, {}, {}});
    const std::optional<Answer> a = take(Kind::Input);
    if (!a || a->cancel)
        return QString();
    return a->value.toString();
}

QString ScriptedMessages::openFile(QWidget *, const FileRequest &request)
{
    m_log.append(Request{Kind::OpenFile, {}, request.title, 0, {}, request, {}, {}});
    const std::optional<Answer> a = take(Kind::OpenFile);
    return (!a || a->cancel) ? QString() : a->value.toString();
}

QStringList ScriptedMessages::openFiles(QWidget *, const FileRequest &request)
{
    m_log.append(Request{Kind::OpenFiles, {}, request.title, 0, {}, request, {}, {}});
    const std::optional<Answer> a = take(Kind::OpenFiles);
    // An accepted but empty list looks the same to the caller as a cancel.
    return (!a || a->cancel) ? QStringList() : a->value.toStringList();
}

QString ScriptedMessages::saveFile(QWidget *, const FileRequest &request)
{
    m_log.append(Request{Kind::SaveFile, {}, request.title, 0, {}, request, {}, {}});
    const std::optional<Answer> a = take(Kind::SaveFile);
    return (!a || a->cancel) ? QString() : a->value.toString();
}

QString ScriptedMessages::chooseFolder(QWidget *, const FileRequest &request)
{
    m_log.append(Request{Kind::Folder, {}, request.title, 0, {}, request, {}, {}});
    const std::optional<Answer> a = take(Kind::Folder);
    return (!a || a->cancel) ? QString() : a->value.toString();
}

ColorAnswer ScriptedMessages::chooseColor(QWidget *, const ColorRequest &request)
{
    m_log.append(Request{Kind::Color, {}, request.title, 0, {}, {}, request, {}});
    const std::optional<Answer> a = take(Kind::Color);
    ColorAnswer out;
    out.customColors = request.customColors;
    if (!a)
        return out;
    // Applied before the cancel check, so replaced custom colours reach the caller even when no
    // colour was accepted.
    if (a->customColors)
        out.customColors = *a->customColors;
    if (!a->cancel) {
        out.accepted = true;
        out.color = a->value.value<QColor>();
    }
    return out;
}

FontAnswer ScriptedMessages::chooseFont(QWidget *, const FontRequest &request)
{
    m_log.append(Request{Kind::Font, {}, request.title, 0, {}, {}, {}, request});
    const std::optional<Answer> a = take(Kind::Font);
    FontAnswer out;
    if (a && !a->cancel) {
        out.accepted = true;
        out.font = a->value.value<QFont>();
    }
    return out;
}

// ---- the guard ----

ScopedMessageHandler::ScopedMessageHandler(std::shared_ptr<MessageHandler> handler)
    : m_previous(MessageService::install(std::move(handler)))
{
}

ScopedMessageHandler::~ScopedMessageHandler()
{
    // Guards must end in the reverse order of their creation: if an outer one ended first, the
    // inner one would later reinstall the outer one's handler.
    MessageService::install(m_previous);
}

} // namespace rf
