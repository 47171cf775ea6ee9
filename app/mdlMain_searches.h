#pragma once

#include "database/KeyedList.h"

#include <QList>
#include <QString>

class clsMath;

namespace mdlMain {

// At most this many saved searches are stored per database.
inline constexpr int MaxStoredSearches = 20;
// The drop list under the search box grows with its rows up to 2000 twips.
inline constexpr int SearchListMaxHeight = 2000 / 15;

// The search box's memory: the saved searches of the open database, newest first (key "_" &
// text, compared without regard to case), and the calculator's history for the process's
// life, newest first, entries joined by five "~".
struct SearchState {
    KeyedList<QString> SearchHistory;
    QString CalcHistory;
};

// The searches as the window reads them; application control changes them through
// mdlMain::Searches() (app/internal/StateAccess.h).
[[nodiscard]] const SearchState &SearchesView();

[[nodiscard]] QString SearchKey(const QString &text);
// Settings key of a database's saved searches.
[[nodiscard]] QString SearchSettingKey(const QString &databaseId);

// The first MaxStoredSearches non-empty entries, each followed by "|".
[[nodiscard]] QString SearchHistoryText(const KeyedList<QString> &history);
// Adds the entries of a stored text in order; empty parts and repeated texts are skipped, and
// a text that is not a stored history (no final "|", control characters, broken surrogates:
// the text of another key) adds nothing.
void ReadSearchHistoryText(const QString &text, KeyedList<QString> &history);

// A search is kept when its trimmed text is not empty, is no calculation, found records and
// holds no "|" (which separates the stored entries).
[[nodiscard]] bool IsSearchWorthSaving(const QString &text, int resultCount, clsMath &calculator);
// Puts text in front of the history, removing an entry that differs only in case.
void AddSearchToHistory(KeyedList<QString> &history, const QString &text);

// The history timer's work: keeps the last search when it is worth it and stores the history of
// the open database under its id, encrypted with its master password. True when the history
// changed (the drop list is then filled again).
bool SaveSearch(const QString &lastSearchText, int lastResultCount);
// Loads the saved searches of the open database (none while it is locked).
void LoadSearches();
// The stored searches of the open database, kept under its old master password, stored anew
// under the new one; a stored text that is no history under the old password is left as it is.
void CarrySearchesOver(const QString &oldPassword, const QString &newPassword);

// Height of the drop list in pixels for rows of rowHeight.
[[nodiscard]] int SearchListHeight(int rowHeight, qsizetype rows);

// Enter in the search box steps through the matches of the shown search. A changed search text
// starts the stepping again at the first match.
void RestartSearchMatches();
// Selects the match after the one stepped to last (after the last match: the first again) and
// shows its place in the status line; does nothing without a match.
void StepToNextSearchMatch();
// The status line's text while stepping: "2 of 3 in 2 notes".
[[nodiscard]] QString SearchMatchStatus(int index, int count, int noteCount);

} // namespace mdlMain
