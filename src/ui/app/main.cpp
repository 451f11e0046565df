/*
 * Prepares Qt and the resources, opens the window and runs the event loop; an unreadable main
 * style sheet or a start without a window ends the program before that.
 */
#include "ui/app/application.h"
#include "ui/app/myApp.h"
#include "ui/common/resourcePath.h"

#include <QApplication>

#include <iostream>

int main(int argc, char* argv[]) {
    // Comes before the QApplication, whose construction reads such attributes.
    orlenz::setApplicationAttributes();
    QApplication app(argc, argv);
    orlenz::describeApplication();
    orlenz::initResources();
    if (!orlenz::readResourceText(QStringLiteral("style_main.css"))) {
        std::cerr << "Cannot read " << orlenz::resource_path(QStringLiteral("style_main.css")).toStdString()
                  << std::endl;
        return 1;
    }
    const orlenz::StartUp started = orlenz::startOrlenz(QApplication::arguments());
    if (!started.window)
        return started.exitStatus;
    return app.exec();
}
