// The credential store on the system's secret service: without a session bus nothing is stored
// (and nothing hangs); on a real secret service (a private D-Bus session with gnome-keyring,
// started by the test itself) a password is written and read back.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/qt/QtCredentialStore.h"

using namespace rq;

namespace {
constexpr const char* kKey = "Update/HttpCli1.Password";
constexpr const char* kChildMarker = "RQ_KEYRING_CHILD";
}  // namespace

TEST(QtCredentialStore, WithoutASessionBusNothingIsStored)
{
    if (qEnvironmentVariableIsSet(kChildMarker))
        GTEST_SKIP() << "runs in the parent";
    // The test main disables the session bus, as the window tests run.
    ASSERT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS"), QByteArray("disabled:"));
    QtCredentialStore store("rq-credential-test");
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(store.write(kKey, "secret"));
    EXPECT_FALSE(store.read(kKey).has_value());
    EXPECT_LT(t.elapsed(), QtCredentialStore::JobTimeoutMs);
}

TEST(QtCredentialStore, OnARealSecretService)
{
    if (qEnvironmentVariableIsSet(kChildMarker)) {
        // Inside the private session: reach its bus, which the test main had disabled.
        qputenv("DBUS_SESSION_BUS_ADDRESS", qgetenv("RQ_KEYRING_BUS"));
        QtCredentialStore store("rq-credential-test");
        EXPECT_FALSE(store.read(kKey).has_value());
        ASSERT_TRUE(store.write(kKey, "p\xC3\xA4ss word"));
        EXPECT_EQ(store.read(kKey), std::optional<std::string>("p\xC3\xA4ss word"));
        ASSERT_TRUE(store.write(kKey, ""));
        EXPECT_EQ(store.read(kKey), std::optional<std::string>(""));
        return;
    }
    const QString session = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    const QString keyring = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (session.isEmpty() || keyring.isEmpty())
        GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon not installed";

    // A scratch home and runtime folder, so the user's own keyring is never touched.
    QTemporaryDir home;
    QTemporaryDir runtime;
    ASSERT_TRUE(home.isValid() && runtime.isValid());
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(QStringLiteral("DISPLAY"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QString::fromLatin1(kChildMarker), QStringLiteral("1"));

    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const QString script = QStringLiteral(
        "eval \"$(printf ci-pass | gnome-keyring-daemon --unlock --components=secrets)\" && "
        "RQ_KEYRING_BUS=\"$DBUS_SESSION_BUS_ADDRESS\" \"$0\" --gtest_filter=QtCredentialStore.OnARealSecretService; "
        "rc=$?; exit $rc");
    child.start(session, {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                          QCoreApplication::applicationFilePath()});
    ASSERT_TRUE(child.waitForFinished(120000)) << child.readAll().toStdString();
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}
