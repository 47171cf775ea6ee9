#pragma once

#include <QThreadPool>

#include <algorithm>
#include <latch>

// The most ranges InRanges cuts work into.
inline constexpr qsizetype InRangesMax = 4;

// Runs work(range, first, last) over the items [from, to), cut into ranges of at least `perRange`
// items (numbered from 0 in item order, at most InRangesMax) that run side by side: one on the
// calling thread, the others on the global pool's threads while it has one free (else on the
// calling thread too). Each range's work must touch only its own items; the call returns when
// every range is done.

template <typename Work>
void InRanges(qsizetype from, qsizetype to, qsizetype perRange, const Work &work)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const qsizetype ranges = std::clamp<qsizetype>((to - from) / std::max<qsizetype>(perRange, 1), 1,
                                                   std::min<qsizetype>(InRangesMax, pool->maxThreadCount()));
    const auto runRange = [&](qsizetype range) {
        work(range, from + (to - from) * range / ranges, from + (to - from) * (range + 1) / ranges);
    };
    std::latch done(ranges - 1);
    for (qsizetype range = 1; range < ranges; ++range) {
        const auto task = [&runRange, &done, range] {
            runRange(range);
            done.count_down();
        };
        if (!pool->tryStart(task))
            task();
    }
    runRange(0);
    done.wait();
}
