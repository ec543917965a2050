#pragma once
// What the program asks of the system it runs on: the platform family, the
// names of the user and of the computer, the system folders and the screen
// position of the mouse pointer.
//
// Folder queries on this platform:
//   WindowsFolder(): the system installation prefix (e.g. "/usr");
//   SystemFolder():  the system's shared-library folder
//                    (e.g. "/usr/lib/x86_64-linux-gnu");
//   TempFolder():    the system temporary folder with a trailing "/".
#include <QString>

#include <cstdint>

namespace modMisc {

// The platform id the program reports: always 2 (the family whose
// behaviour the program follows: enhanced menus and shadows allowed).
int16_t GetPlatformId();

} // namespace modMisc

namespace pobos {

// True when the platform id is 2.
bool IsWinNT();
QString CurrentUserName();
QString CurrentComputerName();
QString WindowsFolder();
QString SystemFolder();
QString TempFolder();
// Screen position of the mouse pointer in pixels; -1 when it cannot be read.
int32_t CursorX();
int32_t CursorY();

} // namespace pobos
