#include "database/RecordIndexes.h"

#include "database/RecordList.h"
#include "foundation/InRanges.h"
#include "foundation/VbConv.h"
#include "foundation/api_sort.h"
#include "foundation/api_text.h"
#include "platform/FreedMemory.h"

#include <QLatin1StringView>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// The words before the colon of the markers that introduce a value, matched without regard to
// case as QString's case-blind search matches them.
constexpr QLatin1StringView TagsWord("tags");
constexpr QLatin1StringView EventWord("event");

// Web-address prefixes removed from a site name, tested in this order, with case.
constexpr std::array<QLatin1StringView, 6> SitePrefixes = {
    QLatin1StringView("http://www."), QLatin1StringView("https://www."),
    QLatin1StringView("https://"),    QLatin1StringView("http://"),
    QLatin1StringView("ftp://"),      QLatin1StringView("www.")};
constexpr qsizetype SiteScanLength = 75;
constexpr qsizetype SiteMaxLength = 63;

// True when the word (lower-case ASCII) ends just before position end, in any case. A character
// matches when its case folding is the letter, as in a case-blind search.
bool wordBefore(QStringView text, qsizetype end, QLatin1StringView word)
{
    if (end < word.size())
        return false;
    const QStringView candidate = text.sliced(end - word.size(), word.size());
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char16_t c = candidate[i].unicode();
        const char16_t folded = c < 128 ? (c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c) : QChar::toCaseFolded(c);
        if (folded != char16_t(word[i].unicode()))
            return false;
    }
    return true;
}

// The position of the LF of the last CR LF in text[0, end); -1 when there is none.
qsizetype lineBreakBefore(QStringView text, qsizetype end)
{
    for (qsizetype lf = text.left(end).lastIndexOf(u'\n'); lf > 0; lf = text.left(lf).lastIndexOf(u'\n')) {
        if (text[lf - 1] == u'\r')
            return lf;
    }
    return -1;
}

// The position of the first CR LF of the text; its length when there is none.
qsizetype lineBreakFrom(QStringView text)
{
    for (qsizetype lf = text.indexOf(u'\n', 1); lf > 0; lf = text.indexOf(u'\n', lf + 1)) {
        if (text[lf - 1] == u'\r')
            return lf - 1;
    }
    return text.size();
}

// The trimmed value after a marker's colon: it ends at the first CR, LF or TAB (the TAB before
// the date stamp).
QStringView markedValue(QStringView text, qsizetype from)
{
    qsizetype end = from;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n' && text[end] != u'\t')
        ++end;
    return RecordText::TrimmedBlanks(text.sliced(from, end - from));
}

// The reminder of an "event:" marker whose colon is at `colon`, if there is one there.
void appendEventAt(QStringView text, qsizetype colon, RecordIndex index, QList<clsEvent> &events)
{
    if (!wordBefore(text, colon, EventWord))
        return;
    const QStringView value = markedValue(text, colon + 1);
    if (value.isEmpty())
        return;
    clsEvent event;
    event.RunDate = VbConv::CDate(value).value_or(0.0);
    event.DataId = index;
    event.OK = false;
    events.append(event);
}

// The key prefix & name, in a buffer used again by the next call: the lists keep keys of their
// own, so a name that is indexed already costs no allocation.
const QString &keyOf(QChar prefix, QStringView name)
{
    thread_local QString key;
    key.resize(0);
    key.append(prefix);
    key.append(name);
    return key;
}

