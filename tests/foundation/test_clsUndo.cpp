/*
 * Tests clsUndo, a bounded list of states kept newest first, with UndoPos counting from the
 * newest. The stack applies a state through UndoApplier::MakeUndo and reports possible undo and
 * redo through RefreshUndoCommands. FakeApplier logs each applied Data and, for "Edit" items,
 * behaves like an editor whose change handler records a state during the apply, so that recording
 * during an apply would show up. Cases cover Back and Redo positions, dropping newer states, the
 * MaxStates limit, equal states, UndoCurrent and clear.
 */
#include "foundation/clsUndo.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Records what the stack applies; an "editor" whose change handler records a state, as the
// real one does, so that recording during an apply shows up.
class FakeApplier : public UndoApplier {
public:
    clsUndo *stack = nullptr;
    QStringList applied;
    QString editorText;
    int caret = -1;
    bool canUndo = false;
    bool canRedo = false;

    // Edit data is "text\tcaret"; applying sets the editor text and caret and, as a change handler
    // would, tries to record "text\t0", which the stack must ignore.
    void MakeUndo(const clsUndoItem &item) override
    {
        applied << item.Data;
        if (item.Mode == QLatin1String("Edit")) {
            const QStringList parts = item.Data.split(QLatin1Char('\t'));
            editorText = parts.at(0);
            if (stack != nullptr)
                stack->AddUndo(QStringLiteral("Edit"), editorText + QLatin1String("\t0"));
            if (parts.size() > 1)
                caret = parts.at(1).toInt();
        }
    }
    void RefreshUndoCommands(bool undo, bool redo) override
    {
        canUndo = undo;
        canRedo = redo;
    }
};

// Data of every stored item, newest first.
QStringList datas(const clsUndo &undo)
{
    QStringList out;
    for (const clsUndoItem &item : undo.UndoCol())
        out << item.Data;
    return out;
}

TEST(clsUndo, FirstStateOnEmptyStack)
{
    FakeApplier applier;
    clsUndo undo(&applier);
    // One state gives position 1 but nothing to undo to, so both commands stay off.
    EXPECT_EQ(undo.UndoPos(), 0);
    undo.AddUndo(QStringLiteral("Edit"), QStringLiteral("\t0"));
    EXPECT_EQ(undo.UndoPos(), 1);
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_FALSE(undo.CanRedo());
    EXPECT_FALSE(applier.canUndo);
    EXPECT_FALSE(applier.canRedo);
}

TEST(clsUndo, SequenceOfStepsAppliesTheRightStates)
{
    FakeApplier applier;
    clsUndo undo(&applier);
    for (const char *s : {"S0", "S1", "S2"})
        undo.AddUndo(QStringLiteral("Edit"), QString::fromLatin1(s));

    struct Step {
        // A pointer to member lets each table row call either Back or Redo.
        void (clsUndo::*op)();
        const char *applied; // nullptr: nothing applied
        qsizetype pos;
        bool canUndo;
        bool canRedo;
        int lastDir;
    };
    // With [S2,S1,S0] at position 1, Back applies S1 at position 2, then S0 at 3; a third Back
    // applies nothing and stays at 3; Redo applies S1 at 2. LastDir is -1 after Back and 1 after
    // Redo.
    const Step steps[] = {
        {&clsUndo::Back, "S1", 2, true, true, -1},
        {&clsUndo::Back, "S0", 3, false, true, -1},
        {&clsUndo::Back, nullptr, 3, false, true, -1},
        {&clsUndo::Redo, "S1", 2, true, true, 1},
    };
    for (const Step &step : steps) {
        applier.applied.clear();
        (undo.*step.op)();
        if (step.applied == nullptr)
            EXPECT_TRUE(applier.applied.isEmpty());
        else
            EXPECT_EQ(applier.applied, QStringList{QString::fromLatin1(step.applied)});
        EXPECT_EQ(undo.UndoPos(), step.pos);
        EXPECT_EQ(undo.CanUndo(), step.canUndo);
        EXPECT_EQ(undo.CanRedo(), step.canRedo);
        EXPECT_EQ(applier.canUndo, step.canUndo);
        EXPECT_EQ(applier.canRedo, step.canRedo);
        EXPECT_EQ(undo.LastDir(), step.lastDir);
    }
}

