/*
 * Interns texts into one buffer with end offsets, numbered by arrival, and files each number in a
 * SlotTable under its hash; probes compare candidates through view, so a lookup copies nothing.
 */
#include "database/TextPool.h"

#include <limits>
#include <stdexcept>

std::uint32_t SlotTable::hashOf(QStringView text)
{
    std::uint32_t hash = 2166136261U;
    for (const QChar c : text) {
        hash ^= c.unicode();
        hash *= 16777619U;
    }
    return hash;
}

void SlotTable::fit(qsizetype held, bool shrink)
{
    const std::size_t wanted = sizeFor(held);
    if (wanted > m_slots.size() || (shrink && wanted < m_slots.size()))
        resize(wanted);
}

void SlotTable::resize(std::size_t size)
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

void SlotTable::erase(std::size_t hole)
{
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t next = (hole + 1) & mask; m_slots[next].held != 0; next = (next + 1) & mask) {
        const std::size_t home = m_slots[next].hash & mask;
        // The entry at next moves into the hole only when its home does not lie cyclically after
        // the hole: with mask 63 and hole 10, an entry at 11 whose home is 10 moves (1 >= 1),
        // while one whose home is 11 stays (0 >= 1 fails).
        if (((next - home) & mask) >= ((next - hole) & mask)) {
            m_slots[hole] = m_slots[next];
            hole = next;
        }
    }
    m_slots[hole] = Slot{};
}

int TextPool::find(QStringView text) const
{
    if (m_slots.isEmpty())
        return -1;
    return m_slots[slotOf(text, SlotTable::hashOf(text))].held - 1;
}

std::size_t TextPool::slotOf(QStringView text, std::uint32_t hash) const
{
    return m_slots.find(hash, [this, text](int id) { return view(id) == text; });
}

std::pair<int, bool> TextPool::intern(QStringView text)
{
    // The table grows before the lookup, so find meets a non-empty table with a free slot, and the
    // slot reference below stays valid until it is written.
    m_slots.prepareFor(m_ends.size());
    const std::uint32_t hash = SlotTable::hashOf(text);
    SlotTable::Slot &slot = m_slots[slotOf(text, hash)];
    if (slot.held != 0)
        return {slot.held - 1, false};
    // This runs after the lookup, so a text already held never throws, and before any change, so a
    // throw leaves the pool as it was.
    if (m_chars.size() + text.size() > qsizetype(std::numeric_limits<std::uint32_t>::max()))
        throw std::length_error("TextPool: texts too long");
    const int id = int(m_ends.size());
    m_chars.append(text);
    m_ends.push_back(std::uint32_t(m_chars.size()));
    slot = {hash, id + 1};
    return {id, true};
}

void TextPool::reserve(qsizetype texts, qsizetype characters)
{
    m_ends.reserve(std::size_t(texts));
    m_chars.reserve(characters);
    m_slots.fit(texts, false);
}

void TextPool::squeeze()
{
    m_chars.squeeze();
    m_ends.shrink_to_fit();
    m_slots.fit(count(), true);
}

void TextPool::clear()
{
    m_chars.clear();
    m_ends.clear();
    m_slots.clear();
}
