#include "window/Application.h"

#include "sound/AudioOutput.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdlib>

namespace platform
{

struct Application::Impl
{
    std::unique_ptr<QApplication> app;
};

Application::Application(int& argc, char** argv) : d(std::make_unique<Impl>())
{
    if (!QCoreApplication::instance())
        d->app = std::make_unique<QApplication>(argc, argv);
}

Application::~Application()
{
    // The program's sound output closes (fading out) while the application
    // object it plays through still exists.
    AudioOutput::setShared(nullptr);
}

int Application::exec() { return QApplication::exec(); }

void Application::quit(int exitCode)
{
    if (QCoreApplication::instance())
        QCoreApplication::exit(exitCode);
}

void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "torvale-test";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: widgets of static objects may outlive
    // any scope.
    new QApplication(argc, argv);
}

bool applicationExists() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

void processEvents()
{
    if (!QCoreApplication::instance())
        return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void processEventsUntilIdle()
{
    processEvents();
    if (!QCoreApplication::instance())
        return;
    // A loop that waits: it falls idle before the short timer ends it.
    QEventLoop loop;
    QTimer::singleShot(1, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::AllEvents);
}

void simulateApplicationActivation(bool active)
{
    if (qGuiApp)
        Q_EMIT qGuiApp->applicationStateChanged(active ? Qt::ApplicationActive : Qt::ApplicationInactive);
}

} // namespace platform
