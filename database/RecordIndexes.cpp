#include "database/RecordIndexes.h"

#include "database/RecordList.h"
#include "foundation/VbConv.h"
#include "foundation/api_sort.h"
#include "foundation/api_text.h"

#include <QLatin1StringView>
#include <QStringList>
#include <QStringMatcher>

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr QLatin1StringView LineBreak("\r\n");
// The text that introduces a value, searched for without regard to case.
struct Marker {
    explicit Marker(QStringView text) : length(text.size()), matcher(text, Qt::CaseInsensitive) {}
    qsizetype length;
    QStringMatcher matcher;
};
const Marker TagsMarker(u"tags:");
const Marker EventMarker(u"event:");

// Web-address prefixes removed from a site name, tested in this order, with case.
constexpr std::array<QLatin1StringView, 6> SitePrefixes = {
    QLatin1StringView("http://www."), QLatin1StringView("https://www."),
    QLatin1StringView("https://"),    QLatin1StringView("http://"),
    QLatin1StringView("ftp://"),      QLatin1StringView("www.")};
constexpr qsizetype SiteScanLength = 75;
constexpr qsizetype SiteMaxLength = 63;

// Calls use(value) for the trimmed, non-empty value after every occurrence of the marker, in
// any case; a value ends at the first CR, LF or TAB (the TAB before the date stamp).
template <typename Use>
void forEachMarkedValue(const QString &record, const Marker &marker, Use use)
{
    qsizetype p = marker.matcher.indexIn(record, 0);
    while (p >= 0) {
        const qsizetype from = p + marker.length;
        qsizetype end = from;
        while (end < record.size() && record.at(end) != u'\r' && record.at(end) != u'\n'
               && record.at(end) != u'\t')
            ++end;
        const QStringView value = RecordText::TrimmedBlanks(QStringView(record).sliced(from, end - from));
        if (!value.isEmpty())
            use(value);
        p = marker.matcher.indexIn(record, from);
    }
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

} // namespace

void RecordIndexes::IndexRecordTags(const RecordList &records, RecordIndex index)
{
    forEachMarkedValue(records.recordString(index), TagsMarker, [this](QStringView value) {
        for (const QStringView piece : value.tokenize(u',')) {
            const QStringView tag = RecordText::TrimmedBlanks(piece);
            if (tag.isEmpty())
                continue;
            const QString &key = keyOf(u'_', tag);
            const bool inFirst = TagNames.contains(key);
            const bool inSecond = TagNames2.contains(key);
            if (inFirst && inSecond)
                continue;
            const QString text = tag.toString();
            if (!inFirst)
                TagNames.add(key, text);
            if (!inSecond)
                TagNames2.add(key, text);
        }
    });
}

void RecordIndexes::IndexRecordParams(const RecordList &records, RecordIndex index)
{
    const QStringView body = records.RecordBody(index);
    if (!body.contains(QLatin1StringView(": ")))
        return;
    for (const QStringView line : body.tokenize(LineBreak, Qt::SkipEmptyParts)) {
        QString name;
        QString value;
        if (!RecordText::ParseParamLine(line, name, value))
            continue;
        const QString &key = keyOf(u'k', name);
        if (!ParamNames.contains(key))
            ParamNames.add(key, api::Capitalize(name));
        for (const QStringView piece : QStringView(value).tokenize(u',')) {
            const QStringView alternative = RecordText::TrimmedBlanks(piece);
            if (!alternative.isEmpty())
                AddParamValue(shared(name), shared(alternative));
        }
    }
}

void RecordIndexes::IndexRecordEvent(const RecordList &records, RecordIndex index)
{
    forEachMarkedValue(records.recordString(index), EventMarker, [&](QStringView value) {
        clsEvent event;
        event.RunDate = VbConv::CDate(value).value_or(0.0);
        event.DataId = index;
        event.OK = false;
        Events.append(event);
    });
}

void RecordIndexes::IndexRecordSite(const RecordList &records, RecordIndex index)
{
    QStringView text = records.RecordBody(index).left(SiteScanLength);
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
    const QString &key = keyOf(u'k', site);
    if (!SiteNames.contains(key))
        SiteNames.add(key, site.toString());
}

void RecordIndexes::AddParamValue(const QString &Name, const QString &Value)
{
    ParamValues.append(ParamPair{Name, Value});
}

void RecordIndexes::TrimParamValues()
{
    ParamValues.squeeze();
    m_shared = {};
}

QString RecordIndexes::shared(QStringView text)
{
    thread_local QString scratch;
    scratch.resize(0);
    scratch.append(text);
    const auto found = m_shared.constFind(scratch);
    if (found != m_shared.cend())
        return *found;
    const QString own(text.data(), text.size());
    m_shared.insert(own);
    return own;
}

void RecordIndexes::SortTagLists()
{
    SortCollection(TagNames);
    SortCollection(TagNames2);
}

bool RecordIndexes::ParamExists(const QString &name) const
{
    return std::any_of(ParamValues.crbegin(), ParamValues.crend(), [&](const ParamPair &pair) {
        return pair.Name.compare(name, Qt::CaseInsensitive) == 0;
    });
}

void RecordIndexes::SortCollection(KeyedList<QString> &collection)
{
    if (collection.isEmpty())
        return;
    QStringList texts = collection.items();
    api::SortText(texts);
    KeyedList<QString> sorted;
    for (const QString &text : std::as_const(texts))
        sorted.add(keyOf(u'_', text), text);
    collection = std::move(sorted);
}

void RecordIndexes::clear()
{
    TagNames.clear();
    TagNames2.clear();
    ParamNames.clear();
    ParamValues.clear();
    SiteNames.clear();
    Events.clear();
    m_shared = {};
}
