/*
 * Collects format layers and resolves them by sweeping over their edges. paint appends a layer
 * unless it is empty or carries no format at all. runs clamps each layer to the text and sorts the
 * opening and closing edges by offset. Between one edge offset and the next it emits the format of
 * the layers open there: the colour of the latest-painted open coloured layer, and bold or
 * underline while any open layer sets it.
 */
#include "app/RunPainter.h"

#include <algorithm>
#include <vector>

void RunPainter::paint(int start, int length, const QColor &color, bool bold, bool underline)
{
    // A layer with no valid colour, no bold and no underline would change nothing, so it is not
    // kept.
    if (length <= 0 || (!color.isValid() && !bold && !underline))
        return;
    m_layers.append(Layer{start, start + length, color, bold, underline});
}

QList<FormatRun> RunPainter::runs(int textLength) const
{
    // Sweep over the layers' edges: +1 opens a layer, -1 closes it.
    struct Edge {
        int at;
        int delta;
        int layer;
    };
    std::vector<Edge> edges;
    edges.reserve(static_cast<size_t>(m_layers.size()) * 2);
    for (int i = 0; i < m_layers.size(); ++i) {
        const int from = std::clamp(m_layers[i].start, 0, textLength);
        const int to = std::clamp(m_layers[i].end, 0, textLength);
        // A layer that lies outside the text gives no edges. With textLength 10, a layer 8..12 is
        // clamped to 8..10, while 12..15 becomes 10..10 and is skipped.
        if (from >= to)
            continue;
        edges.push_back({from, +1, i});
        edges.push_back({to, -1, i});
    }
    // std::sort is not stable, but every edge at one offset is applied before a run is made. Since
    // from < to, a layer never opens and closes at the same offset, so order within an offset does
    // not matter.
    std::sort(edges.begin(), edges.end(), [](const Edge &a, const Edge &b) { return a.at < b.at; });

    QList<FormatRun> out;
    // Open layers with a colour, in the order they were painted; the latest one wins. Only a few
    // are open at a time, so a sorted vector serves.
    std::vector<int> coloured;
    int bold = 0;
    int underline = 0;
    size_t e = 0;
    while (e < edges.size()) {
        const int at = edges[e].at;
        for (; e < edges.size() && edges[e].at == at; ++e) {
            const Layer &layer = m_layers[edges[e].layer];
            if (layer.color.isValid()) {
                // coloured stays sorted by layer index, which is paint order, so coloured.back()
                // is the latest-painted open colour.
                const auto place = std::lower_bound(coloured.begin(), coloured.end(), edges[e].layer);
                if (edges[e].delta > 0)
                    coloured.insert(place, edges[e].layer);
                else if (place != coloured.end() && *place == edges[e].layer)
                    coloured.erase(place);
            }
            bold += layer.bold ? edges[e].delta : 0;
            underline += layer.underline ? edges[e].delta : 0;
        }
        // The last offset only closes layers and has no text after it.
        if (e == edges.size())
            break;
        const int next = edges[e].at;
        if (coloured.empty() && bold == 0 && underline == 0)
            continue;
        FormatRun run{at, next - at,
                      coloured.empty() ? QColor() : m_layers[coloured.back()].color, bold > 0,
                      underline > 0};
        // Adjacent runs with equal formats merge: red layers 0..4 and 4..8 give one red run 0..8.
        if (!out.isEmpty()) {
            FormatRun &last = out.last();
            if (last.start + last.length == at && last.color == run.color && last.bold == run.bold
                && last.underline == run.underline) {
                last.length += run.length;
                continue;
            }
        }
        out.append(run);
    }
    return out;
}
