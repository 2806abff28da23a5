/*
 * Parses JSON text by recursive descent into a tree of JsonValue. readJson makes a Reader, whose
 * value() looks at one byte and hands over to the method for that kind; object() and array() call
 * value() again for what they hold. These methods share one reading position, which advance()
 * moves together with the line and column, so an error or a value can tell its place. The first
 * error throws and ends the reading. Numbers stay as written until a caller asks for integer().
 */
#include "cli/JsonReader.h"

#include "cli/Json.h"
#include "cli/Shown.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace cli {

std::string TextPlace::text() const
{
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

JsonError::JsonError(const TextPlace& place, const std::string& reason)
    : std::runtime_error(place.text() + ": " + reason)
{
}

const JsonValue* JsonValue::find(std::string_view key) const
{
    // A linear search in the order written. The pointer returned points into `members`, so it
    // holds only as long as that vector is not changed.
    const auto member = std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.first == key; });
    return member == members.end() ? nullptr : &member->second;
}

std::int64_t JsonValue::integer(std::int64_t least, std::int64_t most) const
{
    const std::string range = " from " + std::to_string(least) + " to " + std::to_string(most);
    if (kind != Kind::Number) throw JsonError(place, "expected a number" + range + ", found " + std::string(kindName()));
    std::int64_t value = 0;
    // from_chars stops at the first character that is no part of an integer, so "1.0" and "1e3"
    // leave `end` short of the end and are refused although their values are whole. A number too
    // large for 64 bits sets `error`.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < least || value > most) {
        throw JsonError(place, "expected a whole number" + range + ", found " + text);
    }
    return value;
}

std::string_view JsonValue::kindName() const
{
    switch (kind) {
    case Kind::Null: return "null";
    case Kind::Boolean: return "a boolean";
    case Kind::Number: return "a number";
    case Kind::String: return "a string";
    case Kind::Array: return "an array";
    case Kind::Object: return "an object";
    }
    return "a value";
}

namespace {

// The outermost object or array has depth 1, so 64 nested ones are read and the 65th is refused.
// This also bounds the recursion between value(), object() and array().
constexpr int kDeepest = 64;
// A key echoed in a message: enough to find it.
constexpr std::size_t kLongestKeyShown = 64;

class Reader {
public:
    explicit Reader(std::string_view text)
        : text_(text)
    {
    }

    JsonValue document()
    {
        skipBlanks();
        JsonValue value = this->value(0);
        skipBlanks();
        // Without this test, text such as "1 2" would be read as 1 and the rest ignored.
        if (!atEnd()) fail("expected the end of the text after the value, found " + shown());
        return value;
    }

private:
    bool atEnd() const { return at_ >= text_.size(); }
    // The '\0' given at the end matches no character the grammar looks for, so callers can compare
    // without testing for the end first. A real NUL byte looks the same here; only atEnd() tells
    // them apart.
    char peek() const { return atEnd() ? '\0' : text_[at_]; }

    [[noreturn]] void fail(const std::string& reason) const { throw JsonError(place_, reason); }

