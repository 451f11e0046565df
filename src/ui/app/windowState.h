#pragma once
// The main window's size, the split between the editor and the plots, and the plot page last
// shown, kept in the user's settings of "Orlenz" from one run to the next.

#include <QString>

namespace orlenz {

class MyApp;

// The organisation and program name of the user's settings (the recent files live there too).
inline const QString settingsName = QStringLiteral("Orlenz");

// Puts back what saveWindowState kept; a first run keeps the form's own layout.
void restoreWindowState(MyApp& window);
void saveWindowState(const MyApp& window);

} // namespace orlenz
