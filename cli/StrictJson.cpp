#include "cli/StrictJson.h"

#include "cli/Shown.h"

#include <nlohmann/json.hpp>

#include <iterator>
#include <set>
#include <vector>

namespace cli {

namespace {

using Json = nlohmann::ordered_json;

// A key echoed in a message: enough to find it.
constexpr std::size_t kLongestKeyShown = 64;
// The parser's reason for refusing text, cut: it may quote a whole string.
constexpr std::size_t kLongestReasonShown = 200;

constexpr std::string_view kNulReason = "a NUL byte, which JSON text holds nowhere (a string writes it \\u0000)";

// "line 3, column 7" for the byte at `at`: lines counted by line feeds,
// columns by characters (a byte that continues a UTF-8 character is not one).
std::string placeOf(std::string_view text, std::size_t at)
{
    at = std::min(at, text.size());
    const std::string_view before = text.substr(0, at);
    const std::size_t lineStart = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
    std::size_t line = 1, column = 1;
    for (const char c : before) line += c == '\n';
    for (const char c : before.substr(lineStart)) column += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The text handed to the parser a byte at a time, with how far the parser
// has read, so that what its callback sees has a place in the text: it reads
// no further than the token it has just handed over.
//
// A NUL byte never reaches the parser: it takes one for the end of the text
// wherever it stands (it reads C strings too), so that what follows a NUL
// would go unread and a document cut by one would read as whole. JSON text
// holds no NUL byte anywhere, so the byte is refused where it stands.
class Reading {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    Reading(std::string_view text, std::size_t at, std::size_t* read)
        : text_(text), at_(at), read_(read)
    {
    }
    reference operator*() const
    {
        if (text_[at_] == '\0') throw JsonError(placeOf(text_, at_) + ": " + std::string(kNulReason));
        return text_[at_];
    }
    Reading& operator++()
    {
        ++at_;
        ++*read_;
        return *this;
    }
    Reading operator++(int)
    {
        Reading before = *this;
        ++*this;
        return before;
    }
    bool operator==(const Reading& other) const { return at_ == other.at_; }

private:
    std::string_view text_;
    std::size_t at_;
    std::size_t* read_;
};

// Where the string that ends with the quote at `end` starts: at the last
// quote before it that no backslash escapes.
std::size_t stringStart(std::string_view text, std::size_t end)
{
    for (std::size_t at = end; at-- > 0;) {
        if (text[at] != '"') continue;
        std::size_t backslashes = 0;
        while (backslashes < at && text[at - 1 - backslashes] == '\\') ++backslashes;
        if (backslashes % 2 == 0) return at;
    }
    return 0;
}

// nlohmann's reason without its prefixes ("[json.exception.parse_error.101]
// parse error at line 1, column 10: "), whose place counts bytes.
std::string reasonOf(const Json::exception& error)
{
    std::string_view reason = error.what();
    if (const auto end = reason.find("] "); end != std::string_view::npos) reason.remove_prefix(end + 2);
    if (reason.starts_with("parse error")) {
        if (const auto colon = reason.find(": "); colon != std::string_view::npos) reason.remove_prefix(colon + 2);
    }
    return shown(reason, kLongestReasonShown);
}

} // namespace

Json readJson(std::string_view text)
{
    std::size_t read = 0;
    // The keys seen in each object being read, by its depth.
    std::vector<std::set<std::string>> keys;
    const auto refuse = [&](Json::parse_event_t event, int depth, const Json& parsed) {
        switch (event) {
        case Json::parse_event_t::object_start:
        case Json::parse_event_t::array_start:
            // `depth` counts the objects and arrays around this one.
            if (depth >= kDeepestJson) {
                throw JsonError(placeOf(text, read - 1) + ": objects and arrays nest deeper than " +
                                std::to_string(kDeepestJson));
            }
            if (event == Json::parse_event_t::object_start) {
                keys.resize(static_cast<std::size_t>(depth) + 2);
                keys[static_cast<std::size_t>(depth) + 1].clear();
            }
            break;
        case Json::parse_event_t::key:
            if (!keys[static_cast<std::size_t>(depth)].insert(parsed.get<std::string>()).second) {
                throw JsonError(placeOf(text, stringStart(text, read - 1)) + ": the key \"" +
                                shown(parsed.get<std::string>(), kLongestKeyShown) + "\" appears twice in one object");
            }
            break;
        case Json::parse_event_t::object_end:
        case Json::parse_event_t::array_end:
        case Json::parse_event_t::value:
            break;
        }
    };
    try {
        return Json::parse(Reading(text, 0, &read), Reading(text, text.size(), &read),
                           [&](int depth, Json::parse_event_t event, Json& parsed) {
                               refuse(event, depth, parsed);
                               return true;
                           });
    } catch (const Json::parse_error& error) {
        // The byte the parser stopped at, counted from 1.
        throw JsonError(placeOf(text, error.byte == 0 ? 0 : error.byte - 1) + ": " + reasonOf(error));
    } catch (const Json::exception& error) {
        // A number too large for a double: the parser has read one byte past it.
        throw JsonError(placeOf(text, read == 0 ? 0 : read - 1) + ": " + reasonOf(error));
    }
}

JsonAt::JsonAt(const Json& value, std::string path)
    : value_(&value), path_(std::move(path))
{
}

std::optional<JsonAt> JsonAt::find(const std::string& key) const
{
    const auto member = value_->find(key);
    if (member == value_->end()) return std::nullopt;
    return JsonAt(*member, path_.empty() ? key : path_ + "." + key);
}

JsonAt JsonAt::item(std::size_t index) const
{
    return JsonAt(value_->at(index), path_ + "[" + std::to_string(index) + "]");
}

void JsonAt::fail(const std::string& reason) const
{
    throw JsonError(path_.empty() ? reason : path_ + ": " + reason);
}

const std::string& JsonAt::string(std::string_view what) const
{
    if (!value_->is_string()) fail("expected " + std::string(what) + ", found " + std::string(kindName()));
    return value_->get_ref<const std::string&>();
}

void JsonAt::requireObject(std::string_view what) const
{
    if (!value_->is_object()) fail("expected " + std::string(what) + ", found " + std::string(kindName()));
}

void JsonAt::requireArray(std::string_view what) const
{
    if (!value_->is_array()) fail("expected " + std::string(what) + ", found " + std::string(kindName()));
}

std::int64_t JsonAt::integer(std::int64_t least, std::int64_t most) const
{
    const std::string range = " from " + std::to_string(least) + " to " + std::to_string(most);
    if (!value_->is_number()) fail("expected a number" + range + ", found " + std::string(kindName()));
    std::optional<std::int64_t> whole;
    if (value_->is_number_unsigned()) {
        const auto value = value_->get<std::uint64_t>();
        if (value <= static_cast<std::uint64_t>(INT64_MAX)) whole = static_cast<std::int64_t>(value);
    } else if (value_->is_number_integer()) {
        whole = value_->get<std::int64_t>();
    }
    if (!whole || *whole < least || *whole > most) fail("expected a whole number" + range + ", found " + value_->dump());
    return *whole;
}

std::string_view JsonAt::kindName() const
{
    switch (value_->type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "a number";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    case Json::value_t::binary: return "binary data";
    case Json::value_t::discarded: return "nothing";
    }
    return "a value";
}

} // namespace cli
