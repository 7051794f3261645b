// Tinkvell: shows the usage notice and runs until the last window is gone.

#include <QApplication>

#include "app/window_registry.h"
#include "ui/framework/app_setup.h"
#include "ui/framework/window_manager.h"

int main(int argc, char* argv[])
{
    // The program writes no files; without this Qt keeps compiled shaders
    // under ~/.cache once anything draws with OpenGL (the side panel does).
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    tinkvell::ui::setUpApplication(app);

    tinkvell::ui::WindowManager manager;
    tinkvell::ui::registerWindows(manager);
    QObject::connect(&manager, &tinkvell::ui::WindowManager::noWindowsLeft, &app,
                     &QCoreApplication::quit, Qt::QueuedConnection);

    manager.show(tinkvell::ui::WindowId::Form1);
    return QApplication::exec();
}
