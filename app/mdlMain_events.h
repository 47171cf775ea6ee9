#pragma once

#include <QtGlobal>

#include <optional>

// Showing the reminders (Database::CollectReminders finds them) and acknowledging them.
namespace mdlMain {

// Checks the reminders. With something newly due, or always when silent, the window shows
// them: in mode "Main" the records with reminders, the latest date first, with the window
// brought up and the sound played unless silent; in mode "Lock" the notice with the number due,
// the window and the sound. True when it went on to show them.
bool CheckEvents(bool Silent);

// The reminder timer's tick, every second: checks (not silent) when the clock's minute differs
// from lastMinute, the minute of the previous tick, so a late tick never skips a minute; the
// first tick only notes its minute. True when that check showed reminders.
bool CheckEventsAtMinute(std::optional<qint64> &lastMinute);

// Plays the reminder sound when the setting "EventsSound" is on and its file exists.
void PlayEventSound();

// Acknowledges every reminder up to now and saves the database.
void AcknowledgeEvents();

} // namespace mdlMain
