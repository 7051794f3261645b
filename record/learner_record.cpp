#include "record/learner_record.h"

#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <utility>

#include "practice/koch.h"
#include "practice/prosigns.h"

namespace tinkvell::record {

namespace {

// An own order as the program writes it ("km<SK>"), however a hand-edited file wrote it
// ("KM<sk>"), so that the window finds the course and its lesson again.
std::string orderAsWritten(std::u32string_view characters)
{
    const std::u16string shown = practice::shownText(characters);
    return {shown.begin(), shown.end()}; // ASCII: letters, digits, marks and "<SK>"
}

constexpr std::array kModes = {Mode::Koch,       Mode::Recognition, Mode::Callsigns,
                               Mode::CodeGroups, Mode::EchoDrill,   Mode::FistAnalysis,
                               Mode::Contest};

// Bounds of the values read; a value outside them is taken for a damaged file.
constexpr long long kMaximumCount = 1'000'000'000LL;
constexpr int kMaximumWpm = 100;
constexpr double kMaximumReactionSeconds = 3600.0;
constexpr double kMaximumFistFigure = 1000.0;
constexpr std::size_t kMaximumNameBytes = 64;

// Thrown inside the reader for a value that does not fit; readRecord turns it into BadValue.
struct BadField final {
    std::string field;
};

// One code point from UTF-8 that holds exactly one, or nothing.
std::optional<char32_t> singleCharacter(std::string_view text)
{
    if (text.empty()) {
        return std::nullopt;
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t value = 0;
    if (lead < 0x80U) {
        length = 1;
        value = lead;
    } else if ((lead & 0xE0U) == 0xC0U) {
        length = 2;
        value = lead & 0x1FU;
    } else if ((lead & 0xF0U) == 0xE0U) {
        length = 3;
        value = lead & 0x0FU;
    } else if ((lead & 0xF8U) == 0xF0U) {
        length = 4;
        value = lead & 0x07U;
    } else {
        return std::nullopt;
    }
    if (text.size() != length) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0U) != 0x80U) {
            return std::nullopt;
        }
        value = (value << 6U) | (next & 0x3FU);
    }
    // The parser has checked the UTF-8 already; shortest forms and scalars only, still.
    constexpr std::array<char32_t, 5> kSmallest = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return std::nullopt;
    }
    return value;
}

bool isDigits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int number(std::string_view digits)
{
    int value = 0;
    for (const char c : digits) {
        value = value * 10 + (c - '0');
    }
    return value;
}

// "YYYY-MM-DDTHH:MM:SS" and then anything short (fractions, "Z" or an offset).
bool isDateTime(std::string_view text)
{
    if (text.size() < 19 || text.size() > 40 || text[4] != '-' || text[7] != '-' ||
        text[10] != 'T' || text[13] != ':' || text[16] != ':') {
        return false;
    }
    const std::array<std::pair<std::size_t, std::size_t>, 6> parts = {
        {{0, 4}, {5, 2}, {8, 2}, {11, 2}, {14, 2}, {17, 2}}};
    const std::array<std::pair<int, int>, 6> ranges = {
        {{1, 9999}, {1, 12}, {1, 31}, {0, 23}, {0, 59}, {0, 60}}};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string_view part = text.substr(parts[i].first, parts[i].second);
        if (!isDigits(part) || number(part) < ranges[i].first || number(part) > ranges[i].second) {
            return false;
        }
    }
    return true;
}

// Where a value is in the document: a field or an element of the value above it. Its text
// ("practices[3].lesson") is made only for a value that does not fit, so that reading a
// large record makes no text for the places that are fine.
struct Path final {
    static constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);

    const Path* parent = nullptr;
    std::string_view key;         // a field of the parent
    std::size_t index = kNoIndex; // or an element of the parent

    // Each keeps a pointer to this one, which must outlive it.
    [[nodiscard]] Path field(std::string_view name) const { return {this, name, kNoIndex}; }
    [[nodiscard]] Path element(std::size_t at) const { return {this, {}, at}; }

    [[nodiscard]] std::string text() const
    {
        std::string above = parent != nullptr ? parent->text() : std::string();
        if (index != kNoIndex) {
            return above + "[" + std::to_string(index) + "]";
        }
        return above.empty() ? std::string(key) : above + "." + std::string(key);
    }
};

