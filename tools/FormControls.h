#pragma once

#include <QString>
#include <QWidget>

// A dialog's child control carries its control name as object name, so that the language file
// and the tests find it.
template <typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}