// The key a text sorts by: its lower case, compared by code unit as QString compares. An ASCII
// text is read where it lies and lowered while comparing; any other is lowered once, as lowering
// may change its length.
class SortKey {
public:
    explicit SortKey(QStringView text)
        : m_ascii(std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 128; })),
          m_lowered(m_ascii ? QString() : text.toString().toLower()), m_key(m_ascii ? text : QStringView(m_lowered))
    {
    }

    friend bool operator<(const SortKey &a, const SortKey &b)
    {
        const qsizetype n = std::min(a.m_key.size(), b.m_key.size());
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t x = a.at(i);
            const char16_t y = b.at(i);
            if (x != y)
                return x < y;
        }
        return a.m_key.size() < b.m_key.size();
    }

    [[nodiscard]] qsizetype size() const { return m_key.size(); }
    [[nodiscard]] char16_t at(qsizetype i) const
    {
        const char16_t c = m_key[i].unicode();
        return m_ascii && c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    }

private:
    bool m_ascii;
    QString m_lowered;
    // The text, or the lowered copy; a moved key keeps the copy's buffer.
    QStringView m_key;
};

// A row of SortCollection: the first code units of the item's sort key packed four to a word, most
// significant first and padded with zeros, beside the item's number. Rows whose heads differ
// compare as their keys do without reading the keys, which lie scattered in memory; a padding
// zero sorts below any code unit, as a key sorts below a longer one it begins.
struct SortRow {
    static constexpr qsizetype HeadUnits = 16;
    std::array<std::uint64_t, HeadUnits / 4> head{};
    qsizetype item = 0;

    SortRow(const SortKey &key, qsizetype number) : item(number)
    {
        const qsizetype units = std::min(key.size(), HeadUnits);
        for (qsizetype i = 0; i < units; ++i)
            head[std::size_t(i / 4)] |= std::uint64_t(key.at(i)) << (48 - 16 * (i % 4));
    }
};

// An item of a collection, as the collection takes it: a shared string or a view.
const QString &itemAt(const QList<QString> &items, qsizetype position)
{
    return items.at(position);
}

QStringView itemAt(const TextList &items, qsizetype position)
{
    return items.view(position);
}

// The collection's items sorted without regard to case, each under the key "_" & item.
template <typename Items>
void sortCollection(KeyedList<QString, Items> &collection)
{
    if (collection.isEmpty())
        return;
    // The texts move with keys made once; the order is that of api::SortText. The old keys go
    // before the new ones are made, so that the two sets are never held at once.
    const Items items = collection.items();
    collection.clear();
    std::vector<SortKey> keys;
    keys.reserve(std::size_t(items.size()));
    std::vector<SortRow> rows;
    rows.reserve(std::size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i) {
        keys.emplace_back(itemAt(items, i));
        rows.emplace_back(keys.back(), i);
    }
    api::hoareSort(
        rows, -1, -1, [](const SortRow &row) -> const SortRow & { return row; },
        [&keys](const SortRow &a, const SortRow &b) {
            if (a.head != b.head)
                return a.head < b.head;
            return keys[std::size_t(a.item)] < keys[std::size_t(b.item)];
        });
    collection.reserve(items.size());
    for (const SortRow &row : rows) {
        const auto &item = itemAt(items, row.item);
        collection.add(keyOf(u'_', item), item);
    }
}

} // namespace

int ParamValueList::nameNumber(QStringView name)
{
    const int nameId = m_names.intern(name).first;
    if (std::size_t(nameId) >= m_nameUses.size())
        m_nameUses.resize(std::size_t(nameId) + 1, 0);
    return nameId;
}

void ParamValueList::append(int name, QStringView value, int owner)
{
    ++m_nameUses[std::size_t(name)];
    m_pairs.push_back(Pair{name, m_values.intern(value).first});
    if (!m_owners.empty() && m_owners.back().owner == owner && m_owners.back().pairs < std::numeric_limits<int>::max())
        ++m_owners.back().pairs;
    else
        m_owners.push_back(OwnerRun{owner, 1});
}

