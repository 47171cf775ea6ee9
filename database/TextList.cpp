/*
 * Keeps texts as one character buffer and a list of cumulative end offsets: text i runs from the
 * previous end (0 for the first) to its own end, and every change shifts the later ends by the
 * length added or removed.
 */
#include "database/TextList.h"

#include <limits>
#include <stdexcept>

TextList::TextList(const QStringList &texts)
{
    qsizetype characters = 0;
    for (const QString &text : texts)
        characters += text.size();
    // The total is checked before anything is reserved, so a list that is too long throws before
    // it allocates.
    checkRoom(characters);
    m_chars.reserve(characters);
    m_ends.reserve(texts.size());
    for (const QString &text : texts) {
        m_chars.append(text);
        m_ends.append(std::uint32_t(m_chars.size()));
    }
}

QStringList TextList::toList() const
{
    QStringList texts;
    texts.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        texts.append(at(i));
    return texts;
}

void TextList::checkRoom(qsizetype added) const
{
    if (m_chars.size() + added > qsizetype(std::numeric_limits<std::uint32_t>::max()))
        throw std::length_error("TextList: texts too long");
}

void TextList::insert(qsizetype position, QStringView text)
{
    checkRoom(text.size());
    const auto length = std::uint32_t(text.size());
    if (position == size()) {
        m_chars.append(text);
        m_ends.append(std::uint32_t(m_chars.size()));
        return;
    }
    // For "ab","","cde" (ends 2,2,5), inserting "xy" at 1 starts at 2 and stores end 4, and the
    // later ends move to 4 and 7.
    const std::uint32_t start = position == 0 ? 0 : m_ends.at(position - 1);
    m_chars.insert(start, text);
    m_ends.insert(position, start + length);
    for (qsizetype i = position + 1; i < m_ends.size(); ++i)
        m_ends[i] += length;
}

void TextList::removeAt(qsizetype position)
{
    // The length is the gap between neighbouring ends; an empty text has length 0 and removes no
    // characters.
    const std::uint32_t start = position == 0 ? 0 : m_ends.at(position - 1);
    const std::uint32_t length = m_ends.at(position) - start;
    m_chars.remove(start, length);
    m_ends.removeAt(position);
    for (qsizetype i = position; i < m_ends.size(); ++i)
        m_ends[i] -= length;
}

void TextList::squeeze()
{
    m_chars.squeeze();
    m_ends.squeeze();
}

void TextList::clear()
{
    m_chars.clear();
    m_ends.clear();
}
