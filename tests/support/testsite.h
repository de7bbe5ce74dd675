#pragma once
#include "checkworker.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QTcpServer;
class QTcpSocket;

// A small HTTP/1.1 site on 127.0.0.1 (a free port), run in the test's own event loop.
// Routes are looked up by path; each answers with a Reply that can also misbehave on purpose.
class TestSite : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray target;  // path and query exactly as sent
        QString path;       // decoded path, no query
        QUrl url;           // full URL, for query parsing
        QHash<QByteArray, QByteArray> headers; // lower-case names
        QByteArray rawHead; // the request line and headers, as received
    };

    struct Reply {
        int status = 200;
        QByteArray contentType = "text/html";
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> extraHeaders;
        bool sendContentLength = true;
        int chunkBytes = 0;        // 0: send the body at once; otherwise in pieces of this size
        int chunkDelayMs = 0;      // pause between pieces
        qint64 dropAfterBytes = -1; // close the connection after this many body bytes
        bool neverAnswer = false;  // accept the request and say nothing
        int answerDelayMs = 0;     // wait before the head is sent
    };

    using Handler = std::function<Reply(const Request &)>;

    explicit TestSite(QObject *parent = nullptr);
    ~TestSite() override;

    bool Start(quint16 port = 0);
    quint16 Port() const;
    QString BaseUrl() const; // http://127.0.0.1:<port>, no trailing "/"

    // Exact path match ("/view.jsp"); a route for "*" answers everything else.
    void Route(const QString &path, Handler handler);
    void RouteStatic(const QString &path, const QByteArray &body, const QByteArray &contentType = "text/html");
    // Every path that starts with `prefix` and has no exact route; the longest prefix wins.
    void RoutePrefix(const QString &prefix, Handler handler);

    const QList<Request> &Requests() const { return m_requests; }
    int RequestCount(const QString &path) const;
    // Connections accepted so far (a client that keeps its connection alive makes one).
    int ConnectionCount() const { return m_connections; }
    void ClearRequests() { m_requests.clear(); }

signals:
    void requestReceived(const QString &path);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Request &request);
    void sendBody(QTcpSocket *socket, QByteArray body, Reply reply, qint64 sent);

    QTcpServer *m_server;
    QHash<QString, Handler> m_routes;
    QHash<QString, Handler> m_prefixRoutes;
    QList<Request> m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    int m_connections = 0;
};
