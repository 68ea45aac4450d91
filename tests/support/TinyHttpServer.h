// A small HTTP/1.1 server on 127.0.0.1 for end-to-end tests: fixed routes, optional Basic
// authentication, a route that never answers; it records every request head it receives.
#pragma once
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>

namespace rq::test {

// Serves canned HTTP responses on the loopback interface from a map keyed by request target. Each
// connection's bytes gather in pending_ until the blank line that ends a request head; onData then
// records the head, looks up its route and replies or keeps silent. A test fills routes, calls
// listen() and builds addresses with url() afterwards, since the port is not known earlier. The
// work runs in Qt signal handlers, so requests are served only while an event loop runs.
class TinyHttpServer {
public:
    struct Route {
        int status = 200;
        QByteArray contentType = "application/octet-stream";
        QByteArray body;
        QByteArray authorization;  // not empty: this Authorization header is required, else 401
        bool hang = false;         // never answer
        QByteArray location;       // not empty: sent as the Location header (a redirect)
    };
    static Route answer(int status, QByteArray contentType, QByteArray body, QByteArray authorization = {})
    {
        Route r;
        r.status = status;
        r.contentType = std::move(contentType);
        r.body = std::move(body);
        r.authorization = std::move(authorization);
        return r;
    }

    TinyHttpServer()
    {
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { onData(s); });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    bool listen() { return server_.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return server_.serverPort(); }
    QByteArray url(const QByteArray& path) const { return "http://127.0.0.1:" + QByteArray::number(port()) + path; }

    QMap<QByteArray, Route> routes;  // by path
    QList<QByteArray> heads;         // every request head received

private:
    void onData(QTcpSocket* s)
    {
        QByteArray& buf = pending_[s];
        buf += s->readAll();
        const qsizetype end = buf.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buf.left(end);
        // head is already a copy here: removing the entry ends the life of buf and drops what came
        // behind the blank line.
        pending_.remove(s);
        heads.push_back(head);
        const QList<QByteArray> lines = head.split('\n');
        // trimmed() takes off the CR that splitting at LF leaves, and value() gives an empty array
        // for a missing part, so a request line without a target looks up an empty path.
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        const QByteArray path = requestLine.value(1);
        QByteArray authorization;
        for (const QByteArray& l : lines)
            if (l.toLower().startsWith("authorization:"))
                authorization = l.mid(14).trimmed();

        if (!routes.contains(path)) {
            respond(s, 404, "text/html", "<html>not here</html>");
            return;
        }
        const Route& r = routes[path];
        if (r.hang)
            return;
        if (!r.authorization.isEmpty() && authorization != r.authorization) {
            respond(s, 401, "text/html", "<html>who are you</html>", "WWW-Authenticate: Basic realm=\"rq\"\r\n");
            return;
        }
        respond(s, r.status, r.contentType, r.body,
                r.location.isEmpty() ? QByteArray() : "Location: " + r.location + "\r\n");
    }

    static void respond(QTcpSocket* s, int status, const QByteArray& type, const QByteArray& body,
                        const QByteArray& extra = {})
    {
        // extra must be empty or whole header lines with their CRLF, because the blank line that
        // ends the head follows it at once.
        QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\nContent-Type: " + type +
                         "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n" +
                         extra + "\r\n" + body;
        s->write(out);
        // Closes after the queued bytes have been sent; the disconnected signal then deletes the
        // socket.
        s->disconnectFromHost();
    }

    QTcpServer server_;
    QMap<QTcpSocket*, QByteArray> pending_;
};

}  // namespace rq::test
