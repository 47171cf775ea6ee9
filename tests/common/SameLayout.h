#pragma once

#include "app/mdlMain_view.h"

#include <gtest/gtest.h>

#include <tuple>

// Expects two renderings of a list to be laid out alike: the text, the records' places, format
// runs, occurrences, hidden values, edits and links. A rendering laid out a few records at a
// time must end as the one built in one pass.
inline void ExpectSameLayout(const mdlMain::ViewModel &a, const mdlMain::ViewModel &b)
{
    EXPECT_EQ(a.displayText, b.displayText);
    EXPECT_EQ(a.ViewText, b.ViewText);
    EXPECT_EQ(a.separatorOffsets, b.separatorOffsets);
    EXPECT_EQ(a.RecStart, b.RecStart);
    EXPECT_EQ(a.RecEnd, b.RecEnd);
    EXPECT_EQ(a.runs, b.runs);
    EXPECT_EQ(a.SearchMatches, b.SearchMatches);
    EXPECT_EQ(a.masks, b.masks);
    EXPECT_EQ(a.edits, b.edits);
    EXPECT_EQ(a.caretTarget, b.caretTarget);
    EXPECT_EQ(a.FileInfoShown, b.FileInfoShown);
    ASSERT_EQ(a.links.LinkCount(), b.links.LinkCount());
    for (int i = 0; i < a.links.LinkCount(); ++i) {
        const Link &x = a.links.at(i);
        const Link &y = b.links.at(i);
        ASSERT_EQ(std::tie(x.start, x.end, x.kind, x.target, x.kindName),
                  std::tie(y.start, y.end, y.kind, y.target, y.kindName));
    }
}
