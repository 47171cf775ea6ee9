#pragma once

#include "database/TextList.h"
#include "database/TextPool.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

// An ordered list of items filed under text keys that are compared without regard to case.
// A key is held at most once: adding under a key that is present already changes nothing, so
// the spelling met first stays. This is how every index keeps one entry per tag, name or site.
// Positions count from 0; position 0 is the first item.
//
// The folded keys lie one after another in one buffer, found through an open-addressing table,
// so that a list of many entries costs no allocation per key. A text item filed under one
// character followed by the item itself in ASCII (a tag under "_" & tag, a site under
// "k" & site) keeps no copy of its key: the key is read from the item.
//
// The items are held in a QList, or, for texts, in a TextList (Items = TextList): the texts in one
// buffer, read as views.
template <typename T, typename Items = QList<T>>
class KeyedList {
    static constexpr bool TextItems = std::is_same_v<Items, TextList>;
    static_assert(!TextItems || std::is_same_v<T, QString>, "a TextList holds texts");
    using ItemArg = std::conditional_t<TextItems, QStringView, const T &>;

public:
    // Appends the item; false, with nothing changed, when the key is taken.
    bool add(const QString &key, ItemArg item) { return insertAt(m_items.size(), key, item); }

    // Puts the item before the first one; false, with nothing changed, when the key is taken.
    bool addFirst(const QString &key, ItemArg item) { return insertAt(0, key, item); }

    // Removes the item filed under the key; false when there is none.
    bool remove(const QString &key)
    {
        if (m_items.isEmpty())
            return false;
        const QString &folded = foldInScratch(key);
        const std::size_t slot = slotOf(folded, SlotTable::hashOf(folded));
        if (m_slots[slot].held == 0)
            return false;
        const int position = m_slots[slot].held - 1;
        m_slots.erase(slot);
        m_slots.renumber([position](int held) { return held > position + 1 ? held - 1 : held; });
        const Key removed = m_keys[std::size_t(position)];
        m_keys.erase(m_keys.begin() + position);
        m_items.removeAt(position);
        if (removed.length > 0) {
            m_deadChars += removed.length;
            // The buffer is written anew once most of it belongs to removed keys.
            if (m_deadChars > MinDeadChars && m_deadChars * 2 > m_chars.size())
                compactChars();
        }
        return true;
    }

    [[nodiscard]] bool contains(const QString &key) const
    {
        if (m_items.isEmpty())
            return false;
        const QString &folded = foldInScratch(key);
        return m_slots[slotOf(folded, SlotTable::hashOf(folded))].held != 0;
    }

    [[nodiscard]] qsizetype count() const { return m_items.size(); }
    [[nodiscard]] bool isEmpty() const { return m_items.isEmpty(); }
    [[nodiscard]] decltype(auto) at(qsizetype position) const { return m_items.at(position); }
    [[nodiscard]] const Items &items() const { return m_items; }
    [[nodiscard]] auto begin() const { return m_items.cbegin(); }
    [[nodiscard]] auto end() const { return m_items.cend(); }

    void reserve(qsizetype size)
    {
        m_items.reserve(size);
        m_keys.reserve(std::size_t(size));
        m_slots.fit(size, false);
    }

    // Gives back the room reserved beyond the items held.
    void squeeze()
    {
        m_items.squeeze();
        m_keys.shrink_to_fit();
        if (m_deadChars > 0)
            compactChars();
        m_chars.squeeze();
        if (m_items.isEmpty())
            m_slots.clear();
        else
            m_slots.fit(m_items.size(), true);
    }

    void clear()
    {
        m_items.clear();
        m_keys.clear();
        m_chars.clear();
        m_slots.clear();
        m_deadChars = 0;
    }

private:
    // Where a key lies in the buffer; a key read from its item has the length Derived and
    // its first character as the offset.
    struct Key {
        std::uint32_t offset;
        std::int32_t length;
    };
    static constexpr std::int32_t Derived = -1;
    static constexpr qsizetype MinDeadChars = 4096;