// The reader of one object: takes its known fields, checking each, and keeps the rest.
class Fields final {
public:
    Fields(const Json& object, const Path& path) : m_object(object), m_path(path)
    {
        if (!object.is_object()) {
            throw BadField{m_path.text()};
        }
    }

    [[nodiscard]] Path at(std::string_view key) const { return m_path.field(key); }

    [[nodiscard]] std::string path(std::string_view key) const { return at(key).text(); }

    // The field, or nullptr when it is missing (and may be).
    const Json* find(std::string_view key, bool required)
    {
        if (m_knownCount < m_known.size()) {
            m_known[m_knownCount++] = key;
        }
        const auto found = m_object.find(key);
        if (found == m_object.end()) {
            if (required) {
                throw BadField{path(key)};
            }
            return nullptr;
        }
        return &*found;
    }

    long long integer(std::string_view key, long long minimum, long long maximum, long long missing)
    {
        const Json* value = find(key, false);
        if (value == nullptr) {
            return missing;
        }
        long long result = 0;
        // Non-negative numbers are read as unsigned ones, which a cast could wrap.
        if (value->is_number_unsigned()) {
            if (value->get<unsigned long long>() > static_cast<unsigned long long>(maximum)) {
                throw BadField{path(key)};
            }
            result = static_cast<long long>(value->get<unsigned long long>());
        } else if (value->is_number_integer()) {
            result = value->get<long long>();
        } else {
            throw BadField{path(key)};
        }
        if (result < minimum || result > maximum) {
            throw BadField{path(key)};
        }
        return result;
    }

    double real(std::string_view key, double minimum, double maximum)
    {
        const Json* value = find(key, false);
        if (value == nullptr) {
            return 0;
        }
        if (!value->is_number()) {
            throw BadField{path(key)};
        }
        const double result = value->get<double>();
        if (!(result >= minimum && result <= maximum)) {
            throw BadField{path(key)};
        }
        return result;
    }

    bool boolean(std::string_view key)
    {
        const Json* value = find(key, false);
        if (value == nullptr) {
            return false;
        }
        if (!value->is_boolean()) {
            throw BadField{path(key)};
        }
        return value->get<bool>();
    }

    std::string text(std::string_view key, bool required)
    {
        const Json* value = find(key, required);
        if (value == nullptr) {
            return {};
        }
        if (!value->is_string()) {
            throw BadField{path(key)};
        }
        return value->get<std::string>();
    }

    // The fields not taken, as they were.
    [[nodiscard]] Json rest() const
    {
        // Most objects have none: no empty object is made for them.
        Json rest;
        const auto known = std::span(m_known).first(m_knownCount);
        for (const auto& [key, value] : m_object.items()) {
            if (std::find(known.begin(), known.end(), key) == known.end()) {
                rest[key] = value;
            }
        }
        return rest;
    }

private:
    const Json& m_object;
    const Path& m_path;
    std::array<std::string_view, 16> m_known{}; // more than any object has
    std::size_t m_knownCount = 0;
};

CharacterResult readCharacter(const Json& json, const Path& path)
{
    Fields fields(json, path);
    CharacterResult result;
    const std::optional<char32_t> character = singleCharacter(fields.text("character", true));
    if (!character.has_value()) {
        throw BadField{fields.path("character")};
    }
    result.character = *character;
    result.sent = fields.integer("sent", 0, kMaximumCount, 0);
    result.right = fields.integer("right", 0, result.sent, 0);
    result.reactions = fields.integer("reactions", 0, kMaximumCount, 0);
    result.reactionSeconds = fields.real("reactionSeconds", 0, kMaximumReactionSeconds);
    result.extra = fields.rest();
    return result;
}

