#include "codec/symbol_ambiguity.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "codec/internal/code_book.h"
#include "codec/internal/delimiter_finder.h"
#include "codec/internal/renderings.h"

namespace tinkvell::codec {

namespace {

using Positions = std::vector<std::uint32_t>;

// Whether dot + dash equals dash + dot, compared without joining them.
bool commute(TextView dot, TextView dash) noexcept
{
    const std::size_t n = dot.size() + dash.size();
    auto at = [](TextView first, TextView second, std::size_t i) {
        return i < first.size() ? first[i] : second[i - first.size()];
    };
    for (std::size_t i = 0; i < n; ++i) {
        if (at(dot, dash, i) != at(dash, dot, i))
            return false;
    }
    return true;
}

// Z-function of piece + text, kept for the text's positions only: entry i is
// the length of the longest common prefix of text[i..] and the piece.
Positions prefixMatches(TextView piece, TextView text)
{
    const std::size_t n = piece.size() + text.size();
    auto at = [&](std::size_t i) { return i < piece.size() ? piece[i] : text[i - piece.size()]; };
    Positions z(n, 0U);
    for (std::size_t i = 1, left = 0, right = 0; i < n; ++i) {
        std::size_t length = i < right ? std::min<std::size_t>(right - i, z[i - left]) : 0;
        while (i + length < n && at(length) == at(i + length))
            ++length;
        z[i] = static_cast<std::uint32_t>(length);
        if (i + length > right) {
            left = i;
            right = i + length;
        }
    }
    Positions matches(text.size() + 1, 0U);
    for (std::size_t i = 0; i < text.size(); ++i)
        matches[i] =
            std::min<std::uint32_t>(z[piece.size() + i], static_cast<std::uint32_t>(piece.size()));
    return matches;
}

// The prefixes of every pattern the encoder can send, as a graph from node
// 0: a node's children add a dot or a dash, and a node is a rendering when
// a pattern ends there. The letters, digits and, with the extended
// characters, the marks and signals form a tree, children in dot, dash order.
struct PatternNode final {
    char element = 0;
    bool isEntry = false;
    std::vector<std::size_t> children;
};
using PatternGraph = std::vector<PatternNode>;

// Adds the patterns as a tree under node 0.
void addTree(PatternGraph& graph, const std::vector<std::string_view>& patterns)
{
    // Children by element while building: index 0 for a dot, 1 for a dash.
    std::vector<std::array<std::size_t, 2>> slots(graph.size(), {0, 0});
    for (std::string_view pattern : patterns) {
        std::size_t node = 0;
        for (char element : pattern) {
            const std::size_t slot = element == '.' ? 0 : 1;
            if (slots[node][slot] == 0) {
                slots[node][slot] = graph.size();
                graph.push_back(PatternNode{element, false, {}});
                slots.push_back({0, 0});
            }
            node = slots[node][slot];
        }
        graph[node].isEntry = true;
    }
    for (std::size_t node = 0; node < slots.size(); ++node) {
        for (std::size_t child : slots[node]) {
            if (child != 0)
                graph[node].children.push_back(child);
        }
    }
}

PatternGraph patternGraph(const CodecOptions& options)
{
    std::vector<std::string_view> patterns;
    for (const detail::CodeReading& reading : detail::CodeBook::of(options).readings())
        patterns.push_back(reading.pattern);
    PatternGraph graph(1);
    addTree(graph, patterns);
    return graph;
}

// The graph of each setting of the options, built once. The telegraph code
// adds no code: a Chinese character is sent as digit codes and separators.
const PatternGraph& patterns(const CodecOptions& options)
{
    static const PatternGraph plain = patternGraph({false, false});
    static const PatternGraph extended = patternGraph({true, false});
    return options.extendedCharacters ? extended : plain;
}

// The separator as a Knuth-Morris-Pratt matcher fed with renderings.
class SeparatorMatcher final {
public:
    SeparatorMatcher(TextView separator, const SymbolSet& symbols) : m_separator(separator)
    {
        for (int i = 0; i < 2; ++i) {
            const TextView piece = i == 0 ? TextView(symbols.dot) : TextView(symbols.dash);
            Fed fed = feedUnits({0, false}, piece);
            m_fromStart[i] = fed;
        }
    }

