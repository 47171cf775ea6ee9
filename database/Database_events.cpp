#include "database/Database_events.h"
#include "foundation/SettingKeys.h"

#include "database/Database.h"
#include "database/DatabaseHooks.h"
#include "database/DatabaseState.h"
#include "foundation/VbConv.h"
#include "foundation/VbDate.h"
#include "foundation/api_paths.h"
#include "foundation/api_text.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"

#include <QList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace Database {

bool CheckEvents(bool Silent)
{
    DatabaseState &state = State();
    DatabaseHooks &shell = hooks();
    struct Reminder {
        double RunDate;
        RecordIndex DataId;
    };
    QList<Reminder> all;
    const double cutoff = VbDate::key(state.EventCutoff);
    int dueCount = 0;
    std::optional<double> latestDate;
    RecordIndex latestRecord;
    bool newlyDue = false;
    for (clsEvent &event : state.indexes.Events) {
        all.append({VbDate::key(event.RunDate), event.DataId});
        if (!VbDate::isValid(event.RunDate))
            continue;
        if (!(event.RunDate > cutoff && event.RunDate <= VbDate::Now()))
            continue;
        ++dueCount;
        if (!latestDate || event.RunDate > *latestDate) {
            latestDate = event.RunDate;
            latestRecord = event.DataId;
        }
        if (!Silent && !event.Show) {
            event.Show = true;
            newlyDue = true;
            // While locked nothing is loaded: there is no record to move.
            if (state.list.isValid(event.DataId))
                state.list.MoveKeyToTop(event.DataId);
        }
    }
    state.EventsDue = false;
    if (!Silent && !newlyDue)
        return false;

    std::stable_sort(all.begin(), all.end(),
                     [](const Reminder &a, const Reminder &b) { return a.RunDate < b.RunDate; });
    const WindowMode mode = shell.Mode();
    if (mode == WindowMode::Main) {
        QList<RecordIndex> records;
        records.reserve(all.size());
        for (const Reminder &reminder : all)
            records.append(reminder.DataId);
        shell.ShowSortedList(2, true, false, false);
        shell.ShowRecords(records, true, latestDate ? latestRecord.number() : 1, 0, false);
        shell.SetLockInfo(true);
        if (!Silent) {
            shell.ShowMainWindow(true);
            PlayEventSound();
        }
    } else if (mode == WindowMode::Lock) {
        state.EventsDue = true;
        shell.ShowLockNotice(true, mdlLocalize::Translate(Msg::RemindersDue, dueCount));
        shell.ShowMainWindow(true);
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
    const bool changed = lastMinute && *lastMinute != minute;
    lastMinute = minute;
    return changed && CheckEvents(false);
}

void PlayEventSound()
{
    if (!VbConv::ReadBool(mdlINI::GetOption(Setting::EventsSound, 1).toString()))
        return;
    const QString file = mdlINI::GetOption(Setting::EventsSoundFile,
                                           api::ProgramFolder() + api::PathSeparator + QStringLiteral("event.wav"))
                             .toString();
    if (api::PathExists(file))
        api::PlaySoundFile(file);
}

void AcknowledgeEvents()
{
    DatabaseState &state = State();
    state.EventCutoff = VbDate::Now();
    static_cast<void>(SaveDatabase(std::nullopt, QString(), std::nullopt, false, true));
}

} // namespace Database
