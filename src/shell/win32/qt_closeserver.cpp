// CloseServer on Windows: the updater talks DDE, so the close command is served by the Win32
// DDE server (service = executable base name, topic "frmMain") instead of a local socket.
#include "shell/closeserver.h"
#include "shell/win32/win32_ddeclose.h"

#include <memory>

namespace {
const char *const kHolderName = "vellumar-dde-close-server";

// Owns the DDE server as a child of its CloseServer, so both go together.
class DdeHolder : public QObject {
public:
    using QObject::QObject;
    std::unique_ptr<win32::DdeCloseServer> server;
};
} // namespace

CloseServer::CloseServer(QString closeCommand, QObject *parent)
    : QObject(parent), m_closeCommand(std::move(closeCommand))
{
}

CloseServer::~CloseServer() = default;

QString CloseServer::DefaultName() { return QString::fromStdWString(win32::DdeCloseServer::ExecutableBaseName()); }

bool CloseServer::IsListening() const
{
    const auto *holder = static_cast<DdeHolder *>(findChild<QObject *>(QLatin1String(kHolderName), Qt::FindDirectChildrenOnly));
    return holder && holder->server && holder->server->IsRunning();
}

Outcome<void> CloseServer::Listen(const QString &name)
{
    delete findChild<QObject *>(QLatin1String(kHolderName), Qt::FindDirectChildrenOnly);
    auto *holder = new DdeHolder(this);
    holder->setObjectName(QLatin1String(kHolderName));
    holder->server = std::make_unique<win32::DdeCloseServer>(m_closeCommand.toStdWString(), [this] {
        // Leave the DDE callback before the program ends.
        QMetaObject::invokeMethod(this, [this] { emit endRequested(); }, Qt::QueuedConnection);
    });
    holder->server->OnCommand = [this](bool requested) { m_closeRequested = requested; };
    holder->server->OnConversationEnd = [this] {
        QMetaObject::invokeMethod(this, [this] { emit conversationEnded(); }, Qt::QueuedConnection);
    };
    if (!holder->server->Start(name.toStdWString())) {
        delete holder;
        return Outcome<void>::Fail(QStringLiteral("cannot serve DDE as %1").arg(name));
    }
    return {};
}
