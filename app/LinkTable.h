#pragma once

#include <QList>
#include <QString>

// Kinds of links.
enum class LinkKind {
    None,    // no link
    Value,   // parameter value
    Address, // web address or path
    Email,   // e-mail address
    Action,  // action marker
    Tag,     // one tag of a tags line
    Calc,    // calculator history part
};

// One span of the records view that acts as a link. Offsets are 0-based view offsets: the span's
// characters are start + 1 .. end (start is the offset of the character before the span).
struct Link {
    int start = 0;
    int end = 0;
    LinkKind kind = LinkKind::None;
    QString target;
    QString kindName;
};

// The link table of the records view, refilled by every rendering.
class LinkTable {
public:
    void ClearLinks();
    void AddLink(int start, int length, LinkKind kind, const QString &target, const QString &kindName);
    void TrimLinks();
    void reserve(qsizetype count) { m_links.reserve(count); }
    // Appends the links of another table, moved by `shift` view offsets.
    void appendShifted(LinkTable &&other, int shift);

    [[nodiscard]] int LinkCount() const { return static_cast<int>(m_links.size()); }
    // 0-based entry, in the order the entries were added.
    [[nodiscard]] const Link &at(int index) const { return m_links.at(index); }
    [[nodiscard]] Link &at(int index) { return m_links[index]; }
    [[nodiscard]] const QList<Link> &links() const { return m_links; }

    // The target of the link over the character at a view offset ("" when none), with its kind
    // and kind name (left alone when none). The entry added last wins, except that the next
    // entry holding the offset wins over it when that one is a web address, path or e-mail
    // address, so an address that encloses a shorter link is what a click on it opens.
    [[nodiscard]] QString GetLinkAt(int pos, LinkKind &kind, QString &kindName) const;

private:
    QList<Link> m_links;
};
