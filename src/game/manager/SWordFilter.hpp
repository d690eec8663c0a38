#pragma once
// The sensitive-word filter that cleans player names while they are typed.
//
// Listed words sit in a trie over 16-bit units (a character outside the
// Basic Multilingual Plane counts as two). Matching is exact: no folding of
// case or width, no skipping of spaces or punctuation. At each start
// position the longest listed word beginning there is replaced, and nothing
// else; see searchAndReplace for the exact scan.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Reflection.hpp"

namespace manager {

class SWordFilter : public platform::Reflected {
    PLATFORM_REFLECTED(SWordFilter)

public:
    SWordFilter();

    // Adds one word. Adding a word again only overwrites its replacement;
    // the empty word changes no matching.
    void regWord(std::string_view word, std::string_view replaceBy = "");
    void regWord(std::u16string_view word, std::u16string_view replaceBy = u"");

    // Adds every word in order, each with the symbol as its replacement.
    void regWords(const std::vector<std::string>& words, std::string_view symbol = "");
    // The same for an array value: its texts are added and entries of other
    // kinds skipped (a null must not list the word "null"); anything but an
    // array raises TypeError.
    void regWords(const platform::Value& words, std::string_view symbol = "");

    // The text with listed words replaced. Start positions run from 0 over
    // the length the text had when passed in, each matching against the
    // text as changed so far; a start at or beyond its current length does
    // nothing. So after a removal the unit that moved up into the current
    // position is not tried as a start in this pass.
    std::string searchAndReplace(std::string_view text) const;
    std::u16string searchAndReplace(std::u16string_view text) const;

private:
    using NodeIndex = uint32_t;
    static constexpr NodeIndex NO_NODE = UINT32_MAX;
    static constexpr NodeIndex TREE_ROOT = 0;  // never marks a word

    struct Edge {
        char16_t unit;
        NodeIndex child;
    };
    struct Node {
        NodeIndex parent = NO_NODE;
        uint32_t len_word = 0;  // 0, or the length (= depth) of the word ending here
        std::u16string replaceBy;
        std::vector<Edge> next;  // sorted by unit
    };

    NodeIndex findChild(NodeIndex node, char16_t unit) const;
    NodeIndex childOrNew(NodeIndex node, char16_t unit);
    void matchAndReplace(std::u16string& text, size_t h) const;
    void backTrackAndReplace(std::u16string& text, NodeIndex node, size_t end) const;

    // Nodes refer to each other by index, so the whole tree is one block.
    std::vector<Node> nodes_;
};

}  // namespace manager
