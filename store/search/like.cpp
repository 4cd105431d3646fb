#include "store/search/like.h"

#include "store/search/text_folding.h"
#include "store/jet/text_units.h"

namespace orvanta::store {
namespace {

size_t codePointLength(std::u16string_view text, size_t at) {
    return startsSurrogatePair(text, at) ? 2 : 1;
}

}  // namespace

LikePattern::LikePattern(std::u16string_view pattern) {
    // The wildcards are the "%" and "_" typed: they are found before anything is folded, so a
    // full-width ％ or ＿, which folds to "%" or "_", stays a character to find.
    units_.reserve(pattern.size());
    kinds_.reserve(pattern.size());
    std::u16string folded;
    for (size_t i = 0; i < pattern.size(); i += codePointLength(pattern, i)) {
        const char16_t u = pattern[i];
        if (u == u'%' || u == u'_') {
            const Kind k = u == u'%' ? Kind::AnyRun : Kind::AnyOne;
            // Runs of "%" behave as one; collapsing them keeps the matcher's backtracking short.
            if (k == Kind::AnyRun && !kinds_.empty() && kinds_.back() == Kind::AnyRun) continue;
            units_.push_back(u);
            kinds_.push_back(k);
            continue;
        }
        const size_t before = units_.size();
        foldForMatchingInto(pattern.substr(i, codePointLength(pattern, i)), folded);
        units_ += folded;
        kinds_.resize(before + folded.size(), Kind::Literal);
    }

    size_t wildcards = 0, oneWildcards = 0;
    for (Kind k : kinds_) {
        if (k != Kind::Literal) ++wildcards;
        if (k == Kind::AnyOne) ++oneWildcards;
    }
    const size_t n = kinds_.size();
    if (oneWildcards != 0) return;
    if (n == 1 && wildcards == 1) {
        shape_ = Shape::MatchAll;
    } else if (wildcards == 0) {
        shape_ = Shape::Equals;
        literal_ = units_;
    } else if (wildcards == 2 && n >= 2 && kinds_.front() == Kind::AnyRun && kinds_.back() == Kind::AnyRun) {
        shape_ = Shape::Contains;
        literal_ = units_.substr(1, n - 2);
    }
}

bool LikePattern::matches(std::u16string_view text) const {
    if (shape_ == Shape::MatchAll) return true;
    return matchesFolded(foldForMatching(text));
}

bool LikePattern::matchesFolded(std::u16string_view text) const {
    switch (shape_) {
        case Shape::MatchAll: return true;
        case Shape::Equals: return text == literal_;
        case Shape::Contains: return text.find(literal_) != std::u16string_view::npos;
        case Shape::General: break;
    }
    return matchGeneral(text);
}

// Greedy matching that only ever backtracks to the last "%": linear in the usual case and at
// worst pattern length times text length, never exponential.
bool LikePattern::matchGeneral(std::u16string_view text) const {
    const size_t m = units_.size();
    size_t p = 0, t = 0;
    size_t starP = std::u16string::npos, starT = 0;
    while (t < text.size()) {
        if (p < m && kinds_[p] == Kind::AnyRun) {
            starP = p++;
            starT = t;
        } else if (p < m && kinds_[p] == Kind::AnyOne) {
            t += codePointLength(text, t);
            ++p;
        } else if (p < m && units_[p] == text[t]) {
            ++p;
            ++t;
        } else if (starP != std::u16string::npos) {
            p = starP + 1;
            starT += codePointLength(text, starT);
            t = starT;
        } else {
            return false;
        }
    }
    while (p < m && kinds_[p] == Kind::AnyRun) ++p;
    return p == m;
}

}  // namespace orvanta::store
