#include "closeserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <optional>

namespace {
// No command of ours comes near this; a longer line is still one command, never the close text.
constexpr qsizetype kMaxCommandBytes = 4096;
} // namespace

// One client's conversation: its line being read and its idle timer.
class CloseServer::Conversation : public QObject {
public:
    Conversation(QLocalSocket *socket, int idleMs, QObject *parent)
        : QObject(parent), Socket(socket)
    {
        Idle.setSingleShot(true);
        Idle.setInterval(idleMs);
        Idle.start();
    }

    // The complete lines received so far; a line beyond the limit comes out as one empty
    // "overlong" line, its bytes dropped as they arrive.
    QList<std::optional<QByteArray>> TakeLines()
    {
        QList<std::optional<QByteArray>> lines;
        const QByteArray bytes = Socket->readAll();
        qsizetype pos = 0;
        while (pos < bytes.size()) {
            const qsizetype lf = bytes.indexOf('\n', pos);
            const qsizetype end = lf < 0 ? bytes.size() : lf;
            if (!m_overlong) {
                m_line += bytes.mid(pos, end - pos);
                if (m_line.size() > kMaxCommandBytes) {
                    m_line.clear();
                    m_overlong = true;
                }
            }
            if (lf < 0)
                break;
            lines.append(m_overlong ? std::nullopt : std::optional<QByteArray>(m_line));
            m_line.clear();
            m_overlong = false;
            pos = lf + 1;
        }
        return lines;
    }

    QLocalSocket *Socket;
    QTimer Idle;

private:
    QByteArray m_line;
    bool m_overlong = false;
};

CloseServer::CloseServer(QString closeCommand, QObject *parent)
    : QObject(parent), m_closeCommand(std::move(closeCommand))
{
}

CloseServer::~CloseServer() = default;

QString CloseServer::DefaultName()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    const QString base = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return QDir(folder).filePath(base + QStringLiteral(".frmMain"));
}

bool CloseServer::IsListening() const { return m_server && m_server->isListening(); }

Outcome<void> CloseServer::Listen(const QString &name)
{
    delete m_server;
    m_server = nullptr;
    // Probe first: a listen with access options would silently take over a live server's name.
    {
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(500)) {
            probe.abort();
            return Outcome<void>::Fail(QStringLiteral("another running copy answers on %1").arg(name));
        }
    }
    QLocalServer::removeServer(name); // what a crashed run left behind
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Clients beyond the ones served wait in the system's queue, not as open descriptors here.
    m_server->setMaxPendingConnections(1);
    if (!m_server->listen(name)) {
        const QString reason = QStringLiteral("cannot listen on %1: %2").arg(name, m_server->errorString());
        delete m_server;
        m_server = nullptr;
        return Outcome<void>::Fail(reason);
    }
    connect(m_server, &QLocalServer::newConnection, this, &CloseServer::serveWaiting);
    return {};
}

void CloseServer::serveWaiting()
{
    while (m_conversations < MaxClients) {
        QLocalSocket *socket = m_server ? m_server->nextPendingConnection() : nullptr;
        if (!socket)
            return;
        ++m_conversations;
        auto *conversation = new Conversation(socket, m_idleMs, socket);
        connect(socket, &QLocalSocket::readyRead, this, [this, conversation] { onReadyRead(conversation); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { onDisconnected(socket); });
        // A client that says nothing is dropped; that is no end of a conversation it could use.
        connect(&conversation->Idle, &QTimer::timeout, this, [this, socket] { drop(socket); });
        if (socket->bytesAvailable() > 0)
            onReadyRead(conversation);
    }
}

void CloseServer::onReadyRead(Conversation *conversation)
{
    conversation->Idle.start();
    QLocalSocket *socket = conversation->Socket;
    const QList<std::optional<QByteArray>> lines = conversation->TakeLines();
    for (const std::optional<QByteArray> &line : lines) {
        m_closeRequested = line && QString::fromUtf8(*line) == m_closeCommand;
        socket->write("NACK\n");
    }
    // Written at once: a client that half-closes after its command still reads its answer,
    // and a disconnection seen next cannot drop it.
    if (!lines.isEmpty())
        socket->flush();
}

void CloseServer::drop(QLocalSocket *socket)
{
    disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    finish(socket);
}

void CloseServer::onDisconnected(QLocalSocket *socket)
{
    disconnect(socket, nullptr, this, nullptr);
    finish(socket);
    emit conversationEnded();
    if (m_closeRequested)
        emit endRequested();
}

void CloseServer::finish(QLocalSocket *socket)
{
    socket->deleteLater();
    --m_conversations;
    QTimer::singleShot(0, this, &CloseServer::serveWaiting);
}
