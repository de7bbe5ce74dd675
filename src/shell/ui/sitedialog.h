#pragma once
#include "services/appconfig.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QPushButton;
class PageRequest;

// "Datasheet site...": the three addresses of Config.ini (search page, PDF host, update
// server), checked as Config.ini's values are, tried with Test (one search page fetched and
// read) and written by Save into the data folder's Config.ini, which this run takes at once.
class SiteDialog : public QDialog {
    Q_OBJECT
public:
    // `testWord`: the part name Test searches for.
    SiteDialog(const QString &configFile, const QString &testWord, QWidget *parent = nullptr);
    ~SiteDialog() override;

    // Opens the dialog; true when Save wrote Config.ini (AppConfig::Current has the addresses).
    static bool Ask(const QString &configFile, const QString &testWord, QWidget *parent);

    QLineEdit *FEditSearchHost;
    QLineEdit *FEditPdfHost;
    QLineEdit *FEditUpdateServer;
    QPushButton *PButtonTest;
    QPushButton *PButtonSave;
    QPushButton *PButtonCancel;
    QLabel *LblSiteResult;

signals:
    // A Test has its answer in LblSiteResult.
    void Tested();

private:
    // The configuration the boxes make, and their problems.
    AppConfig::Loaded entered() const;
    void test();
    void save();
    void showResult(const QString &text, bool bad);

    QString m_configFile;
    QString m_testWord;
    QNetworkAccessManager *m_network;
    QPointer<PageRequest> m_request;
};
