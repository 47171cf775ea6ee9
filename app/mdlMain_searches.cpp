/*
 * Keeps the search box's memory in a context slot and moves saved searches between it and the
 * settings, encrypted with the open database's master password. SaveSearch puts a search worth
 * keeping at the front of the history and stores it. LoadSearches reads the history back for the
 * open database, and CarrySearchesOver encrypts it again when the password changes. A decrypted
 * text is read only when it has the shape SearchHistoryText writes, which is how the text of a
 * wrong key is set aside. The rest sizes the drop list and steps the records view through the
 * shown search's matches.
 */
#include "app/mdlMain_searches.h"
#include "app/internal/StateAccess.h"
#include "database/internal/DatabaseStateAccess.h"
#include "foundation/SettingKeys.h"

#include "app/RecordsView.h"
#include "app/mdlMain.h"
#include "database/DatabaseState.h"
#include "foundation/ContextSlot.h"
#include "foundation/Crypto.h"
#include "foundation/RichText.h"
#include "foundation/api_dialogs.h"
#include "foundation/mdlINI.h"
#include "tools/clsMath.h"

#include <algorithm>

namespace mdlMain {

namespace {

// One SearchState per context; Searches, SearchesView and SetSearches all reach it through this
// slot.
ContextSlot<SearchState> g_searches("mdlMain::Searches()");

// A decrypted text that can be a stored history: what the saver writes ends in "|" and holds
// no control characters or broken surrogate pairs; the bytes of another key rarely do.
bool LooksLikeHistoryText(const QString &text)
{
    // SearchHistoryText follows each entry with "|", so every stored text ends in one; an empty
    // text fails here.
    if (!text.endsWith(QLatin1Char('|')))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x20)
            return false;
        // A high surrogate must be followed by a low one, and the pair is stepped over together; a
        // low surrogate met on its own fails at the branch below.
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

// Stores the history of the open database under its id, encrypted with password.
void storeHistory(const KeyedList<QString> &history, const QString &password)
{
    QString cipherError;
    // When encryption fails, its error is reported and stored comes back empty, so the setting is
    // not overwritten.
    const QString stored = Crypto::EncryptToHex(SearchHistoryText(history), password, cipherError);
    if (!cipherError.isEmpty())
        api::ReportError(nullptr, cipherError);
    if (!stored.isEmpty())
        mdlINI::SetOption(SearchSettingKey(Database::State().header.DatabaseId), stored);
}

} // namespace

SearchState &Searches()
{
    return g_searches.get();
}

const SearchState &SearchesView()
{
    return Searches();
}

SearchState *SetSearches(SearchState *state)
{
    return g_searches.install(state);
}

QString SearchKey(const QString &text)
{
    return QLatin1Char('_') + text;
}

QString SearchSettingKey(const QString &databaseId)
{
    return Setting::SearchPrefix + databaseId;
}

QString SearchHistoryText(const KeyedList<QString> &history)
{
    QString text;
    // Only written entries are counted, so skipped empty entries do not use up the
    // MaxStoredSearches limit.
    int stored = 0;
    for (const QString &entry : history) {
        if (stored == MaxStoredSearches)
            break;
        if (entry.isEmpty())
            continue;
        text += entry + QLatin1Char('|');
        ++stored;
    }
    return text;
}

void ReadSearchHistoryText(const QString &text, KeyedList<QString> &history)
{
    if (!LooksLikeHistoryText(text))
        return;
    // Each part goes in under SearchKey, in stored order, so the newest entry stays first.
    const QStringList parts = text.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString &part : parts)
        history.add(SearchKey(part), part);
}

bool IsSearchWorthSaving(const QString &text, int resultCount, clsMath &calculator)
{
    const QString trimmed = text.trimmed();
    // The "|" check looks at the untrimmed text, while the calculator parses the trimmed text; the
    // search is kept only when that parse yields an empty string.
    return !trimmed.isEmpty() && resultCount > 0 && !text.contains(QLatin1Char('|'))
           && calculator.ParseExpression(trimmed).isEmpty();
}

