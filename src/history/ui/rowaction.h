#pragma once
#include "services/ui/msgboxex.h"

#include <QCoreApplication>
#include <QString>

#include <exception>

// The list-row actions show any error's description with the stop icon and end there;
// nothing done before the error is undone.
template <typename Action>
void RunRowAction(Action &&action)
{
    try {
        action();
    } catch (const std::exception &e) {
        MsgBoxEx(QString::fromLocal8Bit(e.what()), MsgBox::Error);
    } catch (...) {
        MsgBoxEx(QCoreApplication::translate("RowAction", "意外错误"), MsgBox::Error);
    }
}
