// The settings store on QSettings: a save that cannot be written is told to the user, once.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/qt/QtSettings.h"

using namespace rq;

TEST(QtSettingsStore, AFailedSaveIsToldOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A file where the settings' folder would be: no one, root included, can write below it.
    QFile blocker(dir.filePath(QStringLiteral("config")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = dir.filePath(QStringLiteral("config/voltrino-downloader.conf"));

    QtSettings store(path.toStdString());
    std::vector<std::string> told;
    store.setFailureReport([&](const std::string& where) { told.push_back(where); });
    store.setValue("Setup", "SEAdresse.Value", "3");
    store.sync();
    store.setValue("Setup", "SEAdresse.Value", "4");
    store.sync();
    EXPECT_EQ(told, std::vector<std::string>{QDir::toNativeSeparators(path).toStdString()});

    QtSettings good(dir.filePath(QStringLiteral("good.conf")).toStdString());
    good.setFailureReport([&](const std::string& where) { told.push_back(where); });
    good.setValue("Setup", "SEAdresse.Value", "3");
    good.sync();
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(QtSettings(dir.filePath(QStringLiteral("good.conf")).toStdString()).value("Setup", "SEAdresse.Value"),
              "3");
}
