// The real HTTP client against an HTTP server on 127.0.0.1: bodies far larger than its read buffer
// stream to the receiver in blocks no larger than that buffer, also when the receiver falls behind
// a server that sends as fast as it can; the login along redirects.
#include <gtest/gtest.h>

#include <QThread>
#include <QUrl>
#include <algorithm>

#include "platform/qt/QtEventPump.h"
#include "platform/qt/QtHttpClient.h"
#include "support/TinyHttpServer.h"

using namespace rq;

namespace {

// Counts what arrives and keeps nothing of it.
struct CountingReceiver : HttpReceiver {
    bool docBegin(const HttpDocument&) override
    {
        ++begins;
        return true;
    }
    bool docData(std::string_view block) override
    {
        if (stallFirst && blocks == 0)
            QThread::msleep(300);
        total += static_cast<qint64>(block.size());
        largestButLast = std::max(largestButLast, last);
        last = static_cast<qint64>(block.size());
        ++blocks;
        return limit < 0 || total <= limit;
    }
    void docEnd() override { ++ends; }

    qint64 limit = -1;     // refuse the block that takes the total past this
    bool stallFirst = false;  // the first block takes long to store: the sender gets ahead
    qint64 total = 0;
    // When the server closes, the network layer takes what is left in the socket at once: the
    // last block may be larger than the read buffer.
    qint64 largestButLast = 0;
    qint64 last = 0;
    qint64 blocks = 0;
    int begins = 0;
    int ends = 0;
};

}  // namespace

TEST(QtHttpClientStreaming, ALargeBodyIsHeldAtMostOneReadBufferAtATime)
{
    constexpr qint64 size = 200LL * 1000 * 1000;
    test::TinyHttpServerThread server([](test::TinyHttpServer& s) {
        s.routes["/big.bin"] = test::TinyHttpServer::generatedBody(200, "application/octet-stream", size);
    });
    ASSERT_TRUE(server.listening());
    QtEventPump pump;
    QtHttpClient client(pump);
    CountingReceiver r;
    r.stallFirst = true;
    const HttpResult result = client.get({server.url("/big.bin"), "ua", "*/*", {}, {}}, r);

    EXPECT_TRUE(result.ok());
    EXPECT_EQ(r.total, size);
    EXPECT_EQ(r.begins, 1);
    EXPECT_EQ(r.ends, 1);
    // Every block is what the client had buffered when it read.
    EXPECT_LE(r.largestButLast, QtHttpClient::ReadBufferBytes);
}

TEST(QtHttpClientStreaming, ARefusedBlockEndsABodyWithoutEnd)
{
    test::TinyHttpServerThread server(
        [](test::TinyHttpServer& s) { s.routes["/endless"] = test::TinyHttpServer::generatedBody(200, "text/plain", -1); });
    ASSERT_TRUE(server.listening());
    QtEventPump pump;
    QtHttpClient client(pump);
    CountingReceiver r;
    r.limit = 4 * QtHttpClient::ReadBufferBytes;
    r.stallFirst = true;
    const HttpResult result = client.get({server.url("/endless"), "ua", "*/*", {}, {}}, r);

    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.status, 200);
    EXPECT_GT(r.total, r.limit);
    EXPECT_LE(r.total, r.limit + QtHttpClient::ReadBufferBytes);
    EXPECT_EQ(r.ends, 1);
    EXPECT_FALSE(client.busy());
}

TEST(QtHttpClientLogin, ARedirectKeepsTheLoginOnlyToTheSameSchemeHostAndPort)
{
    const struct {
        const char* from;
        const char* to;
        bool kept;
    } cases[] = {
        {"http://rotorquadra.de/files/a.hex", "http://rotorquadra.de/files/b.hex", true},
        {"http://rotorquadra.de/a", "http://ROTORQUADRA.de:80/b", true},
        {"http://127.0.0.1:8080/a", "http://127.0.0.1:8080/b?x", true},
        {"https://rotorquadra.de/a", "https://rotorquadra.de:443/b", true},
        {"https://rotorquadra.de/a", "http://rotorquadra.de/b", false},  // no downgrade
        {"http://rotorquadra.de/a", "https://rotorquadra.de/b", false},  // another port
        {"http://127.0.0.1:8080/a", "http://127.0.0.1:8081/b", false},
        {"http://127.0.0.1:8080/a", "http://localhost:8080/b", false},
        {"http://rotorquadra.de/a", "http://www.rotorquadra.de/a", false},
        {"http://rotorquadra.de/a", "http://rotorquadra.de.evil.example/a", false},
        {"http://rotorquadra.de/a", "http://someone@rotorquadra.de/a", false},
        {"http://rotorquadra.de/a", "ftp://rotorquadra.de/a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QtHttpClient::KeepsLogin(QUrl(QString::fromLatin1(c.from)), QUrl(QString::fromLatin1(c.to))), c.kept)
            << c.from << " -> " << c.to;
}

TEST(QtHttpClientLogin, ARedirectLoopWithTheLoginEnds)
{
    test::TinyHttpServer server;
    ASSERT_TRUE(server.listen());
    const QByteArray login = "Basic YTpi";  // a:b
    server.routes["/loop"] = test::TinyHttpServer::answer(302, "text/html", "again", login);
    server.routes["/loop"].location = "/loop";
    QtEventPump pump;
    QtHttpClient client(pump);
    CountingReceiver r;
    const HttpResult result = client.get({server.url("/loop").toStdString(), "ua", "*/*", "a", "b"}, r);

    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.status, HttpClient::TransportFailureStatus);
    EXPECT_EQ(r.begins, 0);
    ASSERT_EQ(server.heads.size(), QtHttpClient::MaxLoginRedirects + 1);
    for (const QByteArray& head : server.heads)
        EXPECT_TRUE(head.contains("Authorization: " + login)) << head.toStdString();
}