    struct Fed final {
        std::size_t state; // separator units matched at the end
        bool found;        // the whole separator occurred
    };

    // Whether the separator occurs inside the dot or the dash string itself.
    bool insidePiece() const noexcept { return m_fromStart[0].found || m_fromStart[1].found; }

    // Feeds a piece (0 dot, 1 dash) after a text that ended in `state`. Once
    // a separator's length is fed, the state no longer depends on what came
    // before, so the rest of a long piece is not read again.
    Fed feed(std::size_t state, TextView piece, int which) const noexcept
    {
        if (piece.size() <= m_separator.size())
            return feedUnits({state, false}, piece);
        const Fed head = feedUnits({state, false}, piece.substr(0, m_separator.size()));
        return {m_fromStart[which].state, head.found || m_fromStart[which].found};
    }

    // Longest proper border of the separator's first `state` units.
    std::size_t border(std::size_t state) const noexcept { return m_separator.border(state); }

private:
    Fed feedUnits(Fed fed, TextView units) const noexcept
    {
        std::size_t k = fed.state;
        for (char16_t unit : units) {
            k = m_separator.next(k, unit);
            if (k == m_separator.size()) {
                fed.found = true;
                k = m_separator.border(k);
            }
        }
        fed.state = k;
        return fed;
    }

    detail::PatternMatcher m_separator;
    Fed m_fromStart[2]{};
};

// For every border state of the separator, whether one of its borders
// (itself included, the empty one only when `withEmpty`) satisfies `holds`.
template <class Holds>
std::vector<bool> anyBorder(const SeparatorMatcher& matcher, std::size_t size, bool withEmpty,
                            Holds holds)
{
    std::vector<bool> any(size, false);
    any[0] = withEmpty && holds(0);
    for (std::size_t m = 1; m < size; ++m)
        any[m] = holds(m) || any[matcher.border(m)];
    return any;
}

// Whether, for a separator holding a space, the text after the space at
// each position can begin the rest of a word: a rendering, then a space and
// another rendering, or the separator. Computed from the end of the separator.
class WordContinuations final {
public:
    WordContinuations(TextView separator, const SymbolSet& symbols,
                      const std::vector<bool>& isPeriod, const PatternGraph& graph)
        : m_separator(separator), m_isPeriod(isPeriod), m_graph(graph),
          m_dotMatches(prefixMatches(symbols.dot, separator)),
          m_dashMatches(prefixMatches(symbols.dash, separator)), m_dot(symbols.dot.size()),
          m_dash(symbols.dash.size()), m_afterCode(separator.size() + 1, false)
    {
        // Only positions just after a space are asked for, always further right.
        m_afterCode[separator.size()] = true;
        for (std::size_t i = separator.size(); i-- > 1;) {
            if (separator[i - 1] == u' ')
                m_afterCode[i] = startsWithCode(i, 0);
        }
    }

    // Whether separator[at..] can be how a word continues after a joining space.
    bool afterSpace(std::size_t at) const { return m_afterCode[at]; }

private:
    // Whether separator[at..] can begin with a rendering whose pattern
    // extends the graph node `node`, and then go on as after a rendering.
    // Remembered, since the same place is asked for from many nodes.
    bool startsWithCode(std::size_t at, std::size_t node) const
    {
        const std::uint64_t key = static_cast<std::uint64_t>(at) * m_graph.size() + node;
        if (const auto known = m_known.find(key); known != m_known.end())
            return known->second;
        const bool starts = startsWithCodeOnce(at, node);
        m_known.emplace(key, starts);
        return starts;
    }

    bool startsWithCodeOnce(std::size_t at, std::size_t node) const
    {
        for (std::size_t child : m_graph[node].children) {
            const bool dot = m_graph[child].element == '.';
            const std::size_t length = dot ? m_dot : m_dash;
            const std::size_t rest = m_separator.size() - at;
            const std::size_t agree = dot ? m_dotMatches[at] : m_dashMatches[at];
            if (agree < std::min(length, rest))
                continue;
            if (length >= rest)
                return true; // the separator ends inside this piece
            if (m_graph[child].isEntry && afterRendering(at + length))
                return true;
            if (startsWithCode(at + length, child))
                return true;
        }
        return false;
    }

