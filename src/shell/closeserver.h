#pragma once
#include "services/outcome.h"

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// The updater's close command. A local socket, private to the current user, named after the
// executable and the topic "frmMain". One connection is one conversation; each LF-ended UTF-8
// line, however long, is one execute command and is answered "NACK" at once (a line beyond 4096
// bytes is never the close text). When a conversation ends while CloseRequested is true,
// endRequested() is emitted and the program ends without saving. At most MaxClients are served
// at once (the others wait to be accepted); one silent for the idle time is dropped, which does
// not count as the end of a conversation.
class CloseServer : public QObject {
    Q_OBJECT
public:
    explicit CloseServer(QString closeCommand, QObject *parent = nullptr);
    ~CloseServer() override;

    // Listens on `name` (a full socket path or a plain name). A stale socket from a crashed run
    // is removed; when another running copy answers on it, or the name cannot be taken, this one
    // runs without a server and the reason says why.
    Outcome<void> Listen(const QString &name);

    // <runtime folder>/<executable base name>.frmMain
    static QString DefaultName();

    bool CloseRequested() const { return m_closeRequested; }
    bool IsListening() const;

    static constexpr int MaxClients = 16;
    // For clients accepted from now on; 10 s unless a test shortens it.
    void SetIdleTimeout(int ms) { m_idleMs = ms; }

signals:
    void conversationEnded();
    void endRequested();

private:
    class Conversation;
    void serveWaiting();
    void onReadyRead(Conversation *conversation);
    void onDisconnected(QLocalSocket *socket);
    void drop(QLocalSocket *socket);
    void finish(QLocalSocket *socket);

    QString m_closeCommand;
    QLocalServer *m_server = nullptr;
    bool m_closeRequested = false;
    int m_conversations = 0;
    int m_idleMs = 10000;
};
