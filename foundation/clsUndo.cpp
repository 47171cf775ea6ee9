#include "foundation/clsUndo.h"

void clsUndo::AddUndo(const QString &Mode, const QString &Data)
{
    if (m_skip)
        return;
    // Data is compared with its case: a change of letter case alone is a change worth undoing.
    if (m_pos >= 1 && m_pos <= m_items.size()) {
        const clsUndoItem &current = m_items.at(m_pos - 1);
        if (current.Mode.compare(Mode, Qt::CaseInsensitive) == 0 && current.Data == Data)
            return;
    }
    m_items.remove(0, qMin(m_pos > 0 ? m_pos - 1 : 0, m_items.size()));
    m_pos = 1;
    m_items.prepend(clsUndoItem{Mode, Data});
    if (m_items.size() > MaxStates)
        m_items.removeAt(MaxStates - 1);
    RefreshUndo();
}

void clsUndo::Back()
{
    m_lastDir = -1;
    const qsizetype p = m_pos + 1;
    MakeUndo(p);
    m_pos = p;
    RefreshUndo();
}

void clsUndo::Redo()
{
    m_lastDir = 1;
    const qsizetype p = m_pos - 1;
    MakeUndo(p);
    m_pos = p;
    RefreshUndo();
}

void clsUndo::UndoCurrent()
{
    m_lastDir = -1;
    if (m_pos >= 1 && m_pos <= m_items.size()) {
        MakeUndo(m_pos);
        m_items.removeAt(m_pos - 1);
    }
    RefreshUndo();
}

void clsUndo::RefreshUndo()
{
    if (m_pos < 1)
        m_pos = 1;
    if (m_pos > m_items.size())
        m_pos = m_items.size();
    m_canUndo = m_pos < m_items.size();
    m_canRedo = m_pos >= 2;
    if (m_applier != nullptr)
        m_applier->RefreshUndoCommands(m_canUndo, m_canRedo);
}

void clsUndo::clear()
{
    m_items.clear();
    m_pos = 0;
    m_lastDir = 0;
    RefreshUndo();
}

void clsUndo::MakeUndo(qsizetype pos)
{
    if (pos < 1 || pos > m_items.size() || m_applier == nullptr)
        return;
    m_skip = true;
    // A copy: applying may add states once the flag is down again, never while it is up.
    const clsUndoItem item = m_items.at(pos - 1);
    m_applier->MakeUndo(item);
    m_skip = false;
}
