// The program's end: it comes when the main window closes, whatever runs at that moment (a request, a
// bootloader session, the ISP programmer, a modal window). From then on every wait returns at once,
// every event loop is left (nested ones and modal windows' included) and no box asks anything more.
#pragma once
#include <QObject>
#include <optional>
#include <string>

#include "platform/Dialogs.h"
#include "platform/qt/QtEventPump.h"

class QWidget;

namespace rq {

class ProgramEnd : public QObject {
public:
    // The application must not end by itself when its last window closes: the version window closes
    // while the main window is hidden, and the main window comes back. Restored by the destructor.
    ProgramEnd(QWidget& mainWindow, QtEventPump& pump);
    ~ProgramEnd() override;
    ProgramEnd(const ProgramEnd&) = delete;
    ProgramEnd& operator=(const ProgramEnd&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void end();

    QWidget& mainWindow_;
    QtEventPump& pump_;
    bool quitOnLastWindowClosed_;
};

// Dialogs that, once the program ends, show nothing and answer as if the box or dialog had been closed
// (No, Cancel or OK; no file, no text).
class EndingDialogs : public Dialogs {
public:
    EndingDialogs(Dialogs& shown, const EventPump& pump) : shown_(shown), pump_(pump) {}

    MsgAnswer messageBox(const std::string& caption, const std::string& text, MsgIcon icon,
                         MsgButtons buttons = MsgButtons::Ok) override;
    std::optional<std::string> openFile(const FileDialogRequest& request) override;
    std::optional<std::string> saveFile(const FileDialogRequest& request) override;
    std::optional<std::string> inputBox(const std::string& caption, const std::string& prompt,
                                        const std::string& value) override;

private:
    Dialogs& shown_;
    const EventPump& pump_;
};

}  // namespace rq
