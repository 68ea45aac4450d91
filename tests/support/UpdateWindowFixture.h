// The version window on fake HTTP, name lookup and credential store, with a scratch program folder.
#pragma once
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "support/AppHarness.h"
#include "versions/UUpdate.h"

namespace rq::test {

// A release list with one entry per board, one required-tool entry and one beta entry.
inline const char* const SampleReleaseList = "Release list of the Rotorquadra project\r\n"
                                             "###\r\n"
                                             "Gyrobrain V0.70\r\n"
                                             "http://dl.example/files/Gyrobrain_V0.70.hex\r\n"
                                             "Rotorquadra-Tool V1.52\r\n"
                                             "http://dl.example/files/RQ-Tool_V1.52.zip\r\n"
                                             "Flight controller firmware\r\n"
                                             "Second description line\r\n"
                                             "### Torquix\r\n"
                                             "Torquix V2.1\r\n"
                                             "http://dl.example/files/Torquix_V2.1.hex\r\n"
                                             "   \r\n"
                                             "\r\n"
                                             "Torquix firmware\r\n"
                                             "###\r\n"
                                             "Rotorquadra-Tool V1.60\r\n"
                                             "http://dl.example/files/RQ-Tool_V1.60.zip\r\n"
                                             "\r\n"
                                             "\r\n"
                                             "The service tool\r\n"
                                             "###\r\n"
                                             "Gyrobrain V0.80 beta\r\n"
                                             "http://dl.example/RQ_Beta/Gyrobrain_V0.80.hex\r\n"
                                             "\r\n"
                                             "\r\n"
                                             "Beta firmware\r\n";

// Puts the version window into an AppHarness whose program folder is a temporary one. A test
// constructs it, calls create(), sets up the fakes through http() and lookup(), then calls show()
// and reads the result from memo() or the Downloads folder.
struct UpdateWindowFixture {
    QTemporaryDir folder;  // the program folder
    // Declared after folder, so it is destroyed first and the windows are gone before their
    // program folder is deleted.
    AppHarness h;

    // The folder is set before create() builds the windows, so they find it in the context from
    // the start.
    UpdateWindowFixture() { h.ctx.programFolder = folder.path().toStdString(); }

    void create()
    {
        // The windows must exist before h.main() can be given a caption. Its version, V1.52,
        // equals the required tool of the first sample entry and is older than the V1.60 the list
        // offers.
        h.create();
        // The main window's caption as its first show sets it.
        h.main().setWindowTitle(QStringLiteral("Rotorquadra-Tool V1.52 - (c) test"));
    }
    TFUpdate& w() { return *h.windows->FUpdate; }
    // A cast to a reference throws std::bad_cast if the window holds another kind of client, so a
    // wrong set-up ends the test at once.
    FakeHttpClient& http() { return dynamic_cast<FakeHttpClient&>(w().HttpCli1()); }
    FakeHostLookup& lookup() { return dynamic_cast<FakeHostLookup&>(w().Ping1()); }

    QString downloads() const { return folder.filePath(QStringLiteral("Downloads")); }
    QString downloadPath(const QString& name) const { return QDir(downloads()).filePath(name); }
    // Opening a file does not create its folder: the result is false while Downloads is missing,
    // and also after a short write.
    bool writeDownload(const QString& name, const QByteArray& data) const
    {
        QFile f(downloadPath(name));
        return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
    }
    // A missing file and an empty one both give an empty array.
    QByteArray readDownload(const QString& name) const
    {
        QFile f(downloadPath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // "Location: <program folder>/Downloads" in the platform's separators.
    std::string locationLine() const
    {
        return "Location: " + QDir::toNativeSeparators(folder.path() + QDir::separator()).toStdString() + "Downloads";
    }

    // Shows the window and lets its activation run.
    void show()
    {
        w().show();
        // The condition is never true, so the wait cannot end before its limit of 20.
        AppHarness::waitFor([] { return false; }, 20);
    }
    std::vector<std::string> memo() { return w().memoLines(); }
};

}  // namespace rq::test
