#pragma once

#include "mainwindow/frmMain_records.h"

#include <QString>

namespace TestSupport {

// Records-view actions that do nothing: no record opens, nothing is deleted, copied or pasted, no
// template has a hot key and the search box holds no calculation. Tests subclass it to record
// the calls they look at.
class InertRecordsViewActions : public RecordsViewActions {
public:
    void BeginEdit(const QString &) override {}
    void EditAtPosition(const QString &, int) override {}
    void ConfirmDeleteRecords() override {}
    void ToggleSearchDropDown() override {}
    void UndoDeletion() override {}
    void mnuPopCopy_Click() override {}
    void PasteClipboard() override {}
    QString templateForHotKey(QChar) override { return {}; }
    void InsertTemplate(const QString &) override {}
    void ShowTextContextMenu(int) override {}
    void popupContextMenu(const QPoint &) override {}
    void OpenDroppedFile(const QMimeData &) override {}
    clsClipBoard *clipboard() override { return nullptr; }
    void ShowCalcHistory(const QString &, const QString &) override {}
    bool ShowCalculation() override { return false; }
    QString FileInfoText() override { return {}; }
};

} // namespace TestSupport
