#include "mydownload.h"

// Placeholder until the transfer lands: every task is idle and refuses work.
struct MyDownLoad::Impl {
};

MyDownLoad::MyDownLoad(QObject *parent) : QObject(parent), d(new Impl) {}
MyDownLoad::~MyDownLoad() { delete d; }
bool MyDownLoad::DownLoad(const QString &, const QString &) { return false; }
QString MyDownLoad::URL() const { return {}; }
int MyDownLoad::Step() const { return 0; }
QString MyDownLoad::FileName() const { return QStringLiteral("0"); }
QString MyDownLoad::FilePath() const { return QStringLiteral("0"); }
QString MyDownLoad::FileSize() const { return QStringLiteral("0"); }
QString MyDownLoad::PageUrl() const { return QStringLiteral("0"); }
QString MyDownLoad::FailureReason() const { return {}; }
qint64 MyDownLoad::BytesReceived() const { return 0; }
qint64 MyDownLoad::BytesTotal() const { return -1; }
