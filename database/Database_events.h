#pragma once

#include <QtGlobal>

#include <optional>

// Reminders: the "Event:" lines of the records, or while the database is locked the bare dates
// of the file's reminder block. A reminder is due when its date is after the acknowledged
// cut-off and not after now; dates are local wall-clock OLE dates, and a value that is no date
// is never due.
namespace Database {

// Checks the reminders. A newly due one (not silent) is marked notified and its record goes to
// the top of the display order. With something newly due, or always when silent, the window
// shows the reminders: in mode "Main" the records with reminders, the latest date first, with
// the window brought up and the sound played unless silent; in mode "Lock" the notice with the
// number due, the window and the sound. True when it went on to show them.
bool CheckEvents(bool Silent);

// The reminder timer's tick, every second: checks (not silent) when the clock's minute differs
// from lastMinute, the minute of the previous tick, so a late tick never skips a minute; the
// first tick only notes its minute. True when that check showed reminders.
bool CheckEventsAtMinute(std::optional<qint64> &lastMinute);

// Plays the reminder sound when the setting "EventsSound" is on and its file exists.
void PlayEventSound();

// Acknowledges every reminder up to now and saves the database.
void AcknowledgeEvents();

} // namespace Database
