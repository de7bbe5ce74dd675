#pragma once
#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Takes what the program hands to the desktop (files, web addresses) instead of launching viewers,
// for as long as it lives.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    explicit UrlCatcher(QStringList schemes = {QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https")})
        : m_schemes(std::move(schemes))
    {
        for (const QString &scheme : m_schemes)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~UrlCatcher() override
    {
        for (const QString &scheme : m_schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }

    QList<QUrl> Urls;
    QStringList Opened; // the local files among them

public slots:
    void open(const QUrl &url)
    {
        Urls.append(url);
        if (url.isLocalFile())
            Opened.append(url.toLocalFile());
    }

private:
    QStringList m_schemes;
};
