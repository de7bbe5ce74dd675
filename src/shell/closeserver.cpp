#include "closeserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {
// A line longer than this is no command of ours; the conversation is dropped.
constexpr qint64 kMaxCommandBytes = 4096;
} // namespace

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

bool CloseServer::Listen(const QString &name)
{
    delete m_server;
    m_server = nullptr;
    // Probe first: a listen with access options would silently take over a live server's name.
    {
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(500)) {
            probe.abort();
            return false; // another running copy keeps the name
        }
    }
    QLocalServer::removeServer(name); // what a crashed run left behind
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name)) {
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &CloseServer::onNewConnection);
    return true;
}

void CloseServer::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { onDisconnected(socket); });
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void CloseServer::onReadyRead(QLocalSocket *socket)
{
    while (socket->canReadLine()) {
        QByteArray line = socket->readLine(kMaxCommandBytes);
        if (line.endsWith('\n'))
            line.chop(1);
        const QString command = QString::fromUtf8(line);
        m_closeRequested = (command == m_closeCommand);
        socket->write("NACK\n");
    }
    if (socket->bytesAvailable() > kMaxCommandBytes)
        socket->abort();
}

void CloseServer::onDisconnected(QLocalSocket *socket)
{
    socket->deleteLater();
    emit conversationEnded();
    if (m_closeRequested)
        emit endRequested();
}
