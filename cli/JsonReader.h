#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cli {

// Where a value starts in the text, counted from 1; a column counts
// characters, not bytes.
struct TextPlace {
    int line = 1;
    int column = 1;
    std::string text() const; // "line 3, column 7"
};

// Text that is not JSON, or JSON of the wrong shape: the message starts with
// the place.
class JsonError : public std::runtime_error {
public:
    JsonError(const TextPlace& place, const std::string& reason);
};

// One JSON value as read, with its place, for messages about what it holds.
struct JsonValue {
    enum class Kind { Null, Boolean, Number, String, Array, Object };
    Kind kind = Kind::Null;
    TextPlace place;
    bool boolean = false;
    std::string text; // a string's UTF-8, or a number as written
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members; // in the order written, no key twice

    // The member named `key`, or nothing.
    const JsonValue* find(std::string_view key) const;
    // A number that is a whole number from `least` to `most`; throws JsonError.
    std::int64_t integer(std::int64_t least, std::int64_t most) const;
    // The kind's name as messages use it: "a string", "null".
    std::string_view kindName() const;
};

// Reads one JSON document (RFC 8259) strictly: UTF-8 only, \u escapes with
// their surrogate pairs, no key twice in an object, nothing but blanks after
// the value, arrays and objects at most 64 deep. Throws JsonError.
JsonValue readJson(std::string_view text);

} // namespace cli