TEST(clsUndo, NewStateDropsTheNewerOnes)
{
    clsUndo undo;
    for (const char *s : {"S0", "S1", "S2"})
        undo.AddUndo(QStringLiteral("Edit"), QString::fromLatin1(s));
    undo.Back();
    undo.Back();
    // Two Backs leave position 3 at S0, so adding S3 drops S2 and S1, giving [S3,S0] at position
    // 1.
    undo.AddUndo(QStringLiteral("Edit"), QStringLiteral("S3"));
    EXPECT_EQ(datas(undo), (QStringList{QStringLiteral("S3"), QStringLiteral("S0")}));
    EXPECT_EQ(undo.UndoPos(), 1);
    EXPECT_TRUE(undo.CanUndo());
    EXPECT_FALSE(undo.CanRedo());
}

TEST(clsUndo, KeepsTheOldestStateAtTheLimit)
{
    clsUndo undo;
    // MaxStates + 1 states: the list keeps MaxStates, and the state that goes is "1", the second
    // oldest, so "0" stays last.
    for (int i = 0; i <= clsUndo::MaxStates; ++i)
        undo.AddUndo(QStringLiteral("Edit"), QString::number(i));
    ASSERT_EQ(undo.UndoCol().size(), clsUndo::MaxStates);
    EXPECT_EQ(undo.UndoCol().last().Data, QStringLiteral("0"));
    EXPECT_EQ(undo.UndoCol().first().Data, QString::number(clsUndo::MaxStates));
    // The second-oldest went.
    EXPECT_FALSE(datas(undo).contains(QStringLiteral("1")));
    EXPECT_TRUE(datas(undo).contains(QStringLiteral("2")));
}

TEST(clsUndo, EqualStatesAreNotRecordedButCaseChangesAre)
{
    clsUndo undo;
    undo.AddUndo(QStringLiteral("Edit"), QStringLiteral("abc\t3"));
    // Same data with a mode differing only in case is not recorded, but data differing only in
    // case is.
    undo.AddUndo(QStringLiteral("edit"), QStringLiteral("abc\t3"));
    EXPECT_EQ(undo.UndoCol().size(), 1);
    undo.AddUndo(QStringLiteral("Edit"), QStringLiteral("ABC\t3"));
    EXPECT_EQ(datas(undo), (QStringList{QStringLiteral("ABC\t3"), QStringLiteral("abc\t3")}));
}

TEST(clsUndo, ApplyingRecordsNothing)
{
    FakeApplier applier;
    clsUndo undo(&applier);
    applier.stack = &undo;
    undo.AddUndo(QStringLiteral("Edit"), QStringLiteral("abc\t2"));
    undo.AddUndo(QStringLiteral("Edit"), QStringLiteral("abcd\t4"));
    // Back applies "abc\t2"; the fake's attempt to record during the apply is dropped, so the size
    // stays 2 and the skip flag is down afterwards.
    undo.Back();
    EXPECT_EQ(applier.editorText, QStringLiteral("abc"));
    EXPECT_EQ(applier.caret, 2);
    EXPECT_EQ(undo.UndoCol().size(), 2);
    EXPECT_FALSE(undo.flgSkipUndo());
    // Recording works again once the apply is over.
    undo.AddUndo(QStringLiteral("Edit"), QStringLiteral("x\t1"));
    EXPECT_EQ(undo.UndoCol().size(), 2);
    EXPECT_EQ(undo.UndoCol().first().Data, QStringLiteral("x\t1"));
}

TEST(clsUndo, UndoCurrentAppliesTheLatestActionOnce)
{
    FakeApplier applier;
    clsUndo undo(&applier);
    undo.AddUndo(QStringLiteral("DelRec"), QStringLiteral("3"));
    undo.AddUndo(QStringLiteral("DelRec"), QStringLiteral("5 7"));

    // Each call applies the newest item and removes it; on an empty list it applies nothing and
    // leaves position 0.
    undo.UndoCurrent();
    EXPECT_EQ(applier.applied, QStringList{QStringLiteral("5 7")});
    undo.UndoCurrent();
    EXPECT_EQ(applier.applied, (QStringList{QStringLiteral("5 7"), QStringLiteral("3")}));
    undo.UndoCurrent();
    EXPECT_EQ(applier.applied.size(), 2);
    EXPECT_TRUE(undo.UndoCol().isEmpty());
    EXPECT_EQ(undo.UndoPos(), 0);
}

TEST(clsUndo, ClearDropsEverything)
{
    FakeApplier applier;
    clsUndo undo(&applier);
    undo.AddUndo(QStringLiteral("DelRec"), QStringLiteral("3"));
    // After clear, neither UndoCurrent nor Back has anything to apply.
    undo.clear();
    undo.UndoCurrent();
    undo.Back();
    EXPECT_TRUE(applier.applied.isEmpty());
    EXPECT_EQ(undo.UndoPos(), 0);
}

} // namespace
