/*
 * Sets up the application's identity and opens its main window, handing window and exit status
 * back to the caller, who owns the window and must keep it alive while the program runs.
 */
#include "ui/app/application.h"

#include "ui/app/myApp.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>

#include <iostream>

namespace orlenz {

void setApplicationAttributes() {
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
}

void describeApplication() {
    QApplication::setOrganizationName(QStringLiteral("Orlenz"));
    QApplication::setApplicationName(QStringLiteral("Orlenz"));
    QApplication::setApplicationVersion(QStringLiteral(ORLENZ_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("orlenz"));
    // The installed theme's icon, else the one built into the program.
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("orlenz"), QIcon(QStringLiteral(":/Icons/orlenz.png"))));
}

StartUp startOrlenz(const QStringList& arguments) {
    // The program's name counts as one argument, so two are accepted and three refused, before any
    // window is made.
    if (arguments.size() > 2) {
        std::cerr << "usage: orlenz [cavity-file]" << std::endl;
        return {nullptr, 2};
    }
    auto window = std::make_unique<MyApp>();
    window->show();
    // A relative path is resolved against the working directory at start, so later changes of
    // directory do not affect it.
    if (arguments.size() == 2)
        window->openCavityFile(QFileInfo(arguments[1]).absoluteFilePath());
    return {std::move(window), 0};
}

} // namespace orlenz
