#include "app/ProgramEnd.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

namespace rq {

ProgramEnd::ProgramEnd(QWidget& mainWindow, QtEventPump& pump)
    : mainWindow_(mainWindow), pump_(pump), quitOnLastWindowClosed_(QGuiApplication::quitOnLastWindowClosed())
{
    QGuiApplication::setQuitOnLastWindowClosed(false);
    mainWindow_.installEventFilter(this);
    // A quit from outside (the session ends) ends the waits as well.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { pump_.setTerminating(); });
}

ProgramEnd::~ProgramEnd()
{
    mainWindow_.removeEventFilter(this);
    QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindowClosed_);
}

bool ProgramEnd::eventFilter(QObject* watched, QEvent* event)
{
    // The main window never refuses to close, so its close event is the end. It comes before the
    // window's own closing steps, so that these already find every wait ending at once.
    if (watched == &mainWindow_ && event->type() == QEvent::Close)
        end();
    return false;
}

void ProgramEnd::end()
{
    pump_.setTerminating();
    // Every running event loop returns when control reaches it, and a new one at once: a posted quit
    // would be dropped by the next nested wait that starts.
    QCoreApplication::exit(0);
}

MsgAnswer EndingDialogs::messageBox(const std::string& caption, const std::string& text, MsgIcon icon,
                                    MsgButtons buttons)
{
    if (!pump_.terminating())
        return shown_.messageBox(caption, text, icon, buttons);
    switch (buttons) {
    case MsgButtons::Ok: return MsgAnswer::Ok;
    case MsgButtons::YesNo: return MsgAnswer::No;
    case MsgButtons::OkCancel:
    case MsgButtons::YesNoCancel: return MsgAnswer::Cancel;
    }
    return MsgAnswer::Cancel;
}

std::optional<std::string> EndingDialogs::openFile(const FileDialogRequest& request)
{
    return pump_.terminating() ? std::nullopt : shown_.openFile(request);
}

std::optional<std::string> EndingDialogs::saveFile(const FileDialogRequest& request)
{
    return pump_.terminating() ? std::nullopt : shown_.saveFile(request);
}

std::optional<std::string> EndingDialogs::inputBox(const std::string& caption, const std::string& prompt,
                                                   const std::string& value)
{
    return pump_.terminating() ? std::nullopt : shown_.inputBox(caption, prompt, value);
}

}  // namespace rq
