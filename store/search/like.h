#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::store {

// A LIKE pattern in the engine's ANSI-92 form: "%" matches any run of characters (also none),
// "_" exactly one character (a surrogate pair counts as one). Every other character is literal,
// brackets included, so whatever a user types can be searched for. Only the "%" and "_" typed are
// wildcards; the other characters are folded (foldForMatching), so matching ignores letter case,
// full-width forms and traditional variants.
class LikePattern {
public:
    explicit LikePattern(std::u16string_view pattern);

    bool matches(std::u16string_view text) const;
    // For text already passed through foldForMatching, as a cached column is.
    bool matchesFolded(std::u16string_view foldedText) const;
    // For a pattern of the form "%text%" with no other wildcard, its folded text; else empty.
    std::u16string_view containedText() const { return shape_ == Shape::Contains ? std::u16string_view(literal_) : std::u16string_view(); }

private:
    enum class Kind : uint8_t { Literal, AnyOne, AnyRun };

    bool matchGeneral(std::u16string_view text) const;

    std::u16string units_;     // folded pattern text, one entry per code unit
    std::vector<Kind> kinds_;  // what each unit of units_ stands for
    // Shapes that need no general matcher: "%", "%literal%" (the title search), "literal".
    enum class Shape : uint8_t { General, MatchAll, Contains, Equals } shape_ = Shape::General;
    std::u16string literal_;
};

}  // namespace orvanta::store