    static char16_t asciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c; }

    // The folded key in a buffer that is reused from call to call, so that looking up a key that
    // is present allocates nothing. ASCII folds to lower case; other text folds the full way.
    static const QString &foldInScratch(const QString &key)
    {
        thread_local QString scratch;
        const qsizetype size = key.size();
        const QChar *from = key.constData();
        if (std::any_of(from, from + size, [](QChar c) { return c.unicode() >= 128; })) {
            scratch = key.toCaseFolded();
            return scratch;
        }
        scratch.resize(size);
        QChar *to = scratch.data();
        for (qsizetype i = 0; i < size; ++i)
            to[i] = QChar(asciiLower(from[i].unicode()));
        return scratch;
    }

    // The item as a text.
    [[nodiscard]] QStringView itemText(int position) const
    {
        if constexpr (TextItems)
            return m_items.view(position);
        else
            return QStringView(m_items.at(position));
    }

    // True when the folded key is one character followed by the item, an ASCII text, in lower case.
    static bool derivable(const QString &folded, ItemArg item)
    {
        if constexpr (std::is_same_v<T, QString>) {
            if (folded.size() != item.size() + 1)
                return false;
            const QChar *text = item.constData();
            const QChar *key = folded.constData() + 1;
            for (qsizetype i = 0; i < item.size(); ++i) {
                const char16_t c = text[i].unicode();
                if (c >= 128 || asciiLower(c) != key[i].unicode())
                    return false;
            }
            return true;
        } else {
            return false;
        }
    }

    [[nodiscard]] bool keyEquals(int position, QStringView folded) const
    {
        const Key &key = m_keys[std::size_t(position)];
        if (key.length != Derived)
            return QStringView(m_chars).sliced(key.offset, key.length) == folded;
        if constexpr (std::is_same_v<T, QString>) {
            const QStringView item = itemText(position);
            if (folded.size() != item.size() + 1 || folded[0].unicode() != key.offset)
                return false;
            const QChar *text = item.constData();
            for (qsizetype i = 0; i < item.size(); ++i) {
                if (asciiLower(text[i].unicode()) != folded[i + 1].unicode())
                    return false;
            }
            return true;
        } else {
            return false;
        }
    }

    // The slot that holds the key or, when none does, the empty slot where it belongs.
    [[nodiscard]] std::size_t slotOf(QStringView folded, std::uint32_t hash) const
    {
        return m_slots.find(hash, [this, folded](int position) { return keyEquals(position, folded); });
    }

    void compactChars()
    {
        QString chars;
        chars.reserve(m_chars.size() - m_deadChars);
        for (Key &key : m_keys) {
            if (key.length == Derived)
                continue;
            const auto offset = std::uint32_t(chars.size());
            chars.append(QStringView(m_chars).sliced(key.offset, key.length));
            key.offset = offset;
        }
        m_chars = std::move(chars);
        m_deadChars = 0;
    }

    bool insertAt(qsizetype position, const QString &key, ItemArg item)
    {
        m_slots.prepareFor(std::size_t(m_items.size()));
        const QString &folded = foldInScratch(key);
        const std::uint32_t hash = SlotTable::hashOf(folded);
        const std::size_t slot = slotOf(folded, hash);
        if (m_slots[slot].held != 0)
            return false;
        if (position < m_items.size())
            m_slots.renumber([position](int held) { return held > position ? held + 1 : held; });
        m_slots[slot] = SlotTable::Slot{hash, int(position + 1)};
        Key stored{folded.isEmpty() ? 0U : folded[0].unicode(), Derived};
        if (!derivable(folded, item)) {
            // Offsets and lengths of 32 bits: up to 2 G characters of keys.
            if (m_chars.size() + folded.size() > qsizetype(std::numeric_limits<std::int32_t>::max()))
                throw std::length_error("KeyedList: keys too long");
            stored = Key{std::uint32_t(m_chars.size()), std::int32_t(folded.size())};
            m_chars.append(folded);
        }
        m_keys.insert(m_keys.begin() + position, stored);
        m_items.insert(position, item);
        return true;
    }

    Items m_items;
    std::vector<Key> m_keys; // the key of the item at the same position
    QString m_chars;
    qsizetype m_deadChars = 0; // characters of m_chars that belong to removed keys
    // The position + 1 of the item filed under each key.
    SlotTable m_slots;
};
