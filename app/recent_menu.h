#pragma once
// The four items `mRa(0)`..`mRa(3)` of the submenu "Reabrir", filled from the
// recent-file list of the settings file.
#include <QList>
#include <QString>

class QAction;
class QMenu;

namespace rf {

// `ActualizarRecientes`: fills the menu items from the settings file. Item i
// shows entry i: its preview picture at its own size when the entry names a
// picture that loads (caption empty), otherwise the document's file name;
// its Tag (the dynamic property "Tag", also the action's data) is the
// document path, empty for an empty entry. `mReabrir`, when given, is the
// submenu holding the items: it is made to show pictures at their size.
void ActualizarRecientes(const QList<QAction *> &mRa, QMenu *mReabrir = nullptr);

// The document path an item holds (its Tag); empty when it holds none, and
// then a click on it does nothing.
QString RecentTag(const QAction *item);

}  // namespace rf
