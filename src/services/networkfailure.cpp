#include "networkfailure.h"

#include <QNetworkReply>

QString NetworkFailureText(const QNetworkReply *reply, bool endedByTimeOut)
{
    switch (reply->error()) {
    case QNetworkReply::NoError: return {};
    case QNetworkReply::ConnectionRefusedError: return QStringLiteral("connection refused");
    case QNetworkReply::RemoteHostClosedError: return QStringLiteral("connection lost");
    case QNetworkReply::HostNotFoundError: return QStringLiteral("host not found");
    case QNetworkReply::TimeoutError: return QStringLiteral("timed out");
    case QNetworkReply::OperationCanceledError:
        return endedByTimeOut ? QStringLiteral("timed out") : QStringLiteral("cancelled");
    default: return reply->errorString();
    }
}
