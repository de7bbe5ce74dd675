#pragma once
#include <QObject>
#include <QString>

#include <functional>

class LinkLabel;

// The update check and the maker's two link labels.
class UpdateController : public QObject {
    Q_OBJECT
public:
    // `endProgram` ends at once, without the shut-down (the updater takes over); `ended` tells
    // whether the program ended meanwhile (the page fetch lets the close through).
    UpdateController(LinkLabel *lblUpdata, LinkLabel *labQQ, LinkLabel *lblCompany, std::function<void()> endProgram,
                     std::function<bool()> ended, QObject *parent = nullptr);

    void UpdateCheck();
    void LabQQ_Click();
    void LblCompany_Click();

    // Only checks the user asked for say "up to date"; start-up clears it around its check.
    bool AnnounceUpToDate = false;
    QString UpdaterPath; // Update.exe in the program folder

private:
    LinkLabel *LblCompany;
    std::function<void()> m_endProgram;
    std::function<bool()> m_ended;
};
