/*
 * Turns lines of text into the objects a simulated device starts with. Load reads the whole file
 * into a string and hands it to Parse, which passes the lines one by one to ParseLine; the helpers
 * below eat a line from the front, word by word. The first malformed line ends the parse, and the
 * held list is replaced only after the last line has passed, so a failed load leaves the former
 * objects in place.
 */
#include "sim/ObjectFile.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

namespace sim {

namespace {

// Cuts the next word off the front of rest. An empty result means the line is used up. The word is
// a view into the caller's line and must not outlive it.
std::string_view NextWord(std::string_view& rest)
{
    const auto start = rest.find_first_not_of(" \t\r");
    if (start == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(start);
    const auto end = rest.find_first_of(" \t\r");
    const std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    return word;
}

template <typename T>
bool ParseNumber(std::string_view word, T& value)
{
    // Without this test an empty word would pass as a float: strtof consumes nothing, and the end
    // of an empty copy is also its start.
    if (word.empty())
        return false;
    if constexpr (std::is_floating_point_v<T>) {
        // strtof needs a terminated copy; the C locale of this tool is never changed.
        const std::string copy(word);
        char* end = nullptr;
        value = std::strtof(copy.c_str(), &end);
        return end == copy.c_str() + copy.size();
    } else {
        // The whole word must be a number that fits T: "12x" stops early, and 70000 is out of
        // range for a 16-bit id.
        const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
        return ec == std::errc() && end == word.data() + word.size();
    }
}

template <typename T>
bool ParseValues(std::string_view rest, std::vector<T>& values)
{
    for (std::string_view word = NextWord(rest); !word.empty(); word = NextWord(rest)) {
        T value{};
        if (!ParseNumber(word, value))
            return false;
        values.push_back(value);
    }
    return true;
}

bool ParseLine(std::string_view line, SimObject& object)
{
    std::uint16_t id = 0;
    std::uint16_t sid = 0;
    if (!ParseNumber(NextWord(line), id) || !ParseNumber(NextWord(line), sid))
        return false;
    const std::string_view kind = NextWord(line);
    if (kind == "int") {
        std::vector<std::int32_t> values;
        if (!ParseValues(line, values))
            return false;
        object = SimObject::Ints(id, sid, values);
    } else if (kind == "float") {
        std::vector<float> values;
        if (!ParseValues(line, values))
            return false;
        object = SimObject::Floats(id, sid, values);
    } else if (kind == "text") {
        // Only the one separating blank goes; further blanks belong to the text.
        if (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        // The file is opened in binary mode, so a CRLF line still ends in its carriage return
        // here.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        object = SimObject::Text(id, sid, std::string(line));
    } else {
        return false;
    }
    return true;
}

} // namespace

bool ObjectFile::Load(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    if (!Parse(text.str(), error)) {
        error = path + ":" + error;
        return false;
    }
    return true;
}

bool ObjectFile::Parse(const std::string& text, std::string& error)
{
    std::vector<SimObject> objects;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::string_view rest(line);
        const auto start = rest.find_first_not_of(" \t\r");
        if (start == std::string_view::npos || rest[start] == '#')
            continue;
        SimObject object;
        if (!ParseLine(rest, object)) {
            error = std::to_string(number) + ": malformed object line";
            return false;
        }
        objects.push_back(std::move(object));
    }
    objects_ = std::move(objects);
    return true;
}

std::vector<SimObject> ObjectFile::ObjectsOf(int) const
{
    return objects_;
}

} // namespace sim
