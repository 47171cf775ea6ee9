/*
 * Applies the current language to the captions and tooltips of a form and its descendants. For
 * each object, designText first records the text the object shows the first time it is localised,
 * storing it as a dynamic property. ControlText then picks the text for a case-folded
 * "form.control.property" key. Because later runs read the design from that property, localising
 * again after a language change starts from the designed text, not from the previous translation.
 */
#include "foundation/mdlLocalize.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QWidget>

// The localisation of forms, apart from the texts themselves so that a layer without windows
// (the database) can translate messages without linking Qt Widgets.
namespace mdlLocalize {
namespace {

// Example: form "frmMain", control "cmdOK" and "Caption" give "frmmain.cmdok.caption", matching
// the folded keys in captionTable.
QString captionKey(const QString &form, const QString &control, const QLatin1String &property)
{
    return (form + QLatin1Char('.') + control + QLatin1Char('.') + property).toCaseFolded();
}

// The designed text of one property: the text the object had when it was first localised.
QString designText(QObject *object, const char *property, const QString &current)
{
    // An unset dynamic property reads as an invalid QVariant, so only the first call stores
    // current. Every later call returns that first text.
    const QVariant kept = object->property(property);
    if (kept.isValid())
        return kept.toString();
    object->setProperty(property, current);
    return current;
}

// Only buttons, labels, group boxes, menus and actions count as having a caption; any other widget
// reports false and is left alone.
QString caption(QObject *object, bool &hasCaption)
{
    hasCaption = true;
    if (auto *button = qobject_cast<QAbstractButton *>(object))
        return button->text();
    if (auto *label = qobject_cast<QLabel *>(object))
        return label->text();
    if (auto *group = qobject_cast<QGroupBox *>(object))
        return group->title();
    if (auto *menu = qobject_cast<QMenu *>(object))
        return menu->title();
    if (auto *action = qobject_cast<QAction *>(object))
        return action->text();
    hasCaption = false;
    return {};
}

void setCaption(QObject *object, const QString &text)
{
    if (auto *button = qobject_cast<QAbstractButton *>(object))
        button->setText(text);
    else if (auto *label = qobject_cast<QLabel *>(object))
        label->setText(text);
    else if (auto *group = qobject_cast<QGroupBox *>(object))
        group->setTitle(text);
    else if (auto *menu = qobject_cast<QMenu *>(object))
        menu->setTitle(text);
    else if (auto *action = qobject_cast<QAction *>(object))
        action->setText(text);
}

void localizeCaption(QObject *object, const QString &form)
{
    bool hasCaption = false;
    const QString current = caption(object, hasCaption);
    if (!hasCaption)
        return;
    const QString design = designText(object, "korvanletDesignCaption", current);
    // An empty designed caption is never replaced, even when the language file has text for its
    // key.
    if (design.isEmpty())
        return;
    setCaption(object, ControlText(design, captionKey(form, object->objectName(), QLatin1String("Caption"))));
}

// Widgets carry tooltips; menu actions do not (QAction reports its text as a tooltip).
void localizeToolTip(QWidget *widget, const QString &form)
{
    const QString design = designText(widget, "korvanletDesignToolTip", widget->toolTip());
    if (design.isEmpty())
        return;
    widget->setToolTip(ControlText(design, captionKey(form, widget->objectName(), QLatin1String("ToolTipText"))));
}

} // namespace

void LocalizeForm(QWidget *form)
{
    if (form == nullptr)
        return;
    // The title is looked up with an empty design, so a missing key returns empty and the window
    // keeps the title it already has.
    const QString title = ControlText(QString(), (form->objectName() + QStringLiteral(".Caption")).toCaseFolded());
    if (!title.isEmpty())
        form->setWindowTitle(title);
    LocalizeForm(form, form->objectName());
}

void LocalizeForm(QWidget *form, const QString &formName)
{
    if (form == nullptr)
        return;
    // findChildren searches recursively, so nested widgets are reached too. All of them are keyed
    // by the top form's name, and controls sharing an object name get the same texts.
    for (QWidget *widget : form->findChildren<QWidget *>()) {
        localizeCaption(widget, formName);
        localizeToolTip(widget, formName);
    }
    // Actions are not widgets, so they are gathered separately and receive captions only.
    for (QAction *action : form->findChildren<QAction *>())
        localizeCaption(action, formName);
}

} // namespace mdlLocalize