FistFigures readFist(const Json& json, const Path& path)
{
    Fields fields(json, path);
    FistFigures fist;
    fist.wpm = fields.real("wpm", 0, kMaximumFistFigure);
    fist.dahDitRatio = fields.real("dahDitRatio", 0, kMaximumFistFigure);
    fist.ditSpread = fields.real("ditSpread", 0, kMaximumFistFigure);
    fist.dahSpread = fields.real("dahSpread", 0, kMaximumFistFigure);
    fist.elementGapSpread = fields.real("elementGapSpread", 0, kMaximumFistFigure);
    fist.letterGapSpread = fields.real("letterGapSpread", 0, kMaximumFistFigure);
    fist.wordGapSpread = fields.real("wordGapSpread", 0, kMaximumFistFigure);
    fist.extra = fields.rest();
    return fist;
}

const Json& arrayField(Fields& fields, std::string_view key, const Json& empty)
{
    const Json* value = fields.find(key, false);
    if (value == nullptr) {
        return empty;
    }
    if (!value->is_array()) {
        throw BadField{fields.path(key)};
    }
    return *value;
}

Practice readPractice(const Json& json, const Path& path)
{
    Fields fields(json, path);
    Practice practice;
    practice.time = fields.text("time", true);
    if (!isDateTime(practice.time)) {
        throw BadField{fields.path("time")};
    }
    const std::string mode = fields.text("mode", true);
    const auto* found =
        std::find_if(kModes.begin(), kModes.end(), [&](Mode m) { return modeName(m) == mode; });
    if (found == kModes.end()) {
        throw BadField{fields.path("mode")};
    }
    practice.mode = *found;
    practice.course = fields.text("course", false);
    const bool own = practice.course == practice::courseName(practice::Course::Own);
    practice.order = fields.text("order", own);
    const std::u32string characters = courseCharacters(
        practice.course.empty() ? kKochCourse : std::string_view(practice.course), practice.order);
    if (characters.empty()) {
        throw BadField{
            fields.path(practice::courseNamed(practice.course).has_value() ? "order" : "course")};
    }
    if (!own && !practice.order.empty()) {
        throw BadField{fields.path("order")};
    }
    if (own) {
        practice.order = orderAsWritten(characters);
    }
    practice.lesson =
        static_cast<int>(fields.integer("lesson", 0, practice::lessonCount(characters), 0));
    practice.characterWpm = static_cast<int>(fields.integer("characterWpm", 0, kMaximumWpm, 0));
    practice.effectiveWpm =
        static_cast<int>(fields.integer("effectiveWpm", 0, practice.characterWpm, 0));
    practice.total = fields.integer("total", 0, kMaximumCount, 0);
    practice.right = fields.integer("right", 0, practice.total, 0);
    practice.passed = fields.boolean("passed");
    practice.callsignBestWpm =
        static_cast<int>(fields.integer("callsignBestWpm", 0, kMaximumWpm, 0));
    const Json empty = Json::array();
    const Json& results = arrayField(fields, "characters", empty);
    const Path charactersPath = fields.at("characters");
    practice.characters.reserve(results.size());
    for (std::size_t i = 0; i < results.size(); ++i) {
        practice.characters.push_back(readCharacter(results[i], charactersPath.element(i)));
    }
    if (const Json* fist = fields.find("fist", false)) {
        practice.fist = readFist(*fist, fields.at("fist"));
    }
    practice.extra = fields.rest();
    return practice;
}

