/*
 * Keeps listed words in a trie stored as one vector of nodes and replaces them in a text, working
 * in 16-bit units throughout. The UTF-8 overloads convert and pass on to the UTF-16 ones.
 * Registering walks down from the root, adds missing nodes and marks the last one with the word's
 * length and replacement. Searching walks the same edges from each start position, then climbs
 * parent links to the longest marked node.
 */
#include "game/manager/SWordFilter.hpp"

#include <algorithm>

#include "platform/core/Utf16.hpp"

namespace manager {

namespace {
using RegWordUtf8 = void (SWordFilter::*)(std::string_view, std::string_view);
using RegWordsValue = void (SWordFilter::*)(const platform::Value&, std::string_view);
using SearchUtf8 = std::string (SWordFilter::*)(std::string_view) const;
}  // namespace

const platform::ClassRecord& SWordFilter::staticClass() {
    // The casts pick one overload of each name, since the address of an overloaded method is
    // ambiguous by itself.
    static const platform::ClassRecord& r =
        platform::ClassBuilder<SWordFilter>("manager::SWordFilter")
            .method("regWord", static_cast<RegWordUtf8>(&SWordFilter::regWord))
            .method("regWords", static_cast<RegWordsValue>(&SWordFilter::regWords))
            .method("searchAndReplace", static_cast<SearchUtf8>(&SWordFilter::searchAndReplace))
            .defaultConstructor()
            .build();
    return r;
}

// The root must exist from the start, because both walks begin at index 0 without checking.
SWordFilter::SWordFilter() : nodes_(1) {}

void SWordFilter::regWord(std::string_view word, std::string_view replaceBy) {
    regWord(platform::toUtf16(word), platform::toUtf16(replaceBy));
}

void SWordFilter::regWord(std::u16string_view word, std::u16string_view replaceBy) {
    if (word.empty()) return;  // the root never marks a word
    NodeIndex node = TREE_ROOT;
    for (char16_t unit : word) node = childOrNew(node, unit);
    // The length counts 16-bit units and so equals the node's depth, which backTrackAndReplace
    // relies on to find where the word starts.
    nodes_[node].len_word = static_cast<uint32_t>(word.size());
    nodes_[node].replaceBy = replaceBy;
}

void SWordFilter::regWords(const std::vector<std::string>& words, std::string_view symbol) {
    const std::u16string replacement = platform::toUtf16(symbol);
    for (const std::string& word : words) regWord(platform::toUtf16(word), replacement);
}

void SWordFilter::regWords(const platform::Value& words, std::string_view symbol) {
    if (!words.isArray()) throw platform::TypeError("regWords takes an array of texts, not " + words.toString());
    const std::u16string replacement = platform::toUtf16(symbol);
    for (const platform::Value& word : words.asArray()->items()) {
        if (word.isText()) regWord(platform::toUtf16(word.asText()), replacement);
    }
}

std::string SWordFilter::searchAndReplace(std::string_view text) const {
    return platform::toUtf8(searchAndReplace(platform::toUtf16(text)));
}

std::u16string SWordFilter::searchAndReplace(std::u16string_view text) const {
    std::u16string result(text);
    // With "ab" listed for an empty replacement, "aabb" matches at start 1 and becomes "ab"; start
    // 2 then equals the new size and ends the loop.
    const size_t n = text.size();
    // Once a start lies beyond the shortened text, so do all later ones.
    for (size_t h = 0; h < n && h < result.size(); ++h) matchAndReplace(result, h);
    return result;
}

// Walks as far down the tree as the text allows, then backs up to the
// longest word on that path.
void SWordFilter::matchAndReplace(std::u16string& text, size_t h) const {
    NodeIndex node = TREE_ROOT;
    size_t i = h;
    while (i < text.size()) {
        const NodeIndex child = findChild(node, text[i]);
        if (child == NO_NODE) break;
        node = child;
        ++i;
    }
    // With "ab" and "abcd" listed, "abcx" read from 0 stops after "abc" with i = 3; backing up one
    // node finds "ab" with end = 2.
    backTrackAndReplace(text, node, i);
}

// `end` is one past the last unit consumed at `node`.
void SWordFilter::backTrackAndReplace(std::u16string& text, NodeIndex node, size_t end) const {
    while (node != NO_NODE) {
        const Node& current = nodes_[node];
        if (current.len_word != 0) {
            text.replace(end - current.len_word, current.len_word, current.replaceBy);
            return;
        }
        // At start 0 the climb can reach the root with end 0, where a further decrement would wrap
        // the unsigned counter.
        if (end == 0) return;
        node = current.parent;
        --end;
    }
}

SWordFilter::NodeIndex SWordFilter::findChild(NodeIndex node, char16_t unit) const {
    const std::vector<Edge>& next = nodes_[node].next;
    auto it = std::lower_bound(next.begin(), next.end(), unit,
                               [](const Edge& e, char16_t u) { return e.unit < u; });
    return it != next.end() && it->unit == unit ? it->child : NO_NODE;
}

SWordFilter::NodeIndex SWordFilter::childOrNew(NodeIndex node, char16_t unit) {
    std::vector<Edge>& next = nodes_[node].next;
    auto it = std::lower_bound(next.begin(), next.end(), unit,
                               [](const Edge& e, char16_t u) { return e.unit < u; });
    if (it != next.end() && it->unit == unit) return it->child;
    const auto child = static_cast<NodeIndex>(nodes_.size());
    next.insert(it, Edge{unit, child});  // before nodes_ grows: `next` refers into it
    // A length of 0 keeps a mere prefix from matching until regWord marks it.
    nodes_.push_back(Node{node, 0, {}, {}});
    return child;
}

}  // namespace manager
