#pragma once
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// The updater's close command. A local socket, private to the current user, named after the
// executable and the topic "frmMain". One connection is one conversation; each LF-ended UTF-8
// line is one execute command and is answered "NACK". When a conversation ends while
// CloseRequested is true, endRequested() is emitted and the program ends without saving.
class CloseServer : public QObject {
    Q_OBJECT
public:
    explicit CloseServer(QString closeCommand, QObject *parent = nullptr);
    ~CloseServer() override;

    // Listens on `name` (a full socket path or a plain name). A stale socket from a crashed run
    // is removed; when another running copy answers on it, this one runs without a server.
    bool Listen(const QString &name);

    // <runtime folder>/<executable base name>.frmMain
    static QString DefaultName();

    bool CloseRequested() const { return m_closeRequested; }
    bool IsListening() const;

signals:
    void conversationEnded();
    void endRequested();

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket *socket);
    void onDisconnected(QLocalSocket *socket);

    QString m_closeCommand;
    QLocalServer *m_server = nullptr;
    bool m_closeRequested = false;
};