Course readCourse(const Json& json)
{
    const Path root;
    const Path coursePath = root.field("course");
    Fields fields(json, coursePath);
    Course course;
    course.name = fields.text("name", true);
    if (course.name.size() > kMaximumNameBytes || !practice::courseNamed(course.name)) {
        throw BadField{fields.path("name")};
    }
    const bool own = course.name == practice::courseName(practice::Course::Own);
    course.order = fields.text("order", own);
    // The own order is kept while another course is practised.
    if (!course.order.empty() || own) {
        const std::u32string characters =
            courseCharacters(practice::courseName(practice::Course::Own), course.order);
        if (characters.empty()) {
            throw BadField{fields.path("order")};
        }
        course.order = orderAsWritten(characters);
    }
    course.lesson = static_cast<int>(
        fields.integer("lesson", 1, practice::lessonCount(courseCharacters(course)), 1));
    if (const Json* lessons = fields.find("lessons", false)) {
        const Path lessonsPath = fields.at("lessons");
        Fields reached(*lessons, lessonsPath);
        for (const auto& entry : lessons->items()) {
            const std::string& name = entry.key();
            const std::u32string characters = courseCharacters(name, course.order);
            if (characters.empty()) {
                throw BadField{reached.path(name)};
            }
            course.lessons[name] =
                static_cast<int>(reached.integer(name, 1, practice::lessonCount(characters), 1));
        }
    }
    const Json empty = Json::array();
    const Json& characters = arrayField(fields, "characters", empty);
    const Path charactersPath = fields.at("characters");
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const Path path = charactersPath.element(i);
        CharacterResult result = readCharacter(characters[i], path);
        const char32_t character = result.character;
        if (!course.characters.emplace(character, std::move(result)).second) {
            throw BadField{path.field("character").text()}; // the same character twice
        }
    }
    course.extra = fields.rest();
    return course;
}

// Builds the document from the parser's events, except that each element of the top-level
// "practices" array is read into a Practice as soon as it is complete and then let go: a large
// record is never held as one tree, which would cost more to build and take apart than to read.
// A bad practice is remembered (the first one) and the parsing goes on, so that a document that
// is no JSON is still named as such before any value in it. As with CharacterResult, only running
// out of memory could throw from its implicit destructor.
class RecordReader final : public nlohmann::json_sax<Json> { // NOLINT(bugprone-exception-escape)
public:
    Json root;
    std::vector<Practice> practices;
    std::optional<std::string> badPractice; // the first practice's field that does not fit
    std::optional<std::size_t> syntaxError; // the byte where a text that is no JSON stopped
    bool otherError = false;                // a number beyond a double, and the like

    bool null() override { return put(Json(nullptr)); }
    bool boolean(bool value) override { return put(Json(value)); }
    bool number_integer(number_integer_t value) override { return put(Json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return put(Json(value)); }
    bool number_float(number_float_t value, const string_t& /*text*/) override
    {
        return put(Json(value));
    }
    bool string(string_t& value) override { return put(Json(std::move(value))); }
    bool binary(binary_t& /*value*/) override { return false; } // JSON text has none

    // Room made at once for the fields of a practice or a character and the characters of a
    // practice, rather than growing there step by step.
    bool start_object(std::size_t /*size*/) override
    {
        Json object = Json::object();
        object.get_ref<Json::object_t&>().reserve(kFieldsAtOnce);
        return open(std::move(object));
    }
    bool start_array(std::size_t /*size*/) override
    {
        Json array = Json::array();
        if (m_stack.size() >= 2) {
            array.get_ref<Json::array_t&>().reserve(kElementsAtOnce);
        }
        return open(std::move(array));
    }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& name) override
    {
        m_key = std::move(name);
        if (m_stack.size() == 1 && m_key == "practices") {
            // The document's own parser lets the last of twice the same field stand.
            practices.clear();
            badPractice.reset();
            m_practiceCount = 0;
        }
        return true;
    }

    bool parse_error(std::size_t /*position*/, const std::string& /*lastToken*/,
                     const nlohmann::detail::exception& error) override
    {
        if (const auto* syntax = dynamic_cast<const Json::parse_error*>(&error)) {
            syntaxError = syntax->byte;
        } else {
            otherError = true;
        }
        return false;
    }

private:
    // Whether a value placed now is an element of the top-level "practices" array.
    [[nodiscard]] bool inPractices() const
    {
        return m_stack.size() == 2 && m_stack.back() == m_practicesArray;
    }

    // Places a value where the document has it; a practice goes to `m_practice`.
    Json* place(Json&& value)
    {
        if (m_stack.empty()) {
            root = std::move(value);
            return &root;
        }
        Json& parent = *m_stack.back();
        if (inPractices()) {
            m_practice = std::move(value);
            return &m_practice;
        }
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        Json& slot = parent[m_key];
        slot = std::move(value);
        return &slot;
    }

    bool put(Json&& value)
    {
        const bool practice = inPractices();
        place(std::move(value));
        if (practice) {
            finishPractice();
        }
        return true;
    }

