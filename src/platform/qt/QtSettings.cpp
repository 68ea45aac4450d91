#include "platform/qt/QtSettings.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#include "platform/Cp1252.h"
#include "platform/qt/QtDialogs.h"

namespace rq {

namespace {
// The slash is what QSettings takes as its group separator: section "Main" and key "Port" give
// "Main/Port", which an INI file holds as Port in the group [Main].
QString keyOf(const std::string& section, const std::string& key)
{
    return QString::fromStdString(section) + QLatin1Char('/') + QString::fromStdString(key);
}
}  // namespace

std::unique_ptr<QtSettings> QtSettings::forProgram(const std::string& programName)
{
#ifdef Q_OS_WIN
    // Uses new because the constructor taking a QSettings is private, out of reach of
    // std::make_unique.
    return std::unique_ptr<QtSettings>(new QtSettings(std::make_unique<QSettings>(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\") + QString::fromStdString(programName),
        QSettings::NativeFormat)));
#else
    QString dir = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An empty variable counts the same as an unset one.
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.config");
    return std::make_unique<QtSettings>((dir + QLatin1Char('/') + QString::fromStdString(programName) +
                                         QStringLiteral(".conf"))
                                            .toStdString());
#endif
}

QtSettings::QtSettings(const std::string& iniPath)
    : settings_(std::make_unique<QSettings>(QString::fromStdString(iniPath), QSettings::IniFormat))
{
}

std::optional<std::string> QtSettings::value(const std::string& section, const std::string& key) const
{
    const QVariant v = settings_->value(keyOf(section, key));
    // An invalid QVariant means that the key is absent, which callers can tell apart from a stored
    // text.
    if (!v.isValid())
        return std::nullopt;
    return v.toString().toStdString();
}

void QtSettings::setValue(const std::string& section, const std::string& key, const std::string& value)
{
    settings_->setValue(keyOf(section, key), QString::fromStdString(value));
}

void QtSettings::remove(const std::string& section, const std::string& key)
{
    settings_->remove(keyOf(section, key));
}

void QtSettings::sync()
{
    settings_->sync();
    if (reported_ || settings_->status() != QSettings::AccessError)
        return;
    reported_ = true;
    const std::string where = QDir::toNativeSeparators(settings_->fileName()).toStdString();
    if (report_) {
        report_(where);
        return;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QtDialogs().messageBox("FEHLER",
                           "Die Einstellungen konnten nicht gespeichert werden:\n" + Cp1252FromUtf8(where) +
                               "\n\nThe settings could not be saved (disk full or file read-only?).",
                           MsgIcon::Error, MsgButtons::Ok);
}

}  // namespace rq
