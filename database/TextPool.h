#pragma once

#include <QString>
#include <QStringView>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Numbers filed by the hash of what they stand for, in an open-addressing table with linear
// probing: a number + 1 (0 for an empty slot) beside its hash, so that a probe compares what the
// number stands for only when the hashes agree. The size is a power of 2; the table is filled to
// at most four fifths, where the probes of 8-byte slots stay within a cache line or two.
class SlotTable {
public:
    struct Slot {
        std::uint32_t hash = 0;
        int held = 0;
    };

    // FNV-1a over the code units: short names and values hash in a few cycles each.
    [[nodiscard]] static std::uint32_t hashOf(QStringView text);

    // The slot that holds a number for which `equals(number)` is true or, when none does, the
    // empty slot where it belongs. The table must not be empty.
    template <typename Equals>
    [[nodiscard]] std::size_t find(std::uint32_t hash, Equals equals) const
    {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const Slot &candidate = m_slots[slot];
            if (candidate.held == 0 || (candidate.hash == hash && equals(candidate.held - 1)))
                return slot;
        }
    }
    [[nodiscard]] bool isEmpty() const { return m_slots.empty(); }
    [[nodiscard]] Slot &operator[](std::size_t slot) { return m_slots[slot]; }
    [[nodiscard]] const Slot &operator[](std::size_t slot) const { return m_slots[slot]; }

    // Makes room for one number more than `held`.
    void prepareFor(std::size_t held)
    {
        if ((held + 1) * 5 > m_slots.size() * 4)
            resize(std::max(sizeFor(0), m_slots.size() * 2));
    }
    // Room for this many numbers; more room than they need goes back when `shrink` is set.
    void fit(qsizetype held, bool shrink);
    // Empties the slot and moves later slots of the same run back, so that every held number
    // stays reachable from its home slot without marks for removed ones.
    void erase(std::size_t hole);
    // Applies `change` to every held number + 1, in place.
    template <typename Change>
    void renumber(Change change)
    {
        for (Slot &slot : m_slots) {
            if (slot.held != 0)
                slot.held = change(slot.held);
        }
    }
    void clear() { std::vector<Slot>().swap(m_slots); }

private:
    static std::size_t sizeFor(qsizetype held)
    {
        const auto count = static_cast<std::size_t>(std::max<qsizetype>(held, 0));
        return std::bit_ceil(std::max<std::size_t>(64, (count * 5 + 3) / 4));
    }
    void resize(std::size_t size);

    std::vector<Slot> m_slots;
};

// Texts held once each in one buffer and numbered from 0 in the order first met. A text is
// looked up by a view, so finding one that is held already copies and allocates nothing.
class TextPool {
public:
    // The number of the text, and whether it was added by this call.
    [[nodiscard]] std::pair<int, bool> intern(QStringView text);
    // The number of the text; -1 when it is not held.
    [[nodiscard]] int find(QStringView text) const;

    // Valid until the next intern.
    [[nodiscard]] QStringView view(int id) const
    {
        const qsizetype start = id == 0 ? 0 : qsizetype(m_ends[std::size_t(id) - 1]);
        return QStringView(m_chars).sliced(start, qsizetype(m_ends[std::size_t(id)]) - start);
    }
    [[nodiscard]] QString text(int id) const { return view(id).toString(); }
    [[nodiscard]] int count() const { return int(m_ends.size()); }

    // Room for this many texts of this many characters in all.
    void reserve(qsizetype texts, qsizetype characters);
    // Gives back the room reserved beyond the texts held.
    void squeeze();
    void clear();

private:
    // The slot that holds the text or, when none does, the empty slot where it belongs.
    [[nodiscard]] std::size_t slotOf(QStringView text, std::uint32_t hash) const;

    // The texts one after another in the order of their numbers; each ends where the next begins.
    // The ends count in 32 bits: up to 4 G characters in all.
    QString m_chars;
    std::vector<std::uint32_t> m_ends;
    SlotTable m_slots;
};
