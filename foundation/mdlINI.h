#pragma once

#include "foundation/api_paths.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <chrono>
#include <memory>
#include <vector>

// Key-to-value settings with keys compared without regard to case. A key keeps the spelling
// it was first added with, and entries keep their insertion order, which is the order of the
// settings file. Values are what was stored: numbers and booleans from the code, text after a
// reload from the file; read booleans with QVariant::toBool (it accepts "1", "-1", "True").
class SettingsDictionary {
public:
    [[nodiscard]] bool contains(const QString &key) const;
    // The stored value, or an empty text when the key is missing; never adds the key.
    [[nodiscard]] QVariant value(const QString &key) const;
    // The stored value as it is written to the file.
    [[nodiscard]] QString text(const QString &key) const;
    // Adds the entry when the key is missing; an existing key keeps its value.
    void add(const QString &key, const QVariant &value);
    // Adds the key when it is missing, then stores the value.
    void set(const QString &key, const QVariant &value);
    bool remove(const QString &key);
    void clear();
    [[nodiscard]] qsizetype count() const { return static_cast<qsizetype>(entries_.size()); }
    [[nodiscard]] bool isEmpty() const { return entries_.empty(); }
    // Keys in order, in the spelling they were first added with.
    [[nodiscard]] QStringList keys() const;

    // A value in the form the settings file stores it: True/False for booleans, numbers with ".".
    [[nodiscard]] static QString valueText(const QVariant &value);

private:
    struct Entry {
        QString key;
        QVariant value;
    };
    std::vector<Entry> entries_;
    QHash<QString, qsizetype> index_; // case-folded key -> position in entries_
};

// The program's settings: the dictionary, the encrypted file behind it and the deferred write.
// SetOption restarts a one-shot timer; its tick writes the file, so a burst of changes is written
// once, one interval after the last of them. The main window starts the timer when it loads.
class SettingsStore : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds DefaultWriteDelay{60000};

    explicit SettingsStore(QObject *parent = nullptr);

    [[nodiscard]] SettingsDictionary &settings() { return settings_; }
    [[nodiscard]] const SettingsDictionary &settings() const { return settings_; }
    // The file last loaded; SaveSettings writes there. Empty before the first load.
    [[nodiscard]] const QString &file() const { return file_; }

    // Replaces the dictionary with the contents of the file at path (empty when unreadable).
    void load(const QString &path);
    // Writes the whole dictionary to the file; on failure the old file stays as it was.
    [[nodiscard]] api::WriteResult save();
    // Deletes the file and loads again, which leaves the dictionary empty.
    void reset();

    // Stops and starts the deferred write anew (SetOption).
    void restartDeferredWrite();
    // Starts the deferred write when the main window loads; a pending one keeps its time.
    void startDeferredWrite();
    [[nodiscard]] bool deferredWritePending() const { return writeTimer_.isActive(); }
    void setDeferredWriteDelay(std::chrono::milliseconds delay);
    // Timer tick: stop the timer and write the file.
    void deferredWriteTick();

signals:
    // After every attempt to write the file, with its outcome and, on failure, the system's reason
    // or the message of a failure of the cipher library.
    void written(bool ok, const QString &reason, const QString &cipherError);

private:
    SettingsDictionary settings_;
    QString file_;
    QTimer writeTimer_;
};

namespace mdlINI {

// The program's settings store, which the application context installs.
[[nodiscard]] SettingsStore &Store();
// Installs a store (nullptr: none) and returns the one installed before. StoreGuard is the one
// caller.
SettingsStore *SetStore(SettingsStore *store);

// Installs a settings store for its lifetime and puts back the one installed before, so an early
// return or a failed test assertion never leaves it installed. Made without an argument it
// installs a fresh store of its own. The model context guard installs its store with one; tests
// of this layer use one alone.
class StoreGuard {
public:
    StoreGuard();
    explicit StoreGuard(SettingsStore &store);
    ~StoreGuard();
    StoreGuard(const StoreGuard &) = delete;
    StoreGuard &operator=(const StoreGuard &) = delete;

    [[nodiscard]] SettingsStore &operator*() const { return m_store; }
    [[nodiscard]] SettingsStore *operator->() const { return &m_store; }

private:
    std::unique_ptr<SettingsStore> m_own;
    SettingsStore &m_store;
    SettingsStore *m_previous;
};

// The settings dictionary of the store.
[[nodiscard]] SettingsDictionary &Settings();

// Path of the settings file: the data folder, the program's base name and ".ini".
[[nodiscard]] QString SettingsFile();
// The same for the program of that file name (the end-to-end tests write a program's settings).
[[nodiscard]] QString SettingsFileOf(const QString &program);

// True when a decrypted text is a settings file: it holds "database=" in any case.
[[nodiscard]] bool HasSettingsMark(const QString &text);
// Fills dictionary from the plain text of a settings file; false (nothing added) when the text
// lacks the "database=" mark.
bool ReadSettingsText(const QString &text, SettingsDictionary &dictionary);
// The plain text of the settings file for dictionary: key=value lines ending in CR LF. CR and LF
// inside values are dropped so that a value cannot break into lines of its own.
[[nodiscard]] QString BuildSettingsText(const SettingsDictionary &dictionary);

void LoadSettings(const QString &path);
void AddSetting(const QString &key, const QVariant &value);
[[nodiscard]] api::WriteResult SaveSettings();
void ResetSettings();

// Adds key with the default when it is missing, then returns the stored value.
QVariant GetOption(const QString &key, const QVariant &defaultValue);
// A yes/no setting as the program reads one: True, False or a number (non-zero: on); missing or
// other text is off. SettingOn never adds the key; OptionOn adds it with its default value when it
// is missing, as GetOption does.
[[nodiscard]] bool SettingOn(const QString &key);
[[nodiscard]] bool OptionOn(const QString &key, const QVariant &defaultValue);
// Stores the value (nothing for an empty key) and restarts the deferred write.
void SetOption(const QString &key, const QVariant &value);

} // namespace mdlINI
