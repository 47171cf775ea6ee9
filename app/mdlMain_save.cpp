#include "app/mdlMain_database.h"

#include "app/RecordsView.h"
#include "app/mdlMain.h"
#include "app/mdlMain_backup.h"
#include "foundation/api_dialogs.h"
#include "foundation/mdlLocalize.h"

namespace mdlMain {

QString SaveDatabase(const std::optional<QString> &RecordsText, const QString &Path,
                     const std::optional<QString> &Password, bool Compact, bool TouchDate)
{
    const Database::SaveOutcome outcome = Database::WriteDatabase(RecordsText, Path, Password, Compact, TouchDate);
    ShowSaveOutcome(outcome);
    return outcome.path;
}

void ShowSaveOutcome(const Database::SaveOutcome &outcome)
{
    if (outcome.result == Database::SaveResult::Failed)
        api::ReportError(nullptr, outcome.text);
    if (outcome.result == Database::SaveResult::Saved)
        ShowStatus(mdlLocalize::Translate(Msg::Saved));
    if (outcome.compacted)
        RecordsView::instance().SortList();
    if (outcome.refreshBackupStatus)
        RefreshBackupStatus();
}

} // namespace mdlMain
