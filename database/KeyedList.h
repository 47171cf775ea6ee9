#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <algorithm>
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
        const QString &folded = foldInScratch(key);
        if (!m_keys.remove(folded))
            return false;
        const qsizetype position = m_folded.indexOf(folded);
        m_folded.removeAt(position);
        m_items.removeAt(position);
        return true;
    }

    [[nodiscard]] bool contains(const QString &key) const { return m_keys.contains(foldInScratch(key)); }

    [[nodiscard]] qsizetype count() const { return m_items.size(); }
    [[nodiscard]] bool isEmpty() const { return m_items.isEmpty(); }
    [[nodiscard]] const T &at(qsizetype position) const { return m_items.at(position); }
    [[nodiscard]] const QList<T> &items() const { return m_items; }
    [[nodiscard]] const_iterator begin() const { return m_items.cbegin(); }
    [[nodiscard]] const_iterator end() const { return m_items.cend(); }

    void reserve(qsizetype size)
    {
        m_items.reserve(size);
        m_folded.reserve(size);
        m_keys.reserve(size);
    }

    // Gives back the room reserved beyond the items held.
    void squeeze()
    {
        m_items.squeeze();
        m_folded.squeeze();
        m_keys.squeeze();
    }

    void clear()
    {
        m_items.clear();
        m_folded.clear();
        m_keys.clear();
    }

private:
    static QString fold(const QString &key) { return key.toCaseFolded(); }

    // The folded key in a buffer that is reused from call to call, so that looking up a key that
    // is present allocates nothing. ASCII folds to lower case; other text folds the full way.
    static const QString &foldInScratch(const QString &key)
    {
        thread_local QString scratch;
        const qsizetype size = key.size();
        const QChar *from = key.constData();
        if (std::any_of(from, from + size, [](QChar c) { return c.unicode() >= 128; })) {
            scratch = fold(key);
            return scratch;
        }
        scratch.resize(size);
        QChar *to = scratch.data();
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t c = from[i].unicode();
            to[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c);
        }
        return scratch;
    }

    bool insertAt(qsizetype position, const QString &key, const T &item)
    {
        // A copy of its own: the buffer is used again by the next call. One hash lookup both
        // tells a taken key and files a new one.
        const QString &folded = foldInScratch(key);
        const QString stored(folded.constData(), folded.size());
        const qsizetype before = m_keys.size();
        m_keys.insert(stored);
        if (m_keys.size() == before)
            return false;
        m_folded.insert(position, stored);
        m_items.insert(position, item);
        return true;
    }

    QList<T> m_items;
    QList<QString> m_folded; // the folded key of the item at the same position
    QSet<QString> m_keys;
};
