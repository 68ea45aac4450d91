/*
 * Starts the program and runs it to its end. RunApplication builds the application object and the
 * platform services as locals and passes them on through one AppContext, which holds plain
 * pointers to several of them. RunProgram then puts its own dialogs and the pump into that
 * context, creates the windows and runs the event loop. The settings are synced once the windows
 * are gone.
 */
#include "app/Application.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <exception>

#include "app/ProgramEnd.h"
#include "app/Windows.h"
#include "main/UMain.h"
#include "platform/qt/ProgramFolder.h"
#include "platform/qt/QtCredentialStore.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtEventPump.h"
#include "platform/qt/QtHostLookup.h"
#include "platform/qt/QtHttpClient.h"
#include "platform/qt/QtSerialDevice.h"
#include "platform/qt/QtSettings.h"

namespace rq {

namespace {
// Last resort for an exception that escapes an event handler: show it, go on.
class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            QMessageBox::critical(activeWindow(), applicationName(), QString::fromLocal8Bit(e.what()));
        } catch (...) {
            QMessageBox::critical(activeWindow(), applicationName(), QStringLiteral("Unknown error"));
        }
        // After an exception the event counts as not handled, and the event loop carries on.
        return false;
    }
};
}  // namespace

int RunApplication(int argc, char** argv, Identity identity)
{
    GuardedApplication app(argc, argv);
    const std::string programName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();

    auto settings = QtSettings::forProgram(programName);
    QtDialogs dialogs;
    QtEventPump pump;
    QtCredentialStore credentials(programName);

    AppContext ctx;
    ctx.identity = identity;
    ctx.settings = settings.get();
    ctx.dialogs = &dialogs;
    ctx.makeSerialDevice = [] { return std::make_unique<QtSerialDevice>(); };
    ctx.makeHttpClient = [&pump] { return std::make_unique<QtHttpClient>(pump); };
    ctx.makeHostLookup = [] { return std::make_unique<QtHostLookup>(); };
    ctx.credentials = &credentials;
    ctx.programFolder = ProgramFolder();
    // QApplication has already removed the options it recognises from argc and argv, so only the
    // remaining ones arrive here.
    for (int i = 1; i < argc; ++i)
        ctx.arguments.emplace_back(argv[i]);

    const int rc = RunProgram(ctx, pump);
    settings->sync();
    return rc;
}

int RunProgram(AppContext& ctx, QtEventPump& pump)
{
    Dialogs& shown = *ctx.dialogs;
    EndingDialogs dialogs(shown, pump);
    ctx.dialogs = &dialogs;
    ctx.pump = &pump;
    int rc = 0;
    {
        // Locals are destroyed in reverse order, so end removes its event filter while the main
        // window still exists. The windows then go while ctx.dialogs still points to the wrapper.
        Windows windows(ctx);
        ProgramEnd end(*windows.FMain, pump);
        windows.FMain->show();
        rc = QApplication::exec();
    }
    // The wrapper dies with this function, so the context gets the caller's dialogs back.
    ctx.dialogs = &shown;
    return rc;
}

}  // namespace rq
