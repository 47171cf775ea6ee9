/*
 * Tests three pieces of link handling: link detection in note text, position lookup in a link
 * table, and wildcard pattern matching. Each detection case runs DetectLinks on its text with a
 * base offset of 100. It then compares the shown text, the plain text and the links the table
 * collected, in their stored order. The lookup and pattern tests build their inputs directly and
 * check single calls.
 */
#include "app/mdlMain_links.h"
#include "foundation/VbLike.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

using Tuple = std::tuple<int, int, LinkKind, QString, QString>;

// One detection case: the input text, whether it is on the information page (where hidden values
// stay unmasked), both expected texts and the expected links.
struct Row {
    const char *name;
    QString text;
    bool fileInfo;
    QString shown;
    QString plain;
    std::vector<Tuple> links;
};

// Flattens each link to (start, end, kind, target, kind name) so whole tables compare with one
// EXPECT_EQ; the order matters, e.g. the marker case expects the address link before the action
// link.
std::vector<Tuple> tuples(const LinkTable &table)
{
    std::vector<Tuple> out;
    for (const Link &l : table.links())
        out.emplace_back(l.start, l.end, l.kind, l.target, l.kindName);
    return out;
}

// 16 + 54 = 70 characters, so the long-address case expects it cut to its first 55 characters plus
// "...", with the link spanning 99..157 over those 58 shown characters.
const QString longAddress = QStringLiteral("www.example.com/") + QString(54, u'a');