    // What stands at the reading place, for messages.
    std::string shown() const
    {
        if (atEnd()) return "the end of the text";
        const auto byte = static_cast<unsigned char>(peek());
        if (byte < 0x20 || byte >= 0x80) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "byte 0x%02X", byte);
            return hex;
        }
        return std::string("'") + peek() + "'";
    }

    void advance()
    {
        // Callers must not be at the end: the byte is read without a check. Only a line feed
        // starts a new line; a carriage return counts as a column.
        const char byte = text_[at_++];
        if (byte == '\n') {
            ++place_.line;
            place_.column = 1;
        } else if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) {
            ++place_.column; // a character's first byte
        }
    }

    void skipBlanks()
    {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) advance();
    }

    void expect(char wanted, const char* what)
    {
        if (peek() != wanted) fail(std::string("expected ") + what + ", found " + shown());
        advance();
    }

    JsonValue value(int depth)
    {
        JsonValue value;
        // Taken before anything is read, because place_ will have moved past the value by the time
        // it is complete.
        value.place = place_;
        switch (peek()) {
        case '{': object(value, depth + 1); break;
        case '[': array(value, depth + 1); break;
        case '"':
            value.kind = JsonValue::Kind::String;
            value.text = string();
            break;
        case 't': word("true", value, JsonValue::Kind::Boolean, true); break;
        case 'f': word("false", value, JsonValue::Kind::Boolean, false); break;
        case 'n': word("null", value, JsonValue::Kind::Null, false); break;
        default:
            if (peek() == '-' || (peek() >= '0' && peek() <= '9')) {
                value.kind = JsonValue::Kind::Number;
                value.text = number();
            } else {
                fail("expected a value, found " + shown());
            }
        }
        return value;
    }

    void word(std::string_view word, JsonValue& value, JsonValue::Kind kind, bool boolean)
    {
        // substr stops at the end of the text, so a cut "tru" simply compares unequal. What
        // follows the word is left to the caller: in "truex" the x is refused by document(), or by
        // expect() inside an object or array.
        if (text_.substr(at_, word.size()) != word) fail("expected a value, found " + shown());
        for (std::size_t i = 0; i < word.size(); ++i) advance();
        value.kind = kind;
        value.boolean = boolean;
    }

    void object(JsonValue& value, int depth)
    {
        // Tested before the bracket is consumed, so that the error's place is the bracket that
        // goes too deep.
        if (depth > kDeepest) fail("objects and arrays nest deeper than " + std::to_string(kDeepest));
        value.kind = JsonValue::Kind::Object;
        advance();
        skipBlanks();
        // Only an empty object may close here. After a comma the loop demands a key, so {"a":1,}
        // is refused.
        if (peek() == '}') return advance();
        while (true) {
            skipBlanks();
            // Kept because string() moves place_ past the key, and a duplicate is reported where
            // the key starts.
            const TextPlace keyPlace = place_;
            if (peek() != '"') fail("expected a key in double quotes, found " + shown());
            std::string key = string();
            if (value.find(key)) throw JsonError(keyPlace, "the key \"" + cli::shown(key, kLongestKeyShown) + "\" appears twice in one object");
            skipBlanks();
            expect(':', "':' after a key");
            skipBlanks();
            // The parameter `value` hides the method, hence this->. The depth is passed unchanged,
            // since value() adds the one for a nested object or array.
            value.members.emplace_back(std::move(key), this->value(depth));
            skipBlanks();
            if (peek() == '}') return advance();
            expect(',', "',' or '}' in an object");
        }
    }

    void array(JsonValue& value, int depth)
    {
        if (depth > kDeepest) fail("objects and arrays nest deeper than " + std::to_string(kDeepest));
        value.kind = JsonValue::Kind::Array;
        advance();
        skipBlanks();
        if (peek() == ']') return advance();
        while (true) {
            skipBlanks();
            // A ']' after a comma reaches value(), which refuses it, so [1,] is an error.
            value.items.push_back(this->value(depth));
            skipBlanks();
            if (peek() == ']') return advance();
            expect(',', "',' or ']' in an array");
        }
    }

    void digits()
    {
        // At least one digit is required, which refuses "-", "1." and "1e".
        if (!(peek() >= '0' && peek() <= '9')) fail("expected a digit, found " + shown());
        while (peek() >= '0' && peek() <= '9') advance();
    }

    std::string number()
    {
        const std::size_t start = at_;
        if (peek() == '-') advance();
        // A leading 0 must stand alone before any fraction or exponent: "0.5" and "-0" pass, "01"
        // does not.
        if (peek() == '0') {
            advance();
            if (peek() >= '0' && peek() <= '9') fail("a number does not start with 0 followed by digits");
        } else {
            digits();
        }
        if (peek() == '.') {
            advance();
            digits();
        }
        if (peek() == 'e' || peek() == 'E') {
            advance();
            if (peek() == '+' || peek() == '-') advance();
            digits();
        }
        // The spelling is kept rather than converted, so no digits are lost to rounding and
        // messages can quote it.
        return std::string(text_.substr(start, at_ - start));
    }

    unsigned hexQuad()
    {
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = peek();
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                            : c >= 'A' && c <= 'F'             ? c - 'A' + 10
                                                               : -1;
            // The end of the text also lands here, since peek() then gives '\0', which is no
            // digit.
            if (digit < 0) fail("expected four hexadecimal digits after \\u, found " + shown());
            value = value * 16 + static_cast<unsigned>(digit);
            advance();
        }
        return value;
    }

    // Splits the code into six-bit groups behind a lead byte that tells the length: 0xE9 becomes
    // C3 A9. It checks nothing itself; escape() never passes a lone surrogate or a code past
    // 0x10FFFF.
    static void appendUtf8(std::string& out, unsigned code)
    {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // After the backslash.
    void escape(std::string& out)
    {
        // The surrogate errors are found only after the digits are read, so the place of the
        // escape is kept for them.
        const TextPlace start = place_;
        const char c = peek();
        const std::string_view simple = "\"\\/bfnrt", meant = "\"\\/\b\f\n\r\t";
        // The two strings pair by position: 'n' is at index 5 in one and the line feed at index 5
        // in the other.
        if (const auto i = simple.find(c); c != '\0' && i != std::string_view::npos) {
            out += meant[i];
            return advance();
        }
        if (c != 'u') fail("expected an escape (\\\" \\\\ \\/ \\b \\f \\n \\r \\t \\u), found " + shown());
        advance();
        unsigned code = hexQuad();
        if (code >= 0xDC00 && code <= 0xDFFF) throw JsonError(start, "a low surrogate \\u escape without a high one");
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (text_.substr(at_, 2) != "\\u") throw JsonError(start, "a high surrogate \\u escape without a low one");
            advance();
            advance();
            const unsigned low = hexQuad();
            if (low < 0xDC00 || low > 0xDFFF) throw JsonError(start, "a high surrogate \\u escape without a low one");
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(out, code);
    }

    std::string string()
    {
        advance(); // the opening quote
        std::string out;
        while (true) {
            // Must come before peek(), whose '\0' at the end would otherwise be reported as a
            // control character.
            if (atEnd()) fail("a string is not closed before the end of the text");
            const char c = peek();
            // Only an unescaped quote is seen here, because escape() consumes the character after
            // a backslash.
            if (c == '"') {
                advance();
                return out;
            }
            if (c == '\\') {
                advance();
                escape(out);
                continue;
            }
            if (static_cast<unsigned char>(c) < 0x20) fail("a control character (" + shown() + ") in a string: write it as an escape");
            const std::size_t length = utf8Length(text_.substr(at_));
            if (length == 0) fail("the text is not UTF-8 (" + shown() + ")");
            out.append(text_.substr(at_, length));
            // Byte by byte, so that at_ moves by the full length while the column grows by one.
            for (std::size_t i = 0; i < length; ++i) advance();
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
    TextPlace place_;
};

} // namespace

JsonValue readJson(std::string_view text)
{
    // The result keeps its own copies of strings and numbers, so it may outlive `text`.
    return Reader(text).document();
}

} // namespace cli
