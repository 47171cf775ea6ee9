/*
 * Keeps the records view's link spans in adding order: a rendering clears, fills and trims the
 * list, appendShifted moves another table's spans in at an offset, and GetLinkAt finds the span
 * over a character.
 */
#include "app/LinkTable.h"

#include <utility>

void LinkTable::ClearLinks()
{
    m_links.clear();
    m_links.reserve(1000);
}

void LinkTable::AddLink(int start, int length, LinkKind kind, const QString &target, const QString &kindName)
{
    // Start 10 with length 5 gives end 15, so view offsets 11 to 15 are held.
    m_links.append(Link{start, start + length, kind, target, kindName});
}

void LinkTable::appendShifted(LinkTable &&other, int shift)
{
    for (Link &link : other.m_links) {
        link.start += shift;
        link.end += shift;
        m_links.append(std::move(link));
    }
    other.m_links.clear();
}

void LinkTable::TrimLinks()
{
    m_links.squeeze();
}

QString LinkTable::GetLinkAt(int pos, LinkKind &kind, QString &kindName) const
{
    const auto holds = [pos](const Link &link) { return link.start < pos && pos <= link.end; };
    for (qsizetype i = m_links.size() - 1; i >= 0; --i) {
        if (!holds(m_links[i]))
            continue;
        const Link *found = &m_links[i];
        // Only the nearest earlier entry holding pos is looked at; the break ends the search
        // whatever that entry's kind.
        for (qsizetype j = i - 1; j >= 0; --j) {
            if (!holds(m_links[j]))
                continue;
            if (m_links[j].kind == LinkKind::Address || m_links[j].kind == LinkKind::Email)
                found = &m_links[j];
            break;
        }
        kind = found->kind;
        kindName = found->kindName;
        return found->target;
    }
    return {};
}
