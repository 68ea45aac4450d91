#include "platform/qt/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace rq {

std::string ExecutableFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath()).toStdString();
}

std::string ProgramFolder()
{
    const QString exe = QDir::cleanPath(QCoreApplication::applicationDirPath());
    if (QFileInfo(exe).isWritable())
        return exe.toStdString();
    const QString data = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    QDir().mkpath(data);
    return data.toStdString();
}

}  // namespace rq
