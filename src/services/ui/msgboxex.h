#pragma once
#include <QIcon>
#include <QString>

class QWidget;

// Every question and notice of the program. Flags are the Win32 message-box style word:
// buttons in the low four bits (0 OK, 1 OK/Cancel, 3 Yes/No/Cancel, 4 Yes/No, ...),
// the icon in bits 4-7 (16 stop, 32 question, 48 exclamation, 64 information).
// Returns the Win32 code of the button pressed: 1 OK, 2 Cancel, 6 Yes, 7 No ...
namespace MsgBox {
enum Button { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };
// The style words the program uses, by what the user sees.
enum Style {
    OkOnly = 0,
    OkCancel = 1,
    YesNoCancel = 3,
    YesNo = 4,
    StopIcon = 16,
    QuestionIcon = 32,
    WarningIcon = 48,
    InformationIcon = 64,
    Notice = OkOnly | InformationIcon,              // 64
    Error = OkOnly | StopIcon,                      // 16
    YesNoQuestion = YesNo | QuestionIcon,           // 36
    YesNoCancelWarning = YesNoCancel | WarningIcon, // 51
    YesNoInformation = YesNo | InformationIcon,     // 68
};
inline constexpr const char *DefaultTitle = "SWVB_DEFAULT_TO_APP_TITLE";
} // namespace MsgBox

// The application's title, shown for the default title.
QString AppTitle();

// The window boxes are centred over (the active window when not set).
void SetMsgBoxOwner(QWidget *owner);

int MsgBoxEx(const QString &prompt, int flags, const QString &title = QString::fromLatin1(MsgBox::DefaultTitle),
             int x = -1, int y = -1, const QIcon &icon = QIcon());
