#pragma once
#include <QString>

class QNetworkReply;

// The few words a failed transfer is reported with ("connection refused", "timed out", ...);
// empty for a reply without a network error. A transfer we ended ourselves reads "cancelled",
// or "timed out" when `endedByTimeOut` (our own time-outs end a reply by aborting it).
QString NetworkFailureText(const QNetworkReply *reply, bool endedByTimeOut);
