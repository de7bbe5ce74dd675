#pragma once
#include "batchsite.h"
#include "filebytes.h"

#include <QDir>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// What a command-line test runs the program against: a local test site, a data folder whose
// Config.ini points at it, and an empty save folder inside it; made anew for each test.
class CommandFolders : public QObject {
protected:
    bool startSiteAndFolders()
    {
        m_site = std::make_unique<BatchSite>();
        if (!m_site->Start())
            return false;
        m_data = std::make_unique<QTemporaryDir>();
        m_save = m_data->filePath(QStringLiteral("Datasheets"));
        return QDir().mkpath(m_save) && WriteFileBytes(file(QStringLiteral("Config.ini")), m_site->ConfigIni());
    }
    QString file(const QString &name) const { return m_data->filePath(name); }

    std::unique_ptr<BatchSite> m_site;
    std::unique_ptr<QTemporaryDir> m_data;
    QString m_save;
};
