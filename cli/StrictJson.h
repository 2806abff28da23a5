#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace cli {

// Text that is not JSON, or JSON of the wrong shape. The message starts with
// where: "line 2, column 26" in the text for what is not JSON, the path of
// the value ("trades[2].slot") for a value that is wrong.
class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How deep objects and arrays may nest in a document read.
inline constexpr int kDeepestJson = 64;

// Reads one JSON document (RFC 8259) with nlohmann/json, which refuses text
// that is not UTF-8, a \u escape of a lone surrogate, a control character in
// a string and anything after the value but white space; and refuses besides
// a NUL byte wherever it stands (after the value too), a key given twice in
// one object and objects and arrays nested deeper than kDeepestJson. Keys stay in the order written. Throws JsonError; a column
// counts characters, not bytes.
nlohmann::ordered_json readJson(std::string_view text);

// A value of a document read and the path that leads to it, for messages
// about what it holds.
class JsonAt {
public:
    explicit JsonAt(const nlohmann::ordered_json& value, std::string path = {});

    const nlohmann::ordered_json& value() const { return *value_; }
    const std::string& path() const { return path_; }

    // The member `key` of an object, or nothing.
    std::optional<JsonAt> find(const std::string& key) const;
    // The item at `index` of an array.
    JsonAt item(std::size_t index) const;

    // Throws JsonError unless the value is of that kind; `what` names what
    // was expected ("a species name").
    const std::string& string(std::string_view what) const;
    void requireObject(std::string_view what) const;
    void requireArray(std::string_view what) const;
    // A whole number from `least` to `most`; throws JsonError.
    std::int64_t integer(std::int64_t least, std::int64_t most) const;
    // The kind's name as messages use it: "a string", "null".
    std::string_view kindName() const;

    // Throws JsonError: the path, then `reason`.
    [[noreturn]] void fail(const std::string& reason) const;

private:
    const nlohmann::ordered_json* value_;
    std::string path_;
};

} // namespace cli
