#include "database/TextPool.h"

#include <algorithm>
#include <bit>

std::uint32_t TextPool::hashOf(QStringView text)
{
    std::uint32_t hash = 2166136261U;
    for (const QChar c : text) {
        hash ^= c.unicode();
        hash *= 16777619U;
    }
    return hash;
}

std::size_t TextPool::slotOf(QStringView text, std::uint32_t hash) const
{
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const Slot &candidate = m_slots[slot];
        if (candidate.held == 0 || (candidate.hash == hash && view(candidate.held - 1) == text))
            return slot;
    }
}

int TextPool::find(QStringView text) const
{
    if (m_slots.empty())
        return -1;
    return m_slots[slotOf(text, hashOf(text))].held - 1;
}

std::pair<int, bool> TextPool::intern(QStringView text)
{
    if (slotsFull(m_ends.size() + 1, m_slots.size()))
        growSlots(std::max(slotsFor(0), m_slots.size() * 2));
    const std::uint32_t hash = hashOf(text);
    Slot &slot = m_slots[slotOf(text, hash)];
    if (slot.held != 0)
        return {slot.held - 1, false};
    const int id = int(m_ends.size());
    m_chars.append(text);
    m_ends.push_back(m_chars.size());
    slot = {hash, id + 1};
    return {id, true};
}

void TextPool::growSlots(std::size_t size)
{
    std::vector<Slot> old(size);
    old.swap(m_slots);
    const std::size_t mask = size - 1;
    for (const Slot &held : old) {
        if (held.held == 0)
            continue;
        std::size_t slot = held.hash & mask;
        while (m_slots[slot].held != 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = held;
    }
}

void TextPool::reserve(qsizetype texts, qsizetype characters)
{
    m_ends.reserve(std::size_t(texts));
    m_chars.reserve(characters);
    const std::size_t wanted = slotsFor(texts);
    if (wanted > m_slots.size())
        growSlots(wanted);
}

void TextPool::squeeze()
{
    m_chars.squeeze();
    m_ends.shrink_to_fit();
    const std::size_t wanted = slotsFor(count());
    if (wanted < m_slots.size())
        growSlots(wanted);
}

void TextPool::clear()
{
    m_chars.clear();
    m_ends.clear();
    m_slots.clear();
}
