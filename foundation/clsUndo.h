#pragma once

#include <QList>
#include <QString>

// One state of an undo stack: what kind of state it is and the text that restores it.
// "Edit": the editor's whole text, a TAB and the caret position in decimal.
// "DelRec": the indexes of the records one deletion marked, separated by single blanks.
class clsUndoItem {
public:
    QString Mode;
    QString Data;
};

// What a stack does with its states. The stack itself only keeps and steps through them, so it
// serves both the record editor and the records view without knowing either; this is also why it
// lives in the foundation, below the database that records deletions in it.
class UndoApplier {
public:
    virtual ~UndoApplier() = default;
    // Puts the state into effect. While it runs the stack records nothing.
    virtual void MakeUndo(const clsUndoItem &item) = 0;
    // After every change of position: whether an older and a newer state exist.
    virtual void RefreshUndoCommands(bool canUndo, bool canRedo) = 0;
};

// An undo/redo stack of states, the newest first. The applier is not owned and may be null
// (nothing is applied then).
class clsUndo {
public:
    // Above this many states the second-oldest is dropped, so that the oldest one always stays.
    static constexpr qsizetype MaxStates = 100;

    explicit clsUndo(UndoApplier *applier = nullptr) : m_applier(applier) {}

    // The applier of the states from now on; the states are kept.
    void setApplier(UndoApplier *applier) { m_applier = applier; }

    // Records a new current state, dropping the newer states left by stepping back. Nothing is
    // recorded while a state is being applied, nor when the state equals the current one.
    void AddUndo(const QString &Mode, const QString &Data);
    // Applies the next older state.
    void Back();
    // Applies the next newer state.
    void Redo();
    // Applies the current state and takes it off the stack, so that the next call applies the
    // state before it. For stacks whose states are actions rather than snapshots: undoing a
    // deletion restores the deletion just made, and the same one is never undone twice.
    void UndoCurrent();
    // Puts the position back into range and recomputes CanUndo and CanRedo.
    void RefreshUndo();
    // Drops every state.
    void clear();

    // The states, newest first (position 1 is index 0).
    [[nodiscard]] const QList<clsUndoItem> &UndoCol() const { return m_items; }
    // 1-based position of the current state; 0 when the stack is empty.
    [[nodiscard]] qsizetype UndoPos() const { return m_pos; }
    [[nodiscard]] bool CanUndo() const { return m_canUndo; }
    [[nodiscard]] bool CanRedo() const { return m_canRedo; }
    // True while a state is being applied; the editor records nothing meanwhile either.
    [[nodiscard]] bool flgSkipUndo() const { return m_skip; }
    // -1 after Back, 1 after Redo, 0 before either.
    [[nodiscard]] int LastDir() const { return m_lastDir; }

private:
    void MakeUndo(qsizetype pos);

    UndoApplier *m_applier;
    QList<clsUndoItem> m_items;
    qsizetype m_pos = 0;
    bool m_canUndo = false;
    bool m_canRedo = false;
    bool m_skip = false;
    int m_lastDir = 0;
};
