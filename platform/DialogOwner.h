#pragma once

class QWidget;

// How a dialog stands to its owner's window while it is open.
enum class DialogModality {
    // The owner's window takes no input until the dialog is closed.
    Modal,
    // The owner's window stays usable beside the dialog.
    Modeless,
};

class QString;

// Makes dialog one of owner's window: a child window of it (so the window manager keeps it in
// front of that window), modal to it unless the dialog is modal already or asked to be modeless,
// and kept above other windows whenever that window is. With or without an owner, the dialog
// keeps its title whole (KeepTitleWhole). Called before the dialog is shown.
void MakeDialogOf(QWidget &dialog, QWidget *owner, DialogModality modality = DialogModality::Modal);

// The width a window needs so that the window manager does not cut its title: the title in the
// frame's bold type beside the frame's icon and three buttons.
[[nodiscard]] int TitleBarWidth(const QString &title);

// Keeps a framed window at least TitleBarWidth of its title wide, and never narrower than its
// layout needs, whenever its title or its contents change.
void KeepTitleWhole(QWidget &window);
