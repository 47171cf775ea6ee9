#pragma once

#include "foundation/VbDate.h"
#include "foundation/api_text.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <iterator>
#include <utility>

// In-place sorting of texts and rows. All of them are one quicksort: middle pivot taken once,
// Hoare-style partition, left part before right part. It is not stable, and callers rely on the
// exact order it gives to equal keys, so it must not be replaced by another algorithm.
namespace api {

// Sorts items[low..high] ascending by keyOf(item) under less. low = high = -1 means the whole
// sequence; an empty sequence or a range outside it is left untouched.
template <typename Sequence, typename KeyOf, typename Less = std::less<>>
void hoareSort(Sequence &items, qsizetype low, qsizetype high, KeyOf keyOf, Less less = {})
{
    if (low == -1 && high == -1) {
        low = 0;
        high = ArrayUBound(items);
    }
    if (low < 0 || high >= static_cast<qsizetype>(std::size(items)) || low >= high)
        return;
    // The right part is handled in the loop and the smaller part by recursion, which keeps the
    // depth logarithmic; the parts are disjoint, so the result is that of left-then-right.
    while (low < high) {
        qsizetype i = low;
        qsizetype j = high;
        const auto pivot = keyOf(items[(low + high) / 2]);
        while (i <= j) {
            while (less(keyOf(items[i]), pivot) && i < high)
                ++i;
            while (less(pivot, keyOf(items[j])) && j > low)
                --j;
            if (i <= j) {
                if (i != j) {
                    using std::swap;
                    swap(items[i], items[j]);
                }
                ++i;
                --j;
            }
        }
        if (j - low < high - i) {
            if (low < j)
                hoareSort(items, low, j, keyOf, less);
            low = i;
        } else {
            if (i < high)
                hoareSort(items, i, high, keyOf, less);
            high = j;
        }
    }
}

// Texts without regard to case: the lower-cased texts compared by code unit.
inline void SortText(QStringList &texts, qsizetype low = -1, qsizetype high = -1)
{
    if (low == -1 && high == -1) {
        low = 0;
        high = ArrayUBound(texts);
    }
    if (low < 0 || high >= texts.size() || low >= high)
        return;
    // Each text lower-cased once; the rows move with their keys, so the order is the same as
    // lower-casing both texts at every comparison.
    QList<std::pair<QString, QString>> rows;
    rows.reserve(high - low + 1);
    for (qsizetype i = low; i <= high; ++i)
        rows.append({texts[i].toLower(), std::move(texts[i])});
    hoareSort(rows, -1, -1, [](const std::pair<QString, QString> &row) -> const QString & { return row.first; });
    for (qsizetype i = low; i <= high; ++i)
        texts[i] = std::move(rows[i - low].second);
}

// Rows by the value keyOf(row) takes from one column (a number or a text).
template <typename Rows, typename KeyOf>
void SortValues(Rows &rows, KeyOf keyOf, qsizetype low = -1, qsizetype high = -1)
{
    hoareSort(rows, low, high, keyOf);
}

// Rows by a date column; a value that is no date sorts as the zero date.
template <typename Rows, typename DateOf>
void SortDates(Rows &rows, DateOf dateOf, qsizetype low = -1, qsizetype high = -1)
{
    hoareSort(rows, low, high, [&dateOf](const auto &row) { return VbDate::key(dateOf(row)); });
}

} // namespace api
