#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>

// Texts in order, one after another in one buffer, each found by where it ends: a list of many
// short texts costs no allocation per text. Copies share the buffer until one of them changes,
// so a copy taken for display keeps the texts as they were when taken.
class TextList {
public:
    TextList() = default;
    explicit TextList(const QStringList &texts);

    [[nodiscard]] qsizetype size() const { return m_ends.size(); }
    [[nodiscard]] bool isEmpty() const { return m_ends.isEmpty(); }
    // Valid until the list changes.
    [[nodiscard]] QStringView view(qsizetype position) const
    {
        const qsizetype start = position == 0 ? 0 : qsizetype(m_ends.at(position - 1));
        return QStringView(m_chars).sliced(start, qsizetype(m_ends.at(position)) - start);
    }
    [[nodiscard]] QString at(qsizetype position) const { return view(position).toString(); }
    [[nodiscard]] QStringList toList() const;

    void insert(qsizetype position, QStringView text);
    void append(QStringView text) { insert(size(), text); }
    void removeAt(qsizetype position);
    // Room for this many texts.
    void reserve(qsizetype texts) { m_ends.reserve(texts); }
    // Gives back the room reserved beyond the texts held.
    void squeeze();
    void clear();

    friend bool operator==(const TextList &a, const TextList &b)
    {
        return a.m_ends == b.m_ends && a.m_chars == b.m_chars;
    }

private:
    // Makes sure that the characters may grow by this many: the ends count in 32 bits, up to
    // 4 G characters in all.
    void checkRoom(qsizetype added) const;

    QString m_chars;
    QList<std::uint32_t> m_ends;
};
