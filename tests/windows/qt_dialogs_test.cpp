// The Qt file dialogs follow what a request asks for: replacing without a question, choosing a
// file that does not exist yet, the default suffix.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <functional>

#include "platform/qt/QtDialogs.h"

namespace rq {
namespace {

// Runs f on the file dialog once it is up, then cancels it.
void WhileOpen(const std::function<void(QFileDialog&)>& f)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, f] {
        if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            f(*d);
            d->reject();
        }
    });
    poll->start(5);
}

TEST(QtDialogs, FileDialogsFollowTheRequest)
{
    QtDialogs dialogs;
    struct Case {
        bool save;
        bool flag; // confirmOverwrite for a save, mustExist for an open
    };
    for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
        FileDialogRequest r{"Title", "Parameterdatei (*.rqp)", "", "rqp"};
        r.confirmOverwrite = r.mustExist = c.flag;
        bool seen = false;
        WhileOpen([&](QFileDialog& d) {
            seen = true;
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Title"));
            EXPECT_EQ(d.defaultSuffix(), QStringLiteral("rqp"));
            if (c.save) {
                EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptSave);
                EXPECT_EQ(d.testOption(QFileDialog::DontConfirmOverwrite), !c.flag);
            } else {
                EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptOpen);
                EXPECT_EQ(d.fileMode(), c.flag ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
            }
        });
        const auto chosen = c.save ? dialogs.saveFile(r) : dialogs.openFile(r);
        EXPECT_TRUE(seen);
        EXPECT_FALSE(chosen); // cancelled
    }
}

} // namespace
} // namespace rq