TEST(DetectLinks, TableOfCases)
{
    // Endings are dot-separated and matched regardless of case: "ORG" in the list accepts
    // "example.org", and lowercase "com" accepts "Example.COM".
    const mdlMain::DomainEndings endings = mdlMain::DomainEndingsFrom(QStringLiteral("com.net.ORG.ru."));
    const QString url = QStringLiteral("url");
    // Link positions are the base plus the 0-based index; start is the position before the first
    // character and end the last one. For "see example.com/p?q=1 now", "example.com/p?q=1" sits at
    // indexes 4..20, giving 103..120.
    const std::vector<Row> rows = {
        {"sentence end stops addresses", "Hello. see example.com", false, "Hello. see example.com",
         "Hello. see example.com", {}},
        {"host with path and query", "see example.com/p?q=1 now", false, "see example.com/p?q=1 now",
         "see example.com/p?q=1 now", {{103, 120, LinkKind::Address, "http://example.com/p?q=1", url}}},
        {"ftp and scheme targets", "ftp.example.org https://x.net", false, "ftp.example.org https://x.net",
         "ftp.example.org https://x.net",
         {{99, 114, LinkKind::Address, "ftp://ftp.example.org", url}, {115, 128, LinkKind::Address, "https://x.net", url}}},
        {"e-mail", "mail john@example.com", false, "mail john@example.com", "mail john@example.com",
         {{104, 120, LinkKind::Email, "john@example.com", "email"}}},
        {"long address shortened", longAddress, false, longAddress.left(55) + "...",
         longAddress.left(55) + "...", {{99, 157, LinkKind::Address, "http://" + longAddress, url}}},
        {"numeric host after a scheme", "go http://10.0.0.1/x", false, "go http://10.0.0.1/x",
         "go http://10.0.0.1/x", {{102, 119, LinkKind::Address, "http://10.0.0.1/x", url}}},
        {"decimal number", "costs 1.5 now", false, "costs 1.5 now", "costs 1.5 now", {}},
        {"hidden value masked", "Password*: secret", false, "Password*: ******", "Password*: secret",
         {{110, 116, LinkKind::Value, "secret", "Password*"}}},
        {"hidden value by name", "my password: abc ", false, "my password: ****", "my password: abc ",
         {{112, 116, LinkKind::Value, "abc", "my password"}}},
        {"hidden value on the information page", "Password*: secret", true, "Password*: secret",
         "Password*: secret", {{110, 116, LinkKind::Value, "secret", "Password*"}}},
        {"event value", "Event: 2024-01-15 10:00", false, "Event: 2024-01-15 10:00",
         "Event: 2024-01-15 10:00", {{106, 122, LinkKind::Value, "2024-01-15 10:00", "Event"}}},
        {"second colon ends the value", "Note: a: b", false, "Note: a: b", "Note: a: b",
         {{105, 106, LinkKind::Value, "a", "Note"}}},
        {"numeric and long names are no parameters", "12: x\r\na b c: y", false, "12: x\r\na b c: y",
         "12: x\r\na b c: y", {}},
        {"drive path", "Open C:\\dir\\f.txt\r\nnext", false, "Open C:\\dir\\f.txt\r\nnext",
         "Open C:\\dir\\f.txt\r\nnext", {{104, 116, LinkKind::Address, "C:\\dir\\f.txt", "path"}}},
        {"absolute path runs to the line end", "see /home/me/x and ~/n", false, "see /home/me/x and ~/n",
         "see /home/me/x and ~/n", {{103, 121, LinkKind::Address, "/home/me/x and ~/n", "path"}}},
        {"home path", "~/notes.txt", false, "~/notes.txt", "~/notes.txt",
         {{99, 110, LinkKind::Address, "~/notes.txt", "path"}}},
        {"slashes inside words are no paths", "a/b and // x", false, "a/b and // x", "a/b and // x", {}},
        {"action marker", "[Action:05 Back]", false, "Back", "Back", {{99, 103, LinkKind::Action, "5", ""}}},
        {"marker keeps later spans on their characters", "[Action:01 go] see www.example.com",
         false, "go see www.example.com", "go see www.example.com",
         {{106, 121, LinkKind::Address, "http://www.example.com", url}, {99, 101, LinkKind::Action, "1", ""}}},
        {"tags", "Tags: a, b", false, "Tags: a, b", "Tags: a, b",
         {{105, 109, LinkKind::Value, "a, b", "Tags"}, {104, 106, LinkKind::Tag, "a", "tags"}, {107, 109, LinkKind::Tag, "b", "tags"}}},
        {"a lone CR stays inside the line", "Note: a\rb: c\r\nx", false, "Note: a\rb: c\r\nx",
         "Note: a\rb: c\r\nx", {{105, 108, LinkKind::Value, "a\rb", "Note"}}},
        {"ending in capitals", "see Example.COM", false, "see Example.COM", "see Example.COM",
         {{103, 114, LinkKind::Address, "http://Example.COM", url}}},
        {"bracket before a marker", "[x] [Action:02 Go]", false, "[x] Go", "[x] Go", {{103, 105, LinkKind::Action, "2", ""}}},
        {"colon without a backslash before a drive path", "x:y D:\\f\\g", false, "x:y D:\\f\\g",
         "x:y D:\\f\\g", {{103, 109, LinkKind::Address, "D:\\f\\g", "path"}}},
        {"hidden value by a name in another spelling", "pa\u017f\u017fword: ab", false,
         "pa\u017f\u017fword: **", "pa\u017f\u017fword: ab", {{109, 111, LinkKind::Value, "ab", "pa\u017f\u017fword"}}},
        {"a name one letter short is shown", "Passwor: ab", false, "Passwor: ab", "Passwor: ab",
         {{108, 110, LinkKind::Value, "ab", "Passwor"}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        LinkTable table;
        table.ClearLinks();
        QString plain;
        // The base 100 shifts every position, so a link at the very first character starts at 99.
        const QString shown = mdlMain::DetectLinks(row.text, 100, plain, row.fileInfo, endings, table);
        EXPECT_EQ(shown, row.shown);
        EXPECT_EQ(plain, row.plain);
        // A masked value gets one star per character, so both texts stay the same length and one
        // set of link positions fits both.
        EXPECT_EQ(shown.size(), plain.size());
        EXPECT_EQ(tuples(table), row.links);
    }
}

// A link covers start+1 through start+length, so AddLink(9, 10, ...) answers for 10..19 but not
// for 9 or 20.
TEST(LinkTable, LookupCoversFirstAndLastCharacterAndAddressesWin)
{
    LinkTable table;
    table.ClearLinks();
    table.AddLink(9, 10, LinkKind::Address, "http://a", "url");  // characters 10..19
    table.AddLink(11, 3, LinkKind::Value, "v", "Name");         // characters 12..14
    table.AddLink(30, 2, LinkKind::Tag, "t", "tags");           // characters 31..32
    LinkKind kind = LinkKind::None;
    QString name;
    EXPECT_EQ(table.GetLinkAt(9, kind, name), QString());
    EXPECT_EQ(kind, LinkKind::None);
    EXPECT_EQ(table.GetLinkAt(10, kind, name), "http://a");
    EXPECT_EQ(table.GetLinkAt(19, kind, name), "http://a");
    EXPECT_EQ(table.GetLinkAt(20, kind, name), QString());
    // Position 12 lies in both the address and the value link; the address is returned.
    EXPECT_EQ(table.GetLinkAt(12, kind, name), "http://a");
    EXPECT_EQ(kind, LinkKind::Address);
    // The tag link starts at 30 with length 2, so 31 and 32 both return it along with its kind
    // name.
    EXPECT_EQ(table.GetLinkAt(31, kind, name), "t");
    EXPECT_EQ(table.GetLinkAt(32, kind, name), "t");
    EXPECT_EQ(name, "tags");
}

// Patterns use "?" for one character, "#" for a digit, "[a-c]" and "[!a-c]" for classes, and "*"
// for any run including none. Matching is case-sensitive, and an unclosed "[" never matches.
TEST(VbLike, Patterns)
{
    const struct {
        const char16_t *text;
        const char16_t *pattern;
        bool match;
    } rows[] = {
        {u"", u"*", true},           {u"abc", u"a?c", true},         {u"abc", u"a?", false},
        {u"a1c", u"a#c", true},      {u"abc", u"a#c", false},        {u"b", u"[a-c]", true},
        {u"d", u"[!a-c]", true},     {u"a", u"[!a-c]", false},       {u"a", u"[a", false},
        {u"ABC", u"abc", false},     {u"x@y.z", u"*?@*?.?*", true},  {u"@y.z", u"*?@*?.?*", false},
        {u"http://1.2.3.4/x", u"*???://*?.*?.*?.4*", true},          {u"1.2.3.4", u"*???://*?.*?.*?.4*", false},
        {u"aXbXc", u"*X*X*", true},  {u"ftp.site", u"ftp.*", true},
    };
    // The failure message names the text and pattern, since the rows carry no names.
    for (const auto &row : rows)
        EXPECT_EQ(vbLike(QStringView(row.text), QStringView(row.pattern)), row.match)
            << QString::fromUtf16(row.text).toStdString() << " / " << QString::fromUtf16(row.pattern).toStdString();
}

} // namespace
