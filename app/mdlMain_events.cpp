/*
 * Shows due reminders for the window's mode, checks them once per clock minute from a per-second
 * tick, plays the reminder sound and acknowledges reminders by saving a new cutoff.
 * CheckEventsAtMinute stores the previous minute in the caller's optional, so the caller must keep
 * it alive between ticks.
 */
#include "app/mdlMain_events.h"

#include "app/RecordsView.h"
#include "app/internal/StateAccess.h"
#include "app/mdlMain.h"
#include "app/mdlMain_database.h"
#include "database/DatabaseState.h"
#include "database/Database_events.h"
#include "database/internal/DatabaseStateAccess.h"
#include "foundation/SettingKeys.h"
#include "foundation/VbDate.h"
#include "foundation/api_paths.h"
#include "foundation/api_text.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"

#include <cmath>

namespace mdlMain {

bool CheckEvents(bool Silent)
{
    const Database::DueReminders due = Database::CollectReminders(Silent);
    if (!due.show)
        return false;
    const WindowMode mode = State().Mode;
    if (mode == WindowMode::Main) {
        RecordsView &view = mdlMain::RecordsViewState();
        view.ShowSortedList(ListMode::Reminders, false, false, true);
        // Selects the latest due record, or record 1 when none is marked latest.
        view.ShowListed(due.records, true, due.latest ? due.latest->number() : 1, 0, false);
        SetLockInfo(true);
        if (!Silent) {
            ShowMainWindow(true);
            PlayEventSound();
        }
    } else if (mode == WindowMode::Lock) {
        // In mode "Lock" only the EventsDue flag and the notice with the count change; the list is
        // left as it is.
        Database::State().EventsDue = true;
        ShowLockNotice(true, mdlLocalize::Translate(Msg::RemindersDue, due.dueCount));
        ShowMainWindow(true);
        PlayEventSound();
    }
    return true;
}

bool CheckEventsAtMinute(std::optional<qint64> &lastMinute)
{
    const double now = VbDate::Now();
    if (!VbDate::isValid(now))
        return false;
    // Whole seconds first: a day fraction times 1440 is not exact at the minute's start.
    const qint64 minute = std::llround(now * 86400.0) / 60;
    // E.g. now 45000.5 gives 3888043200 seconds, minute 64800720; an empty lastMinute only stores
    // it.
    const bool changed = lastMinute && *lastMinute != minute;
    lastMinute = minute;
    return changed && CheckEvents(false);
}

void PlayEventSound()
{
    if (!mdlINI::OptionOn(Setting::EventsSound, 1))
        return;
    // Without the setting, event.wav in the program folder is used.
    const QString file = mdlINI::GetOption(Setting::EventsSoundFile,
                                           api::ProgramFolder() + api::PathSeparator + QStringLiteral("event.wav"))
                             .toString();
    if (api::PathExists(file))
        api::PlaySoundFile(file);
}

void AcknowledgeEvents()
{
    // Moving the cutoff to now acknowledges every reminder up to now; the save's result is
    // ignored.
    Database::State().EventCutoff = VbDate::Now();
    static_cast<void>(SaveDatabase(std::nullopt, QString(), std::nullopt, false, true));
}

} // namespace mdlMain
