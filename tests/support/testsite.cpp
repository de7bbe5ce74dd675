#include "testsite.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {
QByteArray reasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}
} // namespace

TestSite::TestSite(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &TestSite::onNewConnection);
}

TestSite::~TestSite() = default;

bool TestSite::Start(quint16 port) { return m_server->listen(QHostAddress::LocalHost, port); }

quint16 TestSite::Port() const { return m_server->serverPort(); }

QString TestSite::BaseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(Port()); }

void TestSite::Route(const QString &path, Handler handler) { m_routes.insert(path, std::move(handler)); }

void TestSite::RouteStatic(const QString &path, const QByteArray &body, const QByteArray &contentType)
{
    Route(path, [body, contentType](const Request &) {
        Reply reply;
        reply.body = body;
        reply.contentType = contentType;
        return reply;
    });
}

void TestSite::RoutePrefix(const QString &prefix, Handler handler)
{
    m_prefixRoutes.insert(prefix, std::move(handler));
}

int TestSite::RequestCount(const QString &path) const
{
    int n = 0;
    for (const Request &r : m_requests)
        n += (r.path == path);
    return n;
}

void TestSite::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        ++m_connections;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void TestSite::onReadyRead(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    for (;;) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Request request;
        request.rawHead = buffer.left(end + 4);
        buffer.remove(0, end + 4);
        const QList<QByteArray> lines = request.rawHead.split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        request.url = QUrl(BaseUrl() + QString::fromLatin1(request.target));
        request.path = request.url.path();
        m_requests.append(request);
        emit requestReceived(request.path);
        answer(socket, request);
    }
}

void TestSite::answer(QTcpSocket *socket, const Request &request)
{
    Reply reply;
    const Handler *byPrefix = nullptr;
    qsizetype longest = -1;
    for (auto it = m_prefixRoutes.cbegin(); it != m_prefixRoutes.cend(); ++it) {
        if (request.path.startsWith(it.key()) && it.key().size() > longest) {
            longest = it.key().size();
            byPrefix = &it.value();
        }
    }
    if (const auto it = m_routes.constFind(request.path); it != m_routes.constEnd())
        reply = it.value()(request);
    else if (byPrefix)
        reply = (*byPrefix)(request);
    else if (const auto any = m_routes.constFind(QStringLiteral("*")); any != m_routes.constEnd())
        reply = any.value()(request);
    else {
        reply.status = 404;
        reply.body = "<html><body>not found</body></html>";
    }
    if (reply.neverAnswer)
        return;

    QPointer<QTcpSocket> guard(socket);
    auto sendAll = [this, guard, reply] {
        if (!guard)
            return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonOf(reply.status) + "\r\n";
        head += "Content-Type: " + reply.contentType + "\r\n";
        if (reply.sendContentLength)
            head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        else
            head += "Connection: close\r\n";
        for (const auto &h : reply.extraHeaders)
            head += h.first + ": " + h.second + "\r\n";
        head += "\r\n";
        guard->write(head);
        sendBody(guard, reply.body, reply, 0);
    };
    if (reply.answerDelayMs > 0)
        QTimer::singleShot(reply.answerDelayMs, this, sendAll);
    else
        sendAll();
}

void TestSite::sendBody(QTcpSocket *socket, QByteArray body, Reply reply, qint64 sent)
{
    QPointer<QTcpSocket> guard(socket);
    const qint64 limit = reply.dropAfterBytes >= 0 ? std::min<qint64>(reply.dropAfterBytes, body.size()) : body.size();
    const qint64 piece = reply.chunkBytes > 0 ? std::min<qint64>(reply.chunkBytes, limit - sent) : limit - sent;
    if (piece > 0) {
        socket->write(body.constData() + sent, piece);
        sent += piece;
    }
    if (sent < limit) {
        QTimer::singleShot(reply.chunkDelayMs, this, [this, guard, body, reply, sent] {
            if (guard)
                sendBody(guard, body, reply, sent);
        });
        return;
    }
    if (reply.dropAfterBytes >= 0 && reply.dropAfterBytes < body.size()) {
        socket->flush();
        socket->abort();
    } else if (!reply.sendContentLength) {
        socket->disconnectFromHost();
    }
}
