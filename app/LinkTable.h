#pragma once

#include <QList>
#include <QString>

// One span of the records view that acts as a link. Offsets are 0-based view offsets: the span's
// characters are start + 1 .. end (start is the offset of the character before the span).
struct Link {
    int start = 0;
    int end = 0;
    int kind = 0;
    QString target;
    QString kindName;
};

// Kinds of links.
namespace LinkKind {
inline constexpr int Value = 1;    // parameter value
inline constexpr int Address = 2;  // web address or path
inline constexpr int Email = 3;    // e-mail address
inline constexpr int Action = 5;   // action marker
inline constexpr int Tag = 6;      // one tag of a tags line
inline constexpr int Calc = 7;     // calculator history part
} // namespace LinkKind

// The link table of the records view, refilled by every rendering.
class LinkTable {
public:
    void ClearLinks();
    void AddLink(int start, int length, int kind, const QString &target, const QString &kindName);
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
    [[nodiscard]] QString GetLinkAt(int pos, int &kind, QString &kindName) const;

private:
    QList<Link> m_links;
};
