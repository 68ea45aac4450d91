// The port preset that rq-devsim prints, written into the file it names, is the port the program reads.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "main/SetupSettings.h"
#include "platform/qt/QtSettings.h"

using namespace rq;

TEST(DevsimPortPreset, ThePrintedLinesSetTheSimulatorAsTheProgramsPort)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    const QString link = config.filePath(QStringLiteral("ttySim"));
    struct Case {
        const char* what;
        QStringList args;
        const char* program;
        bool linked;  // the preset names the link, else the terminal itself
    };
    const Case cases[] = {
        {"flight controller with a link", {"--link", link}, "rotorquadra-tool", true},
        {"flight controller without a link", {}, "rotorquadra-tool", false},
        {"Voltrino", {"--bootloader", "--boot-plc", "--voltrino", "--link", link}, "voltrino-downloader", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QProcess sim;
        sim.start(QStringLiteral(RQ_DEVSIM_PROGRAM), c.args);
        ASSERT_TRUE(sim.waitForStarted());
        // The terminal's path stays the first line of standard output.
        ASSERT_TRUE(sim.waitForReadyRead());
        const QString pty = QString::fromLocal8Bit(sim.readLine()).trimmed();
        ASSERT_TRUE(pty.startsWith(QStringLiteral("/dev/")));
        QStringList lines;
        sim.setReadChannel(QProcess::StandardError);
        while (lines.size() < 3 && (sim.canReadLine() || sim.waitForReadyRead()))
            while (sim.canReadLine() && lines.size() < 3)
                lines << QString::fromLocal8Bit(sim.readLine()).chopped(1);
        sim.terminate();
        sim.waitForFinished();
        ASSERT_EQ(lines.size(), 3) << lines.join('|').toStdString();

        const QString file = QDir(config.path()).filePath(QString::fromLatin1(c.program) + ".conf");
        EXPECT_EQ(lines[0], QStringLiteral("Set the port in %1:").arg(file));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write((lines[1] + '\n' + lines[2] + '\n').toLocal8Bit());
        out.close();
        SetupSettings setup;
        setup.load(*QtSettings::forProgram(c.program));
        EXPECT_EQ(QString::fromStdString(setup.ComPort1_Port), c.linked ? link : pty);
    }
}
