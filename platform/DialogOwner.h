#pragma once

class QWidget;

// Makes dialog one of owner's window: a child window of it (so the window manager keeps it in
// front of that window), modal to it unless the dialog is modal already, and kept above other
// windows whenever that window is. Without an owner nothing changes. Called before the dialog
// is shown.
void MakeDialogOf(QWidget &dialog, QWidget *owner);
