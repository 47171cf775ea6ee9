#pragma once

class QWidget;

// How a dialog stands to its owner's window while it is open.
enum class DialogModality {
    // The owner's window takes no input until the dialog is closed.
    Modal,
    // The owner's window stays usable beside the dialog.
    Modeless,
};

// Makes dialog one of owner's window: a child window of it (so the window manager keeps it in
// front of that window), modal to it unless the dialog is modal already or asked to be modeless,
// and kept above other windows whenever that window is. Without an owner nothing changes. Called
// before the dialog is shown.
void MakeDialogOf(QWidget &dialog, QWidget *owner, DialogModality modality = DialogModality::Modal);