    bool open(Json&& value)
    {
        const bool practicesArray = m_stack.size() == 1 && value.is_array() &&
                                    m_stack.back()->is_object() && m_key == "practices";
        Json* made = place(std::move(value));
        if (practicesArray) {
            m_practicesArray = made;
        }
        m_stack.push_back(made);
        return true;
    }

    bool close()
    {
        m_stack.pop_back();
        if (inPractices()) {
            finishPractice();
        }
        return true;
    }

    void finishPractice()
    {
        const Path top;
        const Path field = top.field("practices");
        const Path path = field.element(m_practiceCount++);
        if (!badPractice.has_value()) {
            try {
                practices.push_back(readPractice(m_practice, path));
            } catch (const BadField& bad) {
                badPractice = bad.field;
            }
        }
        m_practice = Json();
    }

    static constexpr std::size_t kFieldsAtOnce = 8;
    static constexpr std::size_t kElementsAtOnce = 48;

    std::vector<Json*> m_stack; // the open objects and arrays, outermost first
    std::string m_key;          // the last key read
    Json* m_practicesArray = nullptr;
    Json m_practice;
    std::size_t m_practiceCount = 0;
};

void addExtra(Json& json, const Json& extra)
{
    if (!extra.is_object()) {
        return;
    }
    for (const auto& [key, value] : extra.items()) {
        json[key] = value;
    }
}

Json characterJson(const CharacterResult& result)
{
    Json json = Json::object();
    json["character"] = utf8(result.character);
    json["sent"] = result.sent;
    json["right"] = result.right;
    // Whatever was read is written back, even a mean without reactions.
    if (result.reactions > 0 || result.reactionSeconds != 0) {
        json["reactions"] = result.reactions;
        json["reactionSeconds"] = result.reactionSeconds;
    }
    addExtra(json, result.extra);
    return json;
}

Json practiceJson(const Practice& practice)
{
    Json json = Json::object();
    json["time"] = practice.time;
    json["mode"] = modeName(practice.mode);
    if (practice.lesson > 0) {
        json["lesson"] = practice.lesson;
    }
    if (!practice.course.empty()) {
        json["course"] = practice.course;
    }
    if (!practice.order.empty()) {
        json["order"] = practice.order;
    }
    if (practice.characterWpm > 0) {
        json["characterWpm"] = practice.characterWpm;
    }
    if (practice.effectiveWpm > 0) {
        json["effectiveWpm"] = practice.effectiveWpm;
    }
    if (practice.total > 0) {
        json["right"] = practice.right;
        json["total"] = practice.total;
    }
    if (practice.mode == Mode::Koch || practice.passed) {
        json["passed"] = practice.passed;
    }
    if (practice.callsignBestWpm > 0) {
        json["callsignBestWpm"] = practice.callsignBestWpm;
    }
    if (!practice.characters.empty()) {
        Json characters = Json::array();
        for (const CharacterResult& result : practice.characters) {
            characters.push_back(characterJson(result));
        }
        json["characters"] = std::move(characters);
    }
    if (practice.fist.has_value()) {
        const FistFigures& fist = *practice.fist;
        Json figures = {{"wpm", fist.wpm},
                        {"dahDitRatio", fist.dahDitRatio},
                        {"ditSpread", fist.ditSpread},
                        {"dahSpread", fist.dahSpread},
                        {"elementGapSpread", fist.elementGapSpread},
                        {"letterGapSpread", fist.letterGapSpread},
                        {"wordGapSpread", fist.wordGapSpread}};
        addExtra(figures, fist.extra);
        json["fist"] = std::move(figures);
    }
    addExtra(json, practice.extra);
    return json;
}

// The course becomes the one named: the one left keeps its lesson in `lessons`, the one taken
// up goes on from its own (a new own order from lesson 1).
void switchCourse(Course& course, std::string_view name, const std::string& order)
{
    const bool own = name == practice::courseName(practice::Course::Own);
    const int lesson = lessonReached(course, name, own ? order : course.order);
    course.lessons[course.name] = course.lesson;
    if (own && order != course.order) {
        course.order = order;
    }
    course.name = name;
    course.lesson = lesson;
    course.lessons.erase(course.name);
}

