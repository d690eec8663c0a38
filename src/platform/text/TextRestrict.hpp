#pragma once
// The characters a user may type into a field, in the runtime's pattern
// form: a list of characters and ranges ("A-Z0-9 "); "^" switches between
// accepting and refusing what follows ("A-Z^Q": capitals but Q); a pattern
// that begins with "^" starts from every character accepted ("^0-9": no
// digits); "\" takes the next character literally ("\-", "\^", "\\"). A
// "-" at either end of a range list is a plain character. When several
// entries name a character, the last one decides. The empty pattern
// accepts nothing. Characters are whole code points; case is kept as typed.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class TextRestrict {
public:
    explicit TextRestrict(std::string_view pattern);

    bool accepts(char32_t c) const;
    // The text without the characters the pattern refuses.
    std::string filter(std::string_view utf8) const;

private:
    struct Rule {
        char32_t first, last;
        bool accept;
    };
    bool acceptsByDefault_ = false;
    std::vector<Rule> rules_;
};

}  // namespace platform
