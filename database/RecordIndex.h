#pragma once

#include <compare>

// Position of a record in RecordList::Records, counted from 0. An index stays valid while the
// database is open: records are never removed or shifted, only compaction renumbers them.
// The record number that the user sees, that CurrentRecord holds and that the file's order
// section stores is index + 1, with 0 meaning "none"; convert only through fromNumber() and
// number(), so that the two are never mixed.
class RecordIndex {
public:
    constexpr RecordIndex() = default;
    constexpr explicit RecordIndex(int index) : m_index(index) {}

    [[nodiscard]] static constexpr RecordIndex fromNumber(int recordNumber)
    {
        return RecordIndex(recordNumber - 1);
    }

    [[nodiscard]] constexpr int value() const { return m_index; }
    [[nodiscard]] constexpr int number() const { return m_index + 1; }

    constexpr auto operator<=>(const RecordIndex &) const = default;

private:
    int m_index = 0;
};