    // Whether separator[at..] (at >= 1) can follow a rendering: the end, a
    // space and more of the word, or the beginning of the separator itself.
    bool afterRendering(std::size_t at) const
    {
        if (at == m_separator.size())
            return true;
        if (m_separator[at] == u' ')
            return m_afterCode[at + 1];
        return m_isPeriod[at];
    }

    TextView m_separator;
    const std::vector<bool>& m_isPeriod;
    const PatternGraph& m_graph;
    mutable std::unordered_map<std::uint64_t, bool> m_known;
    Positions m_dotMatches;
    Positions m_dashMatches;
    std::size_t m_dot;
    std::size_t m_dash;
    std::vector<bool> m_afterCode;
};

} // namespace

Ambiguity ambiguityOf(const SymbolSet& symbols) { return ambiguityOf(symbols, CodecOptions{}); }

Ambiguity ambiguityOf(const SymbolSet& symbols, const CodecOptions& options)
{
    if (!symbols.usable())
        return Ambiguity::None;
    const TextView dot = symbols.dot;
    const TextView dash = symbols.dash;
    const TextView separator = symbols.separator;
    if (dot.find(u' ') != TextView::npos || dash.find(u' ') != TextView::npos)
        return Ambiguity::SpaceInDotOrDash;
    if (commute(dot, dash))
        return Ambiguity::DotDashAlike;

    const SeparatorMatcher matcher(separator, symbols);
    if (matcher.insidePiece())
        return Ambiguity::SeparatorInsideCode;

    // isPeriod[p]: the separator repeats after p units, i.e. it starts again
    // p units after its own start.
    const std::size_t n = separator.size();
    std::vector<bool> isPeriod(n + 1, false);
    for (std::size_t border = n > 0 ? matcher.border(n) : 0; border > 0;
         border = matcher.border(border))
        isPeriod[n - border] = true;

    const PatternGraph& graph = patterns(options);
    const bool hasSpace = separator.find(u' ') != TextView::npos;
    std::vector<bool> badEnd;
    if (!hasSpace) {
        // A rendering whose end, `m` units long, begins the separator, and
        // the separator repeats after those units: it is found inside the code.
        badEnd = anyBorder(matcher, n, false, [&](std::size_t m) { return isPeriod[m]; });
    } else {
        // The space after the `m` units that end a rendering and begin the
        // separator is the joining space, and the rest can go on as the word.
        const WordContinuations words(separator, symbols, isPeriod, graph);
        badEnd = anyBorder(matcher, n, true, [&](std::size_t m) {
            return separator[m] == u' ' && words.afterSpace(m + 1);
        });
    }

    // Every rendering, fed piece by piece down the graph of patterns; a node
    // reached again in a separator state it was reached in before, and a
    // piece fed again in a state it was fed in before, cost no more work.
    struct Visit final {
        std::size_t node;
        std::size_t state;
    };
    const std::uint64_t states = n + 1;
    std::unordered_set<std::uint64_t> visited;
    std::unordered_map<std::uint64_t, SeparatorMatcher::Fed> fedBefore;
    auto feed = [&](std::size_t state, int which) {
        const std::uint64_t key = state * 2 + static_cast<std::uint64_t>(which);
        if (const auto known = fedBefore.find(key); known != fedBefore.end())
            return known->second;
        const auto fed = matcher.feed(state, which == 0 ? dot : dash, which);
        fedBefore.emplace(key, fed);
        return fed;
    };
    std::vector<Visit> stack{{0, 0}};
    while (!stack.empty()) {
        const Visit visit = stack.back();
        stack.pop_back();
        for (std::size_t child : graph[visit.node].children) {
            const auto fed = feed(visit.state, graph[child].element == '.' ? 0 : 1);
            if (fed.found)
                return Ambiguity::SeparatorInsideCode;
            if (graph[child].isEntry && badEnd[fed.state])
                return hasSpace ? Ambiguity::SeparatorAcrossSpace : Ambiguity::SeparatorInsideCode;
            if (visited.insert(child * states + fed.state).second)
                stack.push_back({child, fed.state});
        }
    }
    return Ambiguity::None;
}

} // namespace tinkvell::codec
