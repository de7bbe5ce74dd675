#include "commandline.h"

#include "commands.h"
#include "services/editdistance.h"
#include "version.h"

#include <algorithm>

namespace CommandLine {

const QList<Command> &Commands()
{
    static const QList<Command> commands{
        {"fetch", "Fetch the datasheets of part names or of a parts list, without a window", RunFetchCommand},
        {"search", "Search the datasheet site for a part name and print the results", RunSearchCommand},
        {"find", "Find saved datasheets by the words inside them", RunFindCommand},
    };
    return commands;
}

const Command *FindCommand(const QString &name)
{
    for (const Command &command : Commands())
        if (name == QLatin1String(command.Name))
            return &command;
    return nullptr;
}

bool OptionTakesValue(const QString &argument)
{
    for (const char *option : {"--data-dir", "--save-dir", "--report", "--list", "--column", "--screenshot", "--screenshot-size", "-platform", "-style", "-display",
                               "-qwindowgeometry", "-qwindowtitle", "-qwindowicon", "-platformtheme",
                               "-platformpluginpath", "-plugin"})
        if (argument == QLatin1String(option))
            return true;
    return false;
}

int FirstWordAt(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == QLatin1String("--"))
            return 0; // what follows are the window's files, whatever their names
        if (!argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-"))
            return i;
        if (OptionTakesValue(argument))
            ++i;
    }
    return 0;
}

QList<char *> CommandFirst(int argc, char *argv[], int at)
{
    QList<char *> args{argv[0], argv[at]};
    for (int i = 1; i < argc; ++i)
        if (i != at)
            args << argv[i];
    args << nullptr; // argv[argc], as main's
    return args;
}

QString VersionText()
{
    return QStringLiteral("Vellumar %1.%2.0.%3\n")
        .arg(VELLUMAR_VERSION_MAJOR)
        .arg(VELLUMAR_VERSION_MINOR)
        .arg(VELLUMAR_VERSION_REVISION);
}

QString UnknownCommandText(const QString &word)
{
    QStringList names;
    QString nearest;
    for (const Command &command : Commands()) {
        names << QLatin1String(command.Name);
        if (nearest.isEmpty() && EditDistance(word.toLower(), QLatin1String(command.Name)) <= 2)
            nearest = QLatin1String(command.Name);
    }
    QString text = QStringLiteral("unknown command '%1'").arg(word);
    if (!nearest.isEmpty())
        text += QStringLiteral(" (did you mean %1?)").arg(nearest);
    return text + QStringLiteral(". The commands are: %1; without one, the window opens (see vellumar --help).")
                      .arg(names.join(QStringLiteral(", ")));
}

QString WithUsageOf(QString helpText, const QString &program)
{
    const qsizetype options = helpText.indexOf(QLatin1String("[options]"));
    if (helpText.startsWith(QLatin1String("Usage: ")) && options > 0)
        helpText.replace(7, options - 7, program + QLatin1Char(' '));
    return helpText;
}

} // namespace CommandLine
