#pragma once
#include <QString>
#include <QStringList>

// The program's command line before anything else runs: which command is asked for, wherever it
// stands among the options, and the texts that need no display (--help, --version).
namespace CommandLine {

struct Command {
    const char *Name;
    const char *Summary; // one line for --help
    int (*Run)(int argc, char *argv[]);
};

// fetch, search, find, in the order --help lists them.
const QList<Command> &Commands();
const Command *FindCommand(const QString &name);

// The options, the window's and the commands', that take a value (their value is not a command).
bool OptionTakesValue(const QString &argument);

// The index in argv of the first argument that is neither an option nor an option's value, or 0.
int FirstWordAt(int argc, char *argv[]);

// argv with the word at `at` moved to argv[1], the options before it kept after it in order, so
// each command's own parser sees "vellumar COMMAND options...". Pointers into the original argv.
QList<char *> CommandFirst(int argc, char *argv[], int at);

// "Vellumar 1.0.0.62\n"
QString VersionText();

// "unknown command 'fecth' (did you mean fetch?). The commands are: fetch, search, find."
QString UnknownCommandText(const QString &word);

// Qt's help text with its usage line naming `program` (e.g. "vellumar fetch") instead of the
// executable's path.
QString WithUsageOf(QString helpText, const QString &program);

} // namespace CommandLine