void AddSearchToHistory(KeyedList<QString> &history, const QString &text)
{
    // Removing the entry before adding it at the front moves an earlier entry with the same key to
    // the front rather than keeping both.
    history.remove(SearchKey(text));
    history.addFirst(SearchKey(text), text);
}

bool SaveSearch(const QString &lastSearchText, int lastResultCount)
{
    if (!IsSearchWorthSaving(lastSearchText, lastResultCount, Calculator()))
        return false;
    KeyedList<QString> &history = Searches().SearchHistory;
    AddSearchToHistory(history, lastSearchText);
    // The searches found the user's notes: they are kept under the database's own password.
    const QString &password = Database::State().MasterPassword;
    // Without a master password the history still changes in memory but nothing is stored, and
    // true is still returned.
    if (!password.isEmpty())
        storeHistory(history, password);
    return true;
}

void LoadSearches()
{
    KeyedList<QString> &history = Searches().SearchHistory;
    // Cleared first, so that a locked database, or one with nothing stored, shows an empty list
    // and not the searches loaded before.
    history.clear();
    const DatabaseState &database = Database::State();
    if (database.MasterPassword.isEmpty())
        return;
    const QString stored =
        mdlINI::GetOption(SearchSettingKey(database.header.DatabaseId), QString()).toString();
    if (stored.isEmpty())
        return;
    ReadSearchHistoryText(Crypto::DecryptFromHexAlt(stored, database.MasterPassword, true), history);
}

void CarrySearchesOver(const QString &oldPassword, const QString &newPassword)
{
    const QString key = SearchSettingKey(Database::State().header.DatabaseId);
    const QString stored = mdlINI::GetOption(key, QString()).toString();
    if (stored.isEmpty())
        return;
    KeyedList<QString> history;
    // Text decrypted with a wrong old password fails LooksLikeHistoryText, so history stays empty
    // and the stored value is left as it is.
    ReadSearchHistoryText(Crypto::DecryptFromHexAlt(stored, oldPassword, true), history);
    if (history.isEmpty())
        return;
    storeHistory(history, newPassword);
}

int SearchListHeight(int rowHeight, qsizetype rows)
{
    // Capped, the list shows as many whole rows as fit: never the top half of one.
    const qint64 fitting = rowHeight > 0 ? (SearchListMaxHeight - 4) / rowHeight : rows;
    const qint64 height = qint64(rowHeight) * std::min<qint64>(rows, fitting) + 4;
    return static_cast<int>(std::min<qint64>(height, SearchListMaxHeight));
}

void RestartSearchMatches()
{
    mdlMain::RecordsViewState().SearchMatchIndex = -1;
}

void StepToNextSearchMatch()
{
    RecordsView &view = mdlMain::RecordsViewState();
    const int count = view.SearchMatchCount();
    // Nothing to step through: no match to select and no counter to show.
    if (count == 0)
        return;
    // SearchMatchIndex is -1 after RestartSearchMatches, so the first step selects match 0; a step
    // past the last match, or from any other negative index, wraps to 0.
    int index = view.SearchMatchIndex + 1;
    if (index > count - 1 || index < 0)
        index = 0;
    view.SearchMatchIndex = index;
    const SearchMatch match = view.model().SearchMatches.at(index);
    // SettingSelection stays true while the selection is set, the view is updated and the status
    // is shown, and it is cleared afterwards.
    view.SettingSelection = true;
    if (RichText *records = view.control())
        records->setSelection(match.start, match.length);
    view.UpdateSelection();
    ShowStatus(SearchMatchStatus(index, count, view.NoteCount()), true, false);
    view.SettingSelection = false;
}

QString SearchMatchStatus(int index, int count, int noteCount)
{
    // index is zero-based: index 1, count 3 and noteCount 2 give "2 of 3 in 2 notes". From 100
    // matches on, " first " is put before the count.
    return QString::number(index + 1) + QStringLiteral(" of ")
           + (count >= 100 ? QStringLiteral(" first ") : QString()) + QString::number(count)
           + QStringLiteral(" in ") + QString::number(noteCount) + QStringLiteral(" notes");
}

} // namespace mdlMain