Json courseJson(const Course& course)
{
    Json json = Json::object();
    json["name"] = course.name;
    json["lesson"] = course.lesson;
    if (!course.order.empty()) {
        json["order"] = course.order;
    }
    if (!course.lessons.empty()) {
        Json lessons = Json::object();
        for (const auto& [name, lesson] : course.lessons) {
            lessons[name] = lesson;
        }
        json["lessons"] = std::move(lessons);
    }
    Json characters = Json::array();
    for (const auto& entry : course.characters) {
        characters.push_back(characterJson(entry.second));
    }
    json["characters"] = std::move(characters);
    addExtra(json, course.extra);
    return json;
}

void fold(CharacterResult& into, const CharacterResult& from)
{
    const long long reactions = into.reactions + from.reactions;
    if (reactions > 0) {
        into.reactionSeconds = (into.reactionSeconds * static_cast<double>(into.reactions) +
                                from.reactionSeconds * static_cast<double>(from.reactions)) /
                               static_cast<double>(reactions);
    }
    into.reactions = reactions;
    into.sent += from.sent;
    into.right += from.right;
}

} // namespace

std::string_view modeName(Mode mode) noexcept
{
    switch (mode) {
    case Mode::Koch:
        return "koch";
    case Mode::Recognition:
        return "recognition";
    case Mode::Callsigns:
        return "callsigns";
    case Mode::CodeGroups:
        return "code-groups";
    case Mode::EchoDrill:
        return "echo";
    case Mode::FistAnalysis:
        return "fist";
    case Mode::Contest:
        return "contest";
    }
    return "koch";
}

bool isListening(Mode mode) noexcept
{
    return mode != Mode::EchoDrill && mode != Mode::FistAnalysis && mode != Mode::Contest;
}

std::string utf8(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0U | (c >> 6U));
        out += static_cast<char>(0x80U | (c & 0x3FU));
    } else if (c < 0x10000) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            return {};
        }
        out += static_cast<char>(0xE0U | (c >> 12U));
        out += static_cast<char>(0x80U | ((c >> 6U) & 0x3FU));
        out += static_cast<char>(0x80U | (c & 0x3FU));
    } else if (c <= 0x10FFFF) {
        out += static_cast<char>(0xF0U | (c >> 18U));
        out += static_cast<char>(0x80U | ((c >> 12U) & 0x3FU));
        out += static_cast<char>(0x80U | ((c >> 6U) & 0x3FU));
        out += static_cast<char>(0x80U | (c & 0x3FU));
    }
    return out;
}

std::u32string courseCharacters(std::string_view name, std::string_view order)
{
    const std::optional<practice::Course> course = practice::courseNamed(name);
    if (!course.has_value()) {
        return {};
    }
    if (*course != practice::Course::Own) {
        return std::u32string(practice::courseOrder(*course));
    }
    // An own order is written with letters, digits, marks and signals ("<SK>"): ASCII only.
    if (std::any_of(order.begin(), order.end(), [](char c) { return (c & 0x80) != 0; })) {
        return {};
    }
    return practice::readOwnOrder(std::u16string(order.begin(), order.end())).characters;
}

std::u32string courseCharacters(const Course& course)
{
    return courseCharacters(course.name, course.order);
}

int lessonReached(const Course& course, std::string_view name, std::string_view order)
{
    const bool own = name == practice::courseName(practice::Course::Own);
    if (own && order != course.order) {
        return 1;
    }
    if (name == course.name) {
        return course.lesson;
    }
    const auto found = course.lessons.find(std::string(name));
    return found != course.lessons.end() ? found->second : 1;
}