void ParamValueList::removeOwner(int owner)
{
    // The pairs of the other runs move up in place, in order.
    auto kept = m_pairs.begin();
    auto from = m_pairs.begin();
    for (const OwnerRun &run : m_owners) {
        const auto end = from + run.pairs;
        if (run.owner == owner) {
            for (auto pair = from; pair != end; ++pair)
                --m_nameUses[std::size_t(pair->name)];
        } else {
            kept = std::move(from, end, kept);
        }
        from = end;
    }
    m_pairs.erase(kept, m_pairs.end());
    std::erase_if(m_owners, [owner](const OwnerRun &run) { return run.owner == owner; });
}

ParamPair ParamValueList::at(qsizetype position) const
{
    const Pair &pair = m_pairs.at(std::size_t(position));
    return ParamPair{m_names.text(pair.name), m_values.text(pair.value)};
}

bool ParamValueList::containsName(const QString &name) const
{
    for (int id = 0; id < m_names.count(); ++id) {
        if (m_nameUses[std::size_t(id)] > 0 && m_names.view(id).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QStringList ParamValueList::valuesOf(const QString &name) const
{
    std::vector<bool> matches(std::size_t(m_names.count()));
    bool any = false;
    for (int id = 0; id < m_names.count(); ++id) {
        matches[std::size_t(id)] = m_names.view(id).compare(name, Qt::CaseInsensitive) == 0;
        any = any || matches[std::size_t(id)];
    }
    QStringList values;
    if (!any)
        return values;
    for (const Pair &pair : m_pairs) {
        if (matches[std::size_t(pair.name)])
            values.append(m_values.text(pair.value));
    }
    return values;
}

void ParamValueList::reserve(qsizetype pairs)
{
    m_pairs.reserve(std::size_t(pairs));
    m_values.reserve(pairs, pairs * 8);
}

void ParamValueList::squeeze()
{
    m_names.squeeze();
    m_values.squeeze();
    m_nameUses.shrink_to_fit();
    m_pairs.shrink_to_fit();
    m_owners.shrink_to_fit();
}

void ParamValueList::clear()
{
    m_names.clear();
    m_values.clear();
    m_nameUses.clear();
    m_pairs.clear();
    m_owners.clear();
}

// The records one idle turn indexes: a few milliseconds of work.
constexpr qsizetype RecordsPerStep = 1000;

struct RecordIndexes::PendingLists {
    RecordList records;
    QStringList defaultTags;
    qsizetype next = 0;
    std::unique_ptr<RecordIndexes> built = std::make_unique<RecordIndexes>();
};

RecordIndexes::RecordIndexes() = default;
RecordIndexes::~RecordIndexes() = default;

void RecordIndexes::BuildListsLater(const QStringList &records, const QStringList &defaultParams,
                                    const QStringList &defaultTags)
{
    m_pending = std::make_unique<PendingLists>();
    m_pending->records.Records = records;
    m_pending->defaultTags = defaultTags;
    RecordIndexes &built = *m_pending->built;
    for (const QString &name : defaultParams)
        built.ParamNames.add(keyOf(u'k', name), name);
    built.reserve(records.size());
    if (!m_buildTimer) {
        m_buildTimer = std::make_unique<QTimer>();
        m_buildTimer->setInterval(0);
        QObject::connect(m_buildTimer.get(), &QTimer::timeout, [this] { BuildListsStep(RecordsPerStep); });
    }
    m_buildTimer->start();
}

void RecordIndexes::EnsureLists()
{
    if (m_pending)
        BuildListsStep(m_pending->records.Records.size());
}

void RecordIndexes::BuildListsStep(qsizetype records)
{
    if (!m_pending)
        return;
    PendingLists &pending = *m_pending;
    RecordIndexes &built = *pending.built;
    const QStringList &texts = pending.records.Records;
    const qsizetype end = std::min(texts.size(), pending.next + records);
    for (; pending.next < end; ++pending.next) {
        const QString &record = texts.at(pending.next);
        if (record.isEmpty() || record.front() == QChar(u'\0') || record.front() == QChar(u'\t'))
            continue;
        built.IndexRecord(pending.records, RecordIndex{int(pending.next)}, Tags | Params | Site);
    }
    if (pending.next < texts.size())
        return;
    for (const QString &tag : std::as_const(pending.defaultTags))
        built.AddDefaultTag(tag);
    built.SortTagLists();
    SortCollection(built.SiteNames);
    TagNames = std::move(built.TagNames);
    TagNames2 = std::move(built.TagNames2);
    ParamNames = std::move(built.ParamNames);
    ParamValues = std::move(built.ParamValues);
    SiteNames = std::move(built.SiteNames);
    m_tagsSeen = std::move(built.m_tagsSeen);
    m_tagKeyOf = std::move(built.m_tagKeyOf);
    m_tagKeys = std::move(built.m_tagKeys);
    m_tagUses = std::move(built.m_tagUses);
    m_defaultTag = std::move(built.m_defaultTag);
    m_recordTagKeys = std::move(built.m_recordTagKeys);
    m_recordTagRuns = std::move(built.m_recordTagRuns);
    m_unusedTagKeys = built.m_unusedTagKeys;
    m_paramNamesSeen = std::move(built.m_paramNamesSeen);
    m_pending.reset();
    if (m_buildTimer)
        m_buildTimer->stop();
    // The lists were reserved for every record giving a value and a site of its own; the room
    // not taken, the scaffolding of the build and the copy of the record strings go back.
    squeeze();
    FreedMemory::giveBack();
}

void RecordIndexes::squeeze()
{
    TagNames.squeeze();
    TagNames2.squeeze();
    ParamNames.squeeze();
    ParamValues.squeeze();
    SiteNames.squeeze();
    // The reminders were read before the lists, as the records showed.
    Events.squeeze();
    m_tagsSeen.squeeze();
    m_tagKeyOf.shrink_to_fit();
    m_tagKeys.squeeze();
    m_tagUses.shrink_to_fit();
    m_defaultTag.shrink_to_fit();
    m_recordTagKeys.shrink_to_fit();
    m_recordTagRuns.shrink_to_fit();
    m_paramNamesSeen.squeeze();
}

void RecordIndexes::IndexRecord(const RecordList &records, RecordIndex index, unsigned parts)
{
    if (!records.isValid(index))
        return;
    const QString &record = records.Records.at(index.value());
    const QStringView text(record);
    // Only parameter lines and the site need the body's bounds.
    const QStringView body = (parts & (Params | Site)) != 0 ? records.RecordBody(index) : QStringView();
    if ((parts & Site) != 0)
        addSite(body);
    // The body's place in the record string: it follows the deleted mark, if any.
    const qsizetype bodyStart = body.isEmpty() ? 0 : body.data() - record.constData();
    const qsizetype bodyEnd = bodyStart + body.size();
    std::vector<int> tagUses;
    // Every marker and every parameter line has a colon: one walk from colon to colon finds them.
    qsizetype paramLineEnd = bodyStart;
    for (qsizetype colon = text.indexOf(u':'); colon >= 0; colon = text.indexOf(u':', colon + 1)) {
        if ((parts & Tags) != 0 && wordBefore(text, colon, TagsWord))
            addTags(markedValue(text, colon + 1), tagUses);
        if ((parts & Event) != 0)
            appendEventAt(text, colon, index, Events);
        // A parameter line holds ": "; each line of the body is read once.
        if ((parts & Params) != 0 && colon >= paramLineEnd && colon + 1 < bodyEnd && text[colon + 1] == u' ') {
            const QStringView before = text.sliced(bodyStart, colon - bodyStart);
            const qsizetype lineStart = bodyStart + lineBreakBefore(before, before.size()) + 1;
            paramLineEnd = colon + lineBreakFrom(text.sliced(colon, bodyEnd - colon));
            addParamLine(text.sliced(lineStart, paramLineEnd - lineStart), index.value());
        }
    }
    if (!tagUses.empty())
        fileRecordTags(index.value(), tagUses);
}

void RecordIndexes::IndexEventsOfAll(const RecordList &records)
{
    constexpr qsizetype RecordsPerRange = 2048;
    std::array<QList<clsEvent>, InRangesMax> found;
    InRanges(0, records.Records.size(), RecordsPerRange, [&](qsizetype range, qsizetype first, qsizetype last) {
        QList<clsEvent> &events = found[std::size_t(range)];
        for (qsizetype i = first; i < last; ++i) {
            const QString &record = records.Records.at(i);
            if (record.isEmpty() || record.front() == QChar(u'\0') || record.front() == QChar(u'\t'))
                continue;
            const QStringView text(record);
            for (qsizetype colon = text.indexOf(u':'); colon >= 0; colon = text.indexOf(u':', colon + 1))
                appendEventAt(text, colon, RecordIndex{int(i)}, events);
        }
    });
    for (const QList<clsEvent> &events : found)
        Events.append(events);
}

void RecordIndexes::ForgetRecord(RecordIndex index)
{
    ParamValues.removeOwner(index.value());
    for (const int key : takeRecordTags(index.value())) {
        if (--m_tagUses[std::size_t(key)] > 0)
            continue;
        const QString &listKey = keyOf(u'_', m_tagKeys.view(key));
        TagNames2.remove(listKey);
        if (!m_defaultTag[std::size_t(key)])
            TagNames.remove(listKey);
    }
}

void RecordIndexes::fileRecordTags(int record, const std::vector<int> &keys)
{
    if (std::size_t(record) >= m_recordTagRuns.size())
        m_recordTagRuns.resize(std::size_t(record) + 1);
    TagRun &run = m_recordTagRuns[std::size_t(record)];
    // The runs count in 32 bits: up to 4 G tag uses in all.
    if (m_recordTagKeys.size() + run.size + keys.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("RecordIndexes: too many tag uses");
    const auto end = std::uint32_t(m_recordTagKeys.size());
    if (run.size == 0) {
        run.start = end;
    } else if (run.start + run.size != end) {
        // Only the last run can grow in place: the record's keys move to the end.
        const std::vector<int> given(m_recordTagKeys.cbegin() + run.start, m_recordTagKeys.cbegin() + run.start + run.size);
        m_recordTagKeys.insert(m_recordTagKeys.end(), given.cbegin(), given.cend());
        m_unusedTagKeys += run.size;
        run.start = end;
    }
    m_recordTagKeys.insert(m_recordTagKeys.end(), keys.cbegin(), keys.cend());
    run.size += std::uint32_t(keys.size());
}

std::vector<int> RecordIndexes::takeRecordTags(int record)
{
    if (record < 0 || std::size_t(record) >= m_recordTagRuns.size())
        return {};
    TagRun &run = m_recordTagRuns[std::size_t(record)];
    std::vector<int> given(m_recordTagKeys.cbegin() + run.start, m_recordTagKeys.cbegin() + run.start + run.size);
    m_unusedTagKeys += run.size;
    run = TagRun{};
    if (m_unusedTagKeys > 1024 && m_unusedTagKeys * 2 > qsizetype(m_recordTagKeys.size())) {
        std::vector<int> kept;
        kept.reserve(m_recordTagKeys.size() - std::size_t(m_unusedTagKeys));
        for (TagRun &held : m_recordTagRuns) {
            const auto start = std::uint32_t(kept.size());
            kept.insert(kept.end(), m_recordTagKeys.cbegin() + held.start, m_recordTagKeys.cbegin() + held.start + held.size);
            held.start = start;
        }
        m_recordTagKeys = std::move(kept);
        m_unusedTagKeys = 0;
    }
    return given;
}

int RecordIndexes::tagKey(QStringView tag)
{
    const auto [spelling, fresh] = m_tagsSeen.intern(tag);
    if (fresh) {
        const auto [key, newKey] = m_tagKeys.intern(tag.toString().toCaseFolded());
        m_tagKeyOf.push_back(key);
        if (newKey) {
            m_tagUses.push_back(0);
            m_defaultTag.push_back(false);
        }
    }
    return m_tagKeyOf[std::size_t(spelling)];
}

void RecordIndexes::addTags(QStringView value, std::vector<int> &uses)
{
    for (const QStringView piece : value.tokenize(u',')) {
        const QStringView tag = RecordText::TrimmedBlanks(piece);
        if (tag.isEmpty())
            continue;
        const int key = tagKey(tag);
        uses.push_back(key);
        // A key in use is in its lists already.
        if (m_tagUses[std::size_t(key)]++ > 0)
            continue;
        const QString &listKey = keyOf(u'_', tag);
        const bool inFirst = TagNames.contains(listKey);
        const bool inSecond = TagNames2.contains(listKey);
        if (inFirst && inSecond)
            continue;
        const QString text = tag.toString();
        if (!inFirst)
            TagNames.add(listKey, text);
        if (!inSecond)
            TagNames2.add(listKey, text);
    }
}

void RecordIndexes::addParamLine(QStringView line, int owner)
{
    QStringView name;
    QStringView value;
    if (!RecordText::ParseParamLine(line, name, value))
        return;
    if (m_paramNamesSeen.intern(name).second)
        ParamNames.add(keyOf(u'k', name), api::Capitalize(name));
    int nameId = -1;
    for (const QStringView piece : value.tokenize(u',')) {
        const QStringView alternative = RecordText::TrimmedBlanks(piece);
        if (alternative.isEmpty())
            continue;
        if (nameId < 0)
            nameId = ParamValues.nameNumber(name);
        ParamValues.append(nameId, alternative, owner);
    }
}

void RecordIndexes::addSite(QStringView body)
{
    QStringView text = body.left(SiteScanLength);
    for (const QLatin1StringView prefix : SitePrefixes) {
        if (text.startsWith(prefix)) {
            text = text.sliced(prefix.size());
            break;
        }
    }
    const qsizetype cr = text.indexOf(u'\r');
    if (cr >= 0)
        text = text.left(cr);
    const QStringView site = text.left(SiteMaxLength);
    if (RecordText::TrimmedBlanks(site).isEmpty())
        return;
    SiteNames.add(keyOf(u'k', site), site);
}

void RecordIndexes::AddParamValue(QStringView Name, QStringView Value)
{
    ParamValues.append(Name, Value);
}

void RecordIndexes::AddDefaultTag(const QString &tag)
{
    AddParamValue(u"Tags", tag);
    TagNames.add(keyOf(u'_', tag), tag);
    m_defaultTag[std::size_t(tagKey(tag))] = true;
}

void RecordIndexes::reserve(qsizetype records)
{
    ParamValues.reserve(records * 2);
    SiteNames.reserve(records);
    m_recordTagRuns.reserve(std::size_t(records));
}

void RecordIndexes::SortTagLists()
{
    SortCollection(TagNames);
    SortCollection(TagNames2);
}

void RecordIndexes::SortCollection(KeyedList<QString> &collection)
{
    sortCollection(collection);
}

void RecordIndexes::SortCollection(KeyedList<QString, TextList> &collection)
{
    sortCollection(collection);
}

void RecordIndexes::clear()
{
    m_pending.reset();
    if (m_buildTimer)
        m_buildTimer->stop();
    TagNames.clear();
    TagNames2.clear();
    ParamNames.clear();
    ParamValues.clear();
    SiteNames.clear();
    Events.clear();
    m_tagsSeen.clear();
    m_tagKeyOf.clear();
    m_tagKeys.clear();
    m_tagUses.clear();
    m_defaultTag.clear();
    m_recordTagKeys.clear();
    m_recordTagRuns.clear();
    m_unusedTagKeys = 0;
    m_paramNamesSeen.clear();
}
