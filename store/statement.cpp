/*
 * Reads one statement from left to right in a single pass: select, a column list or "*", from, a
 * table, then optionally where, a column, like and a bound parameter. Each step skips blanks and
 * moves pos_ past what it accepts; whatever does not fit ends in fail, which throws, so a
 * Statement is returned only for text read to its end.
 */
#include "store/statement.h"

#include "store/jet/case_folding.h"
#include "store/jet/jet_text.h"
#include "store/jet/store_error.h"

namespace orvanta::store {
namespace {

bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0x3000; }
bool isWordChar(char16_t c) {
    // Every unit from 0x80 up counts, so names in Han characters need no brackets.
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c >= 0x80;
}

class Parser {
public:
    explicit Parser(std::u16string_view text) : text_(text) {}

    Statement parse() {
        Statement s;
        keyword(u"select");
        // "*" leaves the column list empty, which Query::Open takes as all columns.
        if (accept(u'*')) {
        } else {
            do s.columns.push_back(identifier("a column name")); while (accept(u','));
        }
        keyword(u"from");
        s.table = identifier("a table name");
        if (acceptKeyword(u"where")) {
            s.likeColumn = identifier("a column name");
            keyword(u"like");
            skipSpace();
            if (accept(u'?')) {
                s.parameterName.assign(1, u'?');  // not operator=: GCC 12 gives a false -Wrestrict there
            } else if (accept(u':')) {
                // The name must follow the colon directly, since word skips no blanks.
                s.parameterName = word();
                if (s.parameterName.empty()) fail("a parameter name after ':'");
            } else {
                fail("a bound parameter (? or :name) after LIKE");
            }
        }
        accept(u';');
        skipSpace();
        // One closing semicolon is allowed, but a second statement after it is refused.
        if (pos_ != text_.size()) fail("the end of the statement");
        return s;
    }

private:
    void skipSpace() {
        while (pos_ < text_.size() && isSpace(text_[pos_])) ++pos_;
    }
    bool accept(char16_t c) {
        skipSpace();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    std::u16string word() {
        size_t start = pos_;
        while (pos_ < text_.size() && isWordChar(text_[pos_])) ++pos_;
        return std::u16string(text_.substr(start, pos_ - start));
    }
    bool acceptKeyword(std::u16string_view kw) {
        skipSpace();
        size_t save = pos_;
        // A whole word is compared, so "selected" is not taken for "select". Only the text is
        // folded; kw must be given folded already.
        if (foldCase(word()) == kw) return true;
        // Goes back so that the caller can try something else at the same word.
        pos_ = save;
        return false;
    }
    void keyword(std::u16string_view kw) {
        if (!acceptKeyword(kw)) fail(("\"" + toUtf8(kw) + "\"").c_str());
    }
    std::u16string identifier(const char* what) {
        skipSpace();
        if (accept(u'[')) {
            size_t end = text_.find(u']', pos_);
            // Between brackets everything up to the first ']' is the name, blanks included; "[]"
            // is refused like a missing bracket.
            if (end == std::u16string_view::npos || end == pos_) fail("a closing ']'");
            std::u16string name(text_.substr(pos_, end - pos_));
            pos_ = end + 1;
            return name;
        }
        std::u16string name = word();
        if (name.empty()) fail(what);
        return name;
    }
    [[noreturn]] void fail(const char* expected) {
        // Positions count from 1 in UTF-16 units. In "select from" the word "from" is read as a
        // column, so the error expects "from" at position 12, just past the 11 units.
        throw StoreError("cannot run the statement \"" + toUtf8(text_) + "\": expected " + expected + " at position " +
                         std::to_string(pos_ + 1));
    }

    std::u16string_view text_;
    size_t pos_ = 0;
};

}  // namespace

Statement parseStatement(std::u16string_view text) { return Parser(text).parse(); }

}  // namespace orvanta::store