void Record::addPractice(Practice practice)
{
    if (isListening(practice.mode)) {
        for (const CharacterResult& result : practice.characters) {
            CharacterResult& into = course.characters[result.character];
            into.character = result.character;
            fold(into, result);
        }
    }
    if ((practice.mode == Mode::Koch || practice.mode == Mode::Recognition) &&
        practice.lesson > 0) {
        const std::string_view name =
            practice.course.empty() ? kKochCourse : std::string_view(practice.course);
        const bool own = name == practice::courseName(practice::Course::Own);
        if (name != course.name || (own && practice.order != course.order)) {
            switchCourse(course, name, practice.order);
        }
    }
    if (practice.mode == Mode::Koch && practice.lesson > 0) {
        const int last = practice::lessonCount(courseCharacters(course));
        const int reached = practice.passed ? std::min(practice.lesson + 1, last) : practice.lesson;
        course.lesson = std::clamp(std::max(course.lesson, reached), 1, last);
    }
    m_practices.push_back(std::move(practice));
}

void Record::appendRead(Practice practice) { m_practices.push_back(std::move(practice)); }

std::string Record::toText() const
{
    while (m_practiceTexts.size() < m_practices.size()) {
        m_practiceTexts.push_back(practiceJson(m_practices[m_practiceTexts.size()]).dump());
    }
    Json head = Json::object();
    head["format"] = kFormatName;
    head["version"] = kFormatVersion;
    head["course"] = courseJson(course);
    addExtra(head, extra);
    // The head without its closing brace, then the practices one per line.
    std::string text = head.dump();
    text.pop_back();
    std::size_t size = text.size() + 32;
    for (const std::string& practice : m_practiceTexts) {
        size += practice.size() + 3;
    }
    text.reserve(size);
    text += ",\n\"practices\":[";
    for (std::size_t i = 0; i < m_practiceTexts.size(); ++i) {
        text += i == 0 ? "\n" : ",\n";
        text += m_practiceTexts[i];
    }
    text += "\n]}\n";
    return text;
}

ReadResult readRecord(std::string_view bytes)
{
    ReadResult result;
    if (bytes.size() > kMaximumBytes) {
        result.error = ReadError::TooLarge;
        return result;
    }
    if (bytes.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        result.error = ReadError::NotARecord;
        return result;
    }
    RecordReader reader;
    const bool parsed = Json::sax_parse(bytes.begin(), bytes.end(), &reader);
    if (!parsed || reader.syntaxError.has_value() || reader.otherError) {
        if (reader.syntaxError.has_value()) {
            // The parser counts the byte after the last one as where an unfinished text stopped.
            const std::size_t byte = *reader.syntaxError;
            result.error = byte > bytes.size() ? ReadError::Truncated : ReadError::InvalidJson;
            result.position = byte;
        } else {
            // A number too large for a double, and the like: no place to point at.
            result.error = ReadError::InvalidJson;
        }
        return result;
    }
    const Json& json = reader.root;
    if (!json.is_object()) {
        result.error = ReadError::NotARecord;
        return result;
    }
    const auto format = json.find("format");
    if (format == json.end() || !format->is_string() || format->get<std::string>() != kFormatName) {
        result.error = ReadError::NotARecord;
        return result;
    }
    try {
        const Path root;
        Fields fields(json, root);
        fields.find("format", true);
        const Json* version = fields.find("version", true);
        if (version->is_number_unsigned() &&
            version->get<unsigned long long>() > static_cast<unsigned long long>(kFormatVersion)) {
            result.error = ReadError::NewerVersion;
            result.version = version->get<unsigned long long>() > (1ULL << 62U)
                                 ? std::numeric_limits<long long>::max()
                                 : static_cast<long long>(version->get<unsigned long long>());
            return result;
        }
        if (fields.integer("version", 1, kFormatVersion, 0) != kFormatVersion) {
            throw BadField{"version"};
        }
        Record record;
        record.course = readCourse(*fields.find("course", true));
        const Json empty = Json::array();
        // Its elements were read as they came; what is left shows whether it was an array.
        arrayField(fields, "practices", empty);
        if (reader.badPractice.has_value()) {
            throw BadField{*reader.badPractice};
        }
        for (Practice& practice : reader.practices) {
            record.appendRead(std::move(practice));
        }
        record.extra = fields.rest();
        result.record = std::move(record);
    } catch (const BadField& bad) {
        result.error = ReadError::BadValue;
        result.field = bad.field;
    }
    return result;
}

} // namespace tinkvell::record
