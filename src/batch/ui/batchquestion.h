#pragma once
#include "batch/partslist.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

// The one question before a parts list is fetched: what was read (the line `fetch` prints),
// the first names, what is skipped, "Show all..." for the whole list, and a box to search
// values too, which reads the list again.
class BatchQuestion : public QDialog {
    Q_OBJECT
public:
    static constexpr int FirstNames = 10;

    // `reread` reads the list again with values on or off; empty for a list that has no values
    // (pasted text): the box is not shown then.
    BatchQuestion(PartsList list, const QString &source, std::function<Outcome<PartsList>(bool values)> reread,
                  QWidget *parent = nullptr);

    // The list as the user last chose to read it.
    const PartsList &List() const { return m_list; }

    // A KiCad project: the folder its datasheets go to, with "Change..." (`choose` asks for
    // another, empty when cancelled), and a box, off at first, to write their links into its
    // schematics.
    void AskProject(const QString &folder, std::function<QString(const QString &start)> choose);
    QString Folder() const { return m_folder; }
    bool WriteLinks() const;

private:
    void show(bool all);
    void valuesToggled(bool on);

    PartsList m_list;
    QString m_source;
    std::function<Outcome<PartsList>(bool)> m_reread;
    QLabel *m_question;
    QLabel *m_summary;
    QListWidget *m_names;
    QLabel *m_skipped;
    QPushButton *m_showAll;
    QCheckBox *m_values;
    QPushButton *m_yes;
    QString m_folder;
    QLabel *m_folderText = nullptr;
    QCheckBox *m_writeLinks = nullptr;
};
