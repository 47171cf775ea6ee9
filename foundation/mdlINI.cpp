/*
 * Keeps settings as an ordered key/value dictionary whose lookups ignore letter case, held inside
 * a SettingsStore. It parses and renders them as KEY=VALUE lines ended by CR LF. The mdlINI
 * functions reach the store through a context slot; StoreGuard installs a store there and puts the
 * previous one back. GetOption adds a default on first read and returns whatever is stored.
 * SetOption changes a value and restarts the store's single-shot write timer, so a burst of
 * changes ends in one save after the delay.
 */
#include "foundation/mdlINI.h"

#include "foundation/ContextSlot.h"
#include "foundation/VbConv.h"

#include <QLocale>

#include <cmath>

// ---------------------------------------------------------------------------------------------
// SettingsDictionary

bool SettingsDictionary::contains(const QString &key) const
{
    // The index holds case-folded keys, and entries_ keeps each key as first spelled.
    return index_.contains(key.toCaseFolded());
}

QVariant SettingsDictionary::value(const QString &key) const
{
    const auto it = index_.constFind(key.toCaseFolded());
    // A missing key gives an empty string, not an invalid QVariant.
    if (it == index_.constEnd())
        return QString();
    return entries_[static_cast<size_t>(*it)].value;
}

QString SettingsDictionary::text(const QString &key) const
{
    return valueText(value(key));
}

void SettingsDictionary::add(const QString &key, const QVariant &value)
{
    const QString folded = key.toCaseFolded();
    // An existing key keeps its value, so the first line for a key read from text wins.
    if (index_.contains(folded))
        return;
    // count() before push_back is the new entry's position.
    index_.insert(folded, count());
    entries_.push_back({key, value});
}

void SettingsDictionary::set(const QString &key, const QVariant &value)
{
    const auto it = index_.constFind(key.toCaseFolded());
    if (it == index_.constEnd())
        add(key, value);
    else
        entries_[static_cast<size_t>(*it)].value = value;
}

bool SettingsDictionary::remove(const QString &key)
{
    const auto it = index_.constFind(key.toCaseFolded());
    if (it == index_.constEnd())
        return false;
    entries_.erase(entries_.begin() + *it);
    // Erasing shifts every later entry down, so the whole index is rebuilt.
    index_.clear();
    for (size_t i = 0; i < entries_.size(); ++i)
        index_.insert(entries_[i].key.toCaseFolded(), static_cast<qsizetype>(i));
    return true;
}

void SettingsDictionary::clear()
{
    entries_.clear();
    index_.clear();
}

QStringList SettingsDictionary::keys() const
{
    QStringList result;
    result.reserve(count());
    for (const Entry &entry : entries_)
        result.append(entry.key);
    return result;
}

QString SettingsDictionary::valueText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // NaN and infinities are written as "0".
        if (!std::isfinite(number))
            return QStringLiteral("0");
        // The C locale keeps the decimal point whatever the user's locale, and shortest form gives
        // 0.5 as "0.5".
        return QLocale::c().toString(number, 'g', QLocale::FloatingPointShortest);
    }
    default:
        return value.toString();
    }
}

// ---------------------------------------------------------------------------------------------
// SettingsStore

SettingsStore::SettingsStore(QObject *parent)
    : QObject(parent)
{
    // Single-shot: each start leads to one save.
    writeTimer_.setSingleShot(true);
    writeTimer_.setInterval(DefaultWriteDelay);
    connect(&writeTimer_, &QTimer::timeout, this, &SettingsStore::deferredWriteTick);
}

void SettingsStore::restartDeferredWrite()
{
    // Starting an active timer restarts its full interval, so repeated calls keep postponing the
    // save.
    writeTimer_.start();
}

void SettingsStore::startDeferredWrite()
{
    // Leaves a running timer alone, so the save is not pushed back.
    if (!writeTimer_.isActive())
        writeTimer_.start();
}

void SettingsStore::setDeferredWriteDelay(std::chrono::milliseconds delay)
{
    writeTimer_.setInterval(delay);
}

void SettingsStore::deferredWriteTick()
{
    writeTimer_.stop();
    // A failed write keeps the entries in memory; the next save writes them again.
    static_cast<void>(save());
}

// ---------------------------------------------------------------------------------------------
// mdlINI

namespace mdlINI {
namespace {
ContextSlot<SettingsStore> g_store("mdlINI::Store()");
} // namespace

SettingsStore &Store()
{
    return g_store.get();
}

SettingsStore *SetStore(SettingsStore *store)
{
    return g_store.install(store);
}

// m_store binds to *m_own, so m_own must be declared before m_store for this to work.
StoreGuard::StoreGuard() : m_own(std::make_unique<SettingsStore>()), m_store(*m_own), m_previous(SetStore(&m_store)) {}

StoreGuard::StoreGuard(SettingsStore &store) : m_store(store), m_previous(SetStore(&m_store)) {}

StoreGuard::~StoreGuard()
{
    // Each guard restores what it replaced, so nested guards must end in reverse order.
    SetStore(m_previous);
}

SettingsDictionary &Settings()
{
    return Store().settings();
}

bool HasSettingsMark(const QString &text)
{
    // Anything containing "database=" in any case counts as settings text.
    return text.contains(QLatin1String("database="), Qt::CaseInsensitive);
}

bool ReadSettingsText(const QString &text, SettingsDictionary &dictionary)
{
    if (!HasSettingsMark(text))
        return false;
    // Only CR LF separates lines; text with bare LF breaks is taken as a single line.
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Skips lines without '=' and lines with an empty key, such as "=x".
        if (equals < 1)
            continue;
        // Only the first '=' splits: "a=b=c" gives key "a" and value "b=c".
        dictionary.add(line.left(equals), line.mid(equals + 1));
    }
    return true;
}

QString BuildSettingsText(const SettingsDictionary &dictionary)
{
    QString text;
    for (const QString &key : dictionary.keys()) {
        QString value = dictionary.text(key);
        // Line breaks are removed so that one value cannot start another line.
        value.remove(QLatin1Char('\r'));
        value.remove(QLatin1Char('\n'));
        text += key + QLatin1Char('=') + value + QStringLiteral("\r\n");
    }
    return text;
}

void LoadSettings(const QString &path)
{
    Store().load(path);
}

void AddSetting(const QString &key, const QVariant &value)
{
    Settings().add(key, value);
}

api::WriteResult SaveSettings()
{
    return Store().save();
}

void ResetSettings()
{
    Store().reset();
}

QVariant GetOption(const QString &key, const QVariant &defaultValue)
{
    SettingsDictionary &settings = Settings();
    // add ignores a key already present, so the default applies only on first use, and the stored
    // value (possibly text read from the file) is returned.
    settings.add(key, defaultValue);
    return settings.value(key);
}

bool SettingOn(const QString &key)
{
    return VbConv::ReadBool(Settings().text(key));
}

bool OptionOn(const QString &key, const QVariant &defaultValue)
{
    return VbConv::ReadBool(GetOption(key, defaultValue).toString());
}

void SetOption(const QString &key, const QVariant &value)
{
    // An empty key changes nothing but still schedules a write.
    if (!key.isEmpty())
        Settings().set(key, value);
    Store().restartDeferredWrite();
}

} // namespace mdlINI

// The settings store's meta-object is compiled here, beside the store, rather than with the rich
// text's in the library's shared moc file, which would bring Qt Gui to every user of the settings.
#include "moc_mdlINI.cpp"
