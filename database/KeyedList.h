#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <utility>

// An ordered list of items filed under text keys that are compared without regard to case.
// A key is held at most once: adding under a key that is present already changes nothing, so
// the spelling met first stays. This is how every index keeps one entry per tag, name or site.
// Positions count from 0; position 0 is the first item.
template <typename T>
class KeyedList {
public:
    using const_iterator = typename QList<T>::const_iterator;

    // Appends the item; false, with nothing changed, when the key is taken.
    bool add(const QString &key, const T &item) { return insertAt(m_items.size(), key, item); }

    // Puts the item before the first one; false, with nothing changed, when the key is taken.
    bool addFirst(const QString &key, const T &item) { return insertAt(0, key, item); }

    // Removes the item filed under the key; false when there is none.
    bool remove(const QString &key)
    {
        const QString folded = fold(key);
        if (!m_keys.remove(folded))
            return false;
        const qsizetype position = m_folded.indexOf(folded);
        m_folded.removeAt(position);
        m_items.removeAt(position);
        return true;
    }

    [[nodiscard]] bool contains(const QString &key) const { return m_keys.contains(fold(key)); }

    [[nodiscard]] qsizetype count() const { return m_items.size(); }
    [[nodiscard]] bool isEmpty() const { return m_items.isEmpty(); }
    [[nodiscard]] const T &at(qsizetype position) const { return m_items.at(position); }
    [[nodiscard]] const QList<T> &items() const { return m_items; }
    [[nodiscard]] const_iterator begin() const { return m_items.cbegin(); }
    [[nodiscard]] const_iterator end() const { return m_items.cend(); }

    void clear()
    {
        m_items.clear();
        m_folded.clear();
        m_keys.clear();
    }

private:
    static QString fold(const QString &key) { return key.toCaseFolded(); }

    bool insertAt(qsizetype position, const QString &key, const T &item)
    {
        QString folded = fold(key);
        if (m_keys.contains(folded))
            return false;
        m_keys.insert(folded);
        m_folded.insert(position, std::move(folded));
        m_items.insert(position, item);
        return true;
    }

    QList<T> m_items;
    QList<QString> m_folded; // the folded key of the item at the same position
    QSet<QString> m_keys;
};
