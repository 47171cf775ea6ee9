#pragma once

#include <QString>
#include <QStringView>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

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
        const qsizetype start = id == 0 ? 0 : m_ends[std::size_t(id) - 1];
        return QStringView(m_chars).sliced(start, m_ends[std::size_t(id)] - start);
    }
    [[nodiscard]] QString text(int id) const { return view(id).toString(); }
    [[nodiscard]] int count() const { return int(m_ends.size()); }

    // Room for this many texts of this many characters in all.
    void reserve(qsizetype texts, qsizetype characters);
    // Gives back the room reserved beyond the texts held.
    void squeeze();
    void clear();

    // FNV-1a over the code units: short names and values hash in a few cycles each.
    [[nodiscard]] static std::uint32_t hashOf(QStringView text);
    // The open-addressing tables here are filled to at most four fifths: the probes of a linear
    // table of 8-byte slots stay within a cache line or two at that load.
    [[nodiscard]] static bool slotsFull(std::size_t texts, std::size_t slotCount) { return texts * 5 > slotCount * 4; }
    // The power of 2 of slots that holds this many texts, at least 64.
    [[nodiscard]] static std::size_t slotsFor(qsizetype texts)
    {
        const auto held = static_cast<std::size_t>(std::max<qsizetype>(texts, 0));
        return std::bit_ceil(std::max<std::size_t>(64, (held * 5 + 3) / 4));
    }

private:
    // The text's number + 1 (0 for an empty slot) beside its hash, so that a probe reads the
    // text only when the hashes agree.
    struct Slot {
        std::uint32_t hash = 0;
        int held = 0;
    };

    // The slot that holds the text or, when none does, the empty slot where it belongs.
    [[nodiscard]] std::size_t slotOf(QStringView text, std::uint32_t hash) const;
    void growSlots(std::size_t size);

    // The texts one after another in the order of their numbers; each ends where the next begins.
    QString m_chars;
    std::vector<qsizetype> m_ends;
    // Open addressing; the size is a power of 2.
    std::vector<Slot> m_slots;
};
