#include "appstyle.h"

#include <QApplication>
#include <QProxyStyle>

namespace {
class QuietMnemonicStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_UnderlineShortcut)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
} // namespace

void UseAppStyle()
{
#ifndef Q_OS_WIN // Windows underlines while Alt is held, by itself
    if (!dynamic_cast<QuietMnemonicStyle *>(QApplication::style()))
        QApplication::setStyle(new QuietMnemonicStyle);
#endif
}
