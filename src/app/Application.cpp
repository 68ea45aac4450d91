#include "app/Application.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

namespace rq {

namespace {
// Shows an exception that escaped an event handler, then the program goes on.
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
        return false;
    }
};
}  // namespace

int RunApplication(int argc, char** argv, Identity identity)
{
    GuardedApplication app(argc, argv);
    (void)identity;
    return 0;
}

}  // namespace rq
