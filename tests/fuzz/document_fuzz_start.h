#pragma once
// The start-up the document fuzz targets share: an offscreen application
// (fonts for the captions and the font check of box records), scripted
// answers to every message, and the font configuration and settings file
// loaded once, before the runs.
#include "docfile/document_file.h"
#include "model/document.h"
#include "tests/support/scripted_messages.h"

#include <QGuiApplication>

#include <memory>

namespace rf::test {

inline void StartDocumentFuzzing(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    rf::MessageService::install(std::make_shared<rf::ScriptedMessages>());
    rf::Document warm;
    warm.ResetDefault();
    rf::PropertyBag bag;
    rf::CargarRBF(bag, warm);
}

// The fuzzer's bytes after the first inside a binary document's frame
// (header and length), so that a container and what lies behind it are
// reached as well as damaged frames.
inline QByteArray FramedAsDocument(const QByteArray &bytes)
{
    return rf::FrameDiagramContents(bytes.mid(1));
}

} // namespace rf::test
