#include "platform/qt/QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

#include "platform/qt/TextCodec.h"

namespace rq {

namespace {
// Qt's line breaker still breaks words joined by no-break spaces after '!' or ':' ("(PC:8 != uC:7)");
// a word joiner between all characters of such a run keeps it on one line.
QString KeepJoinedWordsTogether(const QString& text)
{
    constexpr QChar NoBreakSpace(0x00A0);
    constexpr QChar WordJoiner(0x2060);
    QString out;
    out.reserve(text.size());
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !(text[end].isSpace() && text[end] != NoBreakSpace))
            ++end;
        const QStringView run = QStringView(text).mid(start, end - start);
        const bool joined = run.contains(NoBreakSpace);
        for (qsizetype i = 0; i < run.size(); ++i) {
            if (joined && i > 0 && !run[i].isLowSurrogate())
                out += WordJoiner;
            out += run[i];
        }
        if (end < text.size())
            out += text[end];
        start = end + 1;
    }
    return out;
}

// Prefers a modal dialog that is already open, so that a further box belongs to it and is not
// blocked behind it. May return null; the new dialog then has no parent.
QWidget* parentWindow()
{
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    return QApplication::activeWindow();
}
}  // namespace

MsgAnswer QtDialogs::messageBox(const std::string& caption, const std::string& text, MsgIcon icon,
                                MsgButtons buttons)
{
    QMessageBox box(parentWindow());
    box.setWindowTitle(toQString(caption));
    box.setText(KeepJoinedWordsTogether(toQString(text)));
    switch (icon) {
    case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::None: break;
    }
    switch (buttons) {
    case MsgButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MsgButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MsgButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MsgButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    case QMessageBox::Cancel: return MsgAnswer::Cancel;
    default: return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
    }
}

std::optional<std::string> QtDialogs::openFile(const FileDialogRequest& r)
{
    QFileDialog dlg(parentWindow(), toQString(r.title), QString::fromStdString(r.initialDir), toQString(r.filter));
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    // With AnyFile the user may type a name that does not exist, so the caller must be ready for a
    // missing file.
    dlg.setFileMode(r.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!r.defaultSuffix.empty())
        dlg.setDefaultSuffix(QString::fromStdString(r.defaultSuffix));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    return dlg.selectedFiles().first().toStdString();
}

std::optional<std::string> QtDialogs::saveFile(const FileDialogRequest& r)
{
    QFileDialog dlg(parentWindow(), toQString(r.title), QString::fromStdString(r.initialDir), toQString(r.filter));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    // The option is a negative, hence the inversion: confirmOverwrite true turns it off, and Qt
    // asks before an existing file is taken.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !r.confirmOverwrite);
    // Added when the typed name has no suffix: with "txt", "notes" becomes "notes.txt".
    if (!r.defaultSuffix.empty())
        dlg.setDefaultSuffix(QString::fromStdString(r.defaultSuffix));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    return dlg.selectedFiles().first().toStdString();
}

std::optional<std::string> QtDialogs::inputBox(const std::string& caption, const std::string& prompt,
                                               const std::string& value)
{
    bool ok = false;
    const QString t = QInputDialog::getText(parentWindow(), toQString(caption), toQString(prompt), QLineEdit::Normal,
                                            toQString(value), &ok);
    // Tells a cancelled box from an empty entry, which comes back as an empty string.
    if (!ok)
        return std::nullopt;
    return fromQString(t);
}

}  // namespace rq
