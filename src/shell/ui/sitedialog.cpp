#include "sitedialog.h"

#include "search/resultparser.h"
#include "search/searchpage.h"
#include "services/pagerequest.h"
#include "services/siteconfig.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// A test of the site answers within this time or is reported as timed out.
constexpr int TestIdleMs = 15000;

QLineEdit *addressBox(const char *name, const QString &value, bool setUp)
{
    auto *box = new QLineEdit(setUp ? value : QString());
    box->setObjectName(QLatin1String(name));
    box->setPlaceholderText(QStringLiteral("http://"));
    box->setMinimumWidth(280);
    return box;
}
} // namespace

SiteDialog::SiteDialog(const QString &configFile, const QString &testWord, QWidget *parent)
    : QDialog(parent), m_configFile(configFile), m_testWord(testWord), m_network(new QNetworkAccessManager(this))
{
    setObjectName(QStringLiteral("SiteDialog"));
    setWindowTitle(tr("Datasheet site"));
    const AppConfig &current = AppConfig::Current();
    const bool setUp = current.SiteSetUp();
    FEditSearchHost = addressBox("FEditSearchHost", current.SearchHostBase, setUp);
    FEditSearchHost->setToolTip(tr("The site's address; searches ask <address>/view.jsp?Searchword=<part>"));
    FEditPdfHost = addressBox("FEditPdfHost", current.PdfHostBaseUrl, setUp);
    FEditPdfHost->setToolTip(tr("The address of the host the site's PDF files come from"));
    FEditUpdateServer = addressBox("FEditUpdateServer", current.UpdateServerBase, setUp);
    FEditUpdateServer->setToolTip(tr("The address of the server that announces new versions"));
    FEditSearchHost->setAccessibleName(tr("Search page"));
    FEditPdfHost->setAccessibleName(tr("PDF host"));
    FEditUpdateServer->setAccessibleName(tr("Update server"));

    LblSiteResult = new QLabel;
    LblSiteResult->setObjectName(QStringLiteral("LblSiteResult"));
    LblSiteResult->setWordWrap(true);
    LblSiteResult->setTextFormat(Qt::PlainText);
    LblSiteResult->setToolTip(tr("What the check and the test found"));
    LblSiteResult->setText(tr("Config.ini: %1").arg(configFile));

    auto *buttons = new QDialogButtonBox;
    PButtonTest = buttons->addButton(tr("&Test"), QDialogButtonBox::ActionRole);
    PButtonTest->setObjectName(QStringLiteral("PButtonTest"));
    PButtonTest->setToolTip(tr("Search the site for %1 and tell what its page lists").arg(testWord));
    PButtonSave = buttons->addButton(tr("&Save"), QDialogButtonBox::AcceptRole);
    PButtonSave->setObjectName(QStringLiteral("PButtonSave"));
    PButtonSave->setToolTip(tr("Write the addresses into Config.ini and use them from now on"));
    PButtonCancel = buttons->addButton(QDialogButtonBox::Cancel);
    PButtonCancel->setObjectName(QStringLiteral("PButtonCancel"));
    PButtonSave->setDefault(true);
    connect(PButtonTest, &QPushButton::clicked, this, &SiteDialog::test);
    connect(PButtonSave, &QPushButton::clicked, this, &SiteDialog::save);
    connect(PButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(tr("&Search page:"), FEditSearchHost);
    form->addRow(tr("&PDF host:"), FEditPdfHost);
    form->addRow(tr("&Update server:"), FEditUpdateServer);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(LblSiteResult);
    layout->addStretch(1);
    layout->addWidget(buttons);
}

SiteDialog::~SiteDialog() { delete m_request.data(); }

bool SiteDialog::Ask(const QString &configFile, const QString &testWord, QWidget *parent)
{
    SiteDialog dialog(configFile, testWord, parent);
    return dialog.exec() == QDialog::Accepted;
}

AppConfig::Loaded SiteDialog::entered() const
{
    AppConfig config = AppConfig::Current();
    QStringList problems;
    const struct {
        QLineEdit *box;
        const char *key;
        QString AppConfig::*field;
    } fields[] = {{FEditSearchHost, "Search/SearchHostBase", &AppConfig::SearchHostBase},
                  {FEditPdfHost, "Search/PdfHostBaseUrl", &AppConfig::PdfHostBaseUrl},
                  {FEditUpdateServer, "Update/UpdateServerBase", &AppConfig::UpdateServerBase}};
    for (const auto &field : fields) {
        const QString key = QLatin1String(field.key);
        const QString value = field.box->text().trimmed();
        if (const Outcome<void> taken = AppConfig::Check(key, value))
            config.*field.field = AppConfig::Normalised(key, value);
        else
            problems.append(QStringLiteral("%1: %2").arg(field.box->accessibleName(), taken.reason()));
    }
    // The marker that finds the PDF host in a part page is the first label of its name.
    config.PdfHostMarker = QUrl(config.PdfHostBaseUrl).host().left(4);
    if (problems.isEmpty() && !AppConfig::Check(QStringLiteral("Search/PdfHostMarker"), config.PdfHostMarker))
        problems.append(tr("PDF host: the name must have at least 4 characters"));
    return {config, problems};
}

void SiteDialog::showResult(const QString &text, bool bad)
{
    LblSiteResult->setText(text);
    LblSiteResult->setProperty("bad", bad);
}

void SiteDialog::test()
{
    const AppConfig config = entered().Config;
    if (const Outcome<void> taken = AppConfig::Check(QStringLiteral("Search/SearchHostBase"), FEditSearchHost->text().trimmed());
        !taken) {
        showResult(tr("Search page: %1").arg(taken.reason()), true);
        emit Tested();
        return;
    }
    delete m_request.data();
    const QString url = SearchPageUrl(config.SearchHostBase, m_testWord);
    showResult(tr("Asking %1 ...").arg(url), false);
    PButtonTest->setEnabled(false);
    m_request = new PageRequest(m_network, url, TestIdleMs, DefaultPageLimitBytes, DefaultPageDeadlineMs, this);
    connect(m_request, &PageRequest::Finished, this, [this, url](const PageRequest::Answer &outcome) {
        PButtonTest->setEnabled(true);
        m_request->deleteLater();
        if (outcome.Status >= 400) {
            showResult(tr("数据手册网站返回了错误：%1").arg(FailureWithHost(outcome.Failure, url)), true);
        } else if (!outcome.Failure.isEmpty()) {
            showResult(tr("无法连接数据手册网站：%1").arg(FailureWithHost(outcome.Failure, url)), true);
        } else {
            const int rows = int(ParseAllRows(outcome.Text).size());
            if (rows > 0)
                showResult(tr("The site answered: %n part(s) found for %1.", nullptr, rows).arg(m_testWord), false);
            else
                showResult(tr("The site answered, but its page for %1 lists no part: is this the address of the "
                              "datasheet site?").arg(m_testWord),
                           true);
        }
        emit Tested();
    });
}

void SiteDialog::save()
{
    const auto [config, problems] = entered();
    if (!problems.isEmpty()) {
        showResult(problems.join(QLatin1Char('\n')), true);
        return;
    }
    if (const Outcome<void> written = SaveSiteConfig(m_configFile, config); !written) {
        showResult(written.reason(), true);
        return;
    }
    AppConfig::SetCurrent(config);
    accept();
}
