// The Qt file dialogs follow what a request asks for: replacing without a question, choosing a
// file that does not exist yet, the default suffix. The message box keeps words joined by no-break
// spaces on one line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "platform/qt/QtDialogs.h"

namespace rq {
namespace {

// Runs f on the dialog of kind D once it is up, then closes it.
template <typename D>
void WhileOpen(const std::function<void(D&)>& f)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, f] {
        if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            f(*d);
            d->reject();
        }
    });
    poll->start(5);
}

// The lines into which a word-wrapping label of this font breaks text at the given width.
QStringList WrappedLines(const QString& text, const QFont& font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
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
        WhileOpen<QFileDialog>([&](QFileDialog& d) {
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

TEST(QtDialogs, MessageBoxKeepsWordsJoinedByNoBreakSpacesOnOneLine)
{
    // The version warning's comparison: Qt alone breaks it after "PC:" and inside "!=".
    const std::string text = "Gyro-Brain V1.74 ist NICHT kompatibel zum Rotorquadra-Tool ! (PC:8\xA0!=\xA0uC:7)\n\r"
                             "SETTINGS deaktiviert !";
    const QString joined = QString::fromUtf8("(PC:8\u00A0!=\u00A0uC:7)");
    QString shown;
    QFont font;
    WhileOpen<QMessageBox>([&](QMessageBox& box) {
        if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            shown = label->text();
            font = label->font();
        }
    });
    QtDialogs().messageBox("WARNUNG", text, MsgIcon::Error, MsgButtons::Ok);
    ASSERT_FALSE(shown.isEmpty());
    QString visible = shown;
    visible.remove(QChar(0x2060)); // the word joiners have no width
    EXPECT_EQ(visible, QString::fromLatin1(text.c_str()));

    // However narrow the box, the comparison stays whole on one line; the other words still wrap.
    const int full = QFontMetrics(font).horizontalAdvance(shown);
    for (int width = 30; width <= full; width += 7) {
        SCOPED_TRACE(width);
        const QStringList lines = WrappedLines(shown, font, width);
        const bool whole = std::any_of(lines.begin(), lines.end(), [&](QString line) {
            return line.remove(QChar(0x2060)).contains(joined);
        });
        EXPECT_TRUE(whole) << lines.join(QLatin1Char('|')).toStdString();
        if (width < full / 2) {
            EXPECT_GT(lines.size(), 2);
        }
    }
}

} // namespace
} // namespace rq
