/*
 * Starts the application, opens the main window and runs the event loop, or ends with 1 if the
 * style sheet cannot be read.
 */
#include "ui/myApp.h"
#include "ui/resourcePath.h"

#include <QApplication>

#include <iostream>

int main(int argc, char* argv[]) {
    // High-DPI scaling has to be set before the QApplication is constructed.
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication app(argc, argv);
    orlenz::initResources();
    if (!orlenz::readResourceText(QStringLiteral("style_main.css"))) {
        std::cerr << "Cannot read " << orlenz::resource_path(QStringLiteral("style_main.css")).toStdString()
                  << std::endl;
        return 1;
    }
    orlenz::MyApp window;
    window.show();
    return app.exec();
}
