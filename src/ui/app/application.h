#pragma once
// The Orlenz application as the desktop sees it, and what the program does at start: the main
// window, opened on the cavity file named on the command line.

#include <QStringList>

#include <memory>

namespace orlenz {

class MyApp;

// Sharp icons and plots on high-DPI screens. Must be called before the QApplication is made.
void setApplicationAttributes();

// The names, the version and the icon of the running application, and the name of its desktop
// entry, which lets the desktop match its windows to the entry.
void describeApplication();

struct StartUp {
    // The shown main window; none when the command line was refused.
    std::unique_ptr<MyApp> window;
    int exitStatus = 0;
};

// Starts Orlenz on `arguments`, the program's name and what the QApplication left of its command
// line. The one argument Orlenz takes is a cavity file, opened as the Open command opens one;
// more arguments are refused with a usage line on standard error and exit status 2.
StartUp startOrlenz(const QStringList& arguments);

} // namespace orlenz
