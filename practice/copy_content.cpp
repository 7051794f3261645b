#include "practice/copy_content.h"

#include <algorithm>
#include <array>

#include "codec/morse_timing.h"
#include "practice/callsigns.h"
#include "practice/code_groups.h"
#include "practice/copy_scoring.h"
#include "practice/koch.h"
#include "practice/prosigns.h"
#include "practice/score_report.h"
#include "practice/scoring.h"

namespace tinkvell::practice {

namespace {

#include "practice/common_words.inc"

// A station's speed is within this many 字/分 of the speed chosen.
constexpr int kStationSpread = 3;

constexpr std::array kAbbreviations{
    Abbreviation{U"cq", u"呼叫任何电台"},
    Abbreviation{U"de", u"这里是（后接本台呼号）"},
    Abbreviation{U"k", u"请对方发报"},
    Abbreviation{U"kn", u"只请指定的电台发报"},
    Abbreviation{U"bk", u"插入，请回答"},
    Abbreviation{U"r", u"收到"},
    Abbreviation{U"rst", u"信号报告：可读度、强度、音调"},
    Abbreviation{U"ur", u"你的"},
    Abbreviation{U"tnx", u"谢谢"},
    Abbreviation{U"tu", u"谢谢你"},
    Abbreviation{U"pse", u"请"},
    Abbreviation{U"fb", u"很好"},
    Abbreviation{U"om", u"老朋友（男性业余无线电爱好者）"},
    Abbreviation{U"yl", u"女性业余无线电爱好者"},
    Abbreviation{U"es", u"和"},
    Abbreviation{U"fer", u"为了，给"},
    Abbreviation{U"hr", u"这里"},
    Abbreviation{U"hw", u"抄收得怎样？"},
    Abbreviation{U"wx", u"天气"},
    Abbreviation{U"rig", u"电台设备"},
    Abbreviation{U"ant", u"天线"},
    Abbreviation{U"pwr", u"功率"},
    Abbreviation{U"gm", u"早上好"},
    Abbreviation{U"ga", u"下午好"},
    Abbreviation{U"ge", u"晚上好"},
    Abbreviation{U"gn", u"晚安"},
    Abbreviation{U"gl", u"祝好运"},
    Abbreviation{U"cul", u"再见（回头见）"},
    Abbreviation{U"73", u"致以良好的祝愿"},
    Abbreviation{U"88", u"爱和亲吻（致女性）"},
    Abbreviation{U"agn", u"再一次"},
    Abbreviation{U"rpt", u"重复；报告"},
    Abbreviation{U"abt", u"大约"},
    Abbreviation{U"nr", u"编号"},
    Abbreviation{U"op", u"操作员"},
    Abbreviation{U"dx", u"远距离通信"},
    Abbreviation{U"sri", u"抱歉"},
    Abbreviation{U"nw", u"现在"},
    Abbreviation{U"wid", u"和，带着"},
    Abbreviation{U"5nn", u"599 的简写（比赛中的信号报告）"},
    Abbreviation{U"test", u"比赛呼叫"},
    Abbreviation{U"qrl", u"这个频率有人在用吗？"},
    Abbreviation{U"qrm", u"人为干扰"},
    Abbreviation{U"qrn", u"天电干扰（静电噪声）"},
    Abbreviation{U"qro", u"增加发射功率"},
    Abbreviation{U"qrp", u"降低发射功率；小功率"},
    Abbreviation{U"qrq", u"请发快些"},
    Abbreviation{U"qrs", u"请发慢些"},
    Abbreviation{U"qrt", u"停止发报，关机"},
    Abbreviation{U"qrv", u"准备好了"},
    Abbreviation{U"qrx", u"请稍等"},
    Abbreviation{U"qrz", u"谁在呼叫我？"},
    Abbreviation{U"qrg", u"准确频率"},
    Abbreviation{U"qsb", u"信号衰落"},
    Abbreviation{U"qsk", u"全插入（收发之间可以插话）"},
    Abbreviation{U"qsl", u"确认收到；通联卡"},
    Abbreviation{U"qso", u"通联"},
    Abbreviation{U"qst", u"致所有业余电台"},
    Abbreviation{U"qsy", u"改变频率"},
    Abbreviation{U"qth", u"电台所在地"},
};

constexpr std::array<std::u16string_view, 32> kPhrases{
    u"你好",       u"谢谢",     u"再见",       u"早上好",       u"晚上好",       u"中国",
    u"北京",       u"上海",     u"天气很好",   u"今天下雨",     u"明天见",       u"欢迎光临",
    u"祝你成功",   u"身体健康", u"新年快乐",   u"生日快乐",     u"工作顺利",     u"学习电码",
    u"业余无线电", u"信号很好", u"请再发一遍", u"收到",         u"请稍等",       u"天气晴朗",
    u"一路平安",   u"家人平安", u"我们是朋友", u"明天上午开会", u"电台工作正常", u"请发慢一些",
    u"春天来了",   u"万事如意",
};

// Where a station is: the start of its callsigns, its operators' names and its places.
struct Country final {
    std::u32string_view prefixes; // "|"-split
    std::array<std::u32string_view, 6> names;
    std::array<std::u32string_view, 4> places;
};

// Chinese places by the callsign's region digit, 0 to 9.
constexpr std::array<std::array<std::u32string_view, 3>, 10> kChinesePlaces{{
    {U"urumqi", U"lhasa", U"kashgar"},
    {U"beijing", U"beijing", U"beijing"},
    {U"harbin", U"changchun", U"shenyang"},
    {U"tianjin", U"taiyuan", U"shijiazhuang"},
    {U"shanghai", U"nanjing", U"qingdao"},
    {U"hangzhou", U"fuzhou", U"xiamen"},
    {U"wuhan", U"hefei", U"zhengzhou"},
    {U"guangzhou", U"changsha", U"nanning"},
    {U"chengdu", U"chongqing", U"kunming"},
    {U"xian", U"lanzhou", U"xining"},
}};

constexpr std::array<std::u32string_view, 8> kChineseNames{U"wang", U"li",   U"zhang", U"liu",
                                                           U"chen", U"yang", U"zhao",  U"lin"};

// The foreign shapes of the callsign practice, most specific prefix first.
constexpr std::array kCountries{
    Country{U"vk",
            {U"bruce", U"steve", U"mick", U"greg", U"ian", U"rob"},
            {U"sydney", U"melbourne", U"perth", U"brisbane"}},
    Country{U"ve|va",
            {U"andre", U"paul", U"mark", U"guy", U"don", U"ray"},
            {U"toronto", U"montreal", U"ottawa", U"calgary"}},
    Country{U"hl|ds",
            {U"kim", U"lee", U"park", U"choi", U"jung", U"kang"},
            {U"seoul", U"busan", U"incheon", U"daegu"}},
    Country{U"j",
            {U"yuki", U"taro", U"ken", U"hiro", U"masa", U"toshi"},
            {U"tokyo", U"osaka", U"nagoya", U"sapporo"}},
    Country{U"d",
            {U"hans", U"klaus", U"peter", U"uwe", U"jens", U"frank"},
            {U"berlin", U"munich", U"hamburg", U"cologne"}},
    Country{U"g|m",
            {U"ian", U"john", U"dave", U"nigel", U"colin", U"alan"},
            {U"london", U"bristol", U"leeds", U"york"}},
    Country{U"ua|r",
            {U"ivan", U"sergei", U"alex", U"oleg", U"igor", U"yuri"},
            {U"moscow", U"kazan", U"omsk", U"samara"}},
    Country{U"i",
            {U"marco", U"luca", U"paolo", U"gianni", U"franco", U"carlo"},
            {U"rome", U"milan", U"turin", U"naples"}},
    Country{U"f",
            {U"pierre", U"jean", U"michel", U"alain", U"luc", U"marc"},
            {U"paris", U"lyon", U"nantes", U"lille"}},
    Country{U"p",
            {U"joao", U"paulo", U"carlos", U"jose", U"marcos", U"luiz"},
            {U"rio", U"recife", U"curitiba", U"natal"}},
    Country{U"ea",
            {U"jose", U"juan", U"pedro", U"luis", U"pablo", U"javi"},
            {U"madrid", U"sevilla", U"valencia", U"bilbao"}},
    Country{U"k|w|n|a",
            {U"john", U"mike", U"bob", U"bill", U"jim", U"tom"},
            {U"texas", U"ohio", U"boston", U"denver"}},
};

constexpr std::array<std::u32string_view, 8> kRigs{U"ic7300", U"ft991", U"ts590", U"k3",
                                                   U"ft710",  U"ic705", U"kx2",   U"ic7610"};
constexpr std::array<std::u32string_view, 5> kPowers{U"5", U"10", U"50", U"100", U"400"};
constexpr std::array<std::u32string_view, 5> kAntennas{U"dipole", U"vertical", U"yagi", U"loop",
                                                       U"wire"};
constexpr std::array<std::u32string_view, 7> kWeather{U"sunny", U"cloudy", U"rain", U"snow",
                                                      U"fine",  U"windy",  U"fog"};
constexpr std::array<std::u32string_view, 6> kReports{U"599", U"579", U"589",
                                                      U"559", U"569", U"449"};

template <class T, std::size_t N>
const T& pick(Pcg32& random, const std::array<T, N>& choices)
{
    return choices[random.below(static_cast<std::uint32_t>(N))];
}

bool hasPrefix(std::u32string_view call, std::u32string_view prefixes)
{
    for (;;) {
        const std::size_t bar = prefixes.find(U'|');
        if (call.starts_with(prefixes.substr(0, bar))) {
            return true;
        }
        if (bar == std::u32string_view::npos) {
            return false;
        }
        prefixes.remove_prefix(bar + 1);
    }
}

struct Station final {
    std::u32string call;
    std::u32string name;
    std::u32string place;
    int wpm = 20;
};

Station drawStation(Pcg32& random, int wpm)
{
    Station station;
    station.call = drawCallsign(random);
    const int low = std::max(codec::kMinimumWpm, wpm - kStationSpread);
    const int high = std::min(codec::kMaximumWpm, wpm + kStationSpread);
    station.wpm = low + static_cast<int>(random.below(static_cast<std::uint32_t>(high - low + 1)));
    if (station.call.starts_with(U'b')) {
        const auto digit = std::find_if(station.call.begin(), station.call.end(),
                                        [](char32_t c) { return c >= U'0' && c <= U'9'; });
        station.name = pick(random, kChineseNames);
        station.place = pick(random, kChinesePlaces[static_cast<std::size_t>(*digit - U'0')]);
        return station;
    }
    for (const Country& country : kCountries) {
        if (hasPrefix(station.call, country.prefixes)) {
            station.name = pick(random, country.names);
            station.place = pick(random, country.places);
            return station;
        }
    }
    station.name = U"op";
    station.place = U"home";
    return station;
}

std::u32string join(std::initializer_list<std::u32string_view> words)
{
    std::u32string text;
    for (const std::u32string_view word : words) {
        if (!word.empty()) {
            text += text.empty() ? U"" : U" ";
            text += word;
        }
    }
    return text;
}

std::u32string number(std::uint32_t value, std::size_t width)
{
    std::u32string digits;
    do {
        digits.insert(digits.begin(), static_cast<char32_t>(U'0' + value % 10));
        value /= 10;
    } while (value > 0);
    while (digits.size() < width) {
        digits.insert(digits.begin(), U'0');
    }
    return digits;
}

// A procedure signal as the one character it is sent as.
std::u32string signal(std::u16string_view written)
{
    return std::u32string(1, signalCharacter(written));
}

std::vector<CopyItem> ragChew(Pcg32& random, int wpm)
{
    const Station a = drawStation(random, wpm);
    Station b = drawStation(random, wpm);
    while (b.call == a.call) {
        b = drawStation(random, wpm);
    }
    const std::u32string_view greeting = pick(random, std::array{U"gm", U"ga", U"ge"});
    const std::u32string_view reportA = pick(random, kReports);
    const std::u32string_view reportB = pick(random, kReports);
    const std::u32string temperature = number(random.below(36), 1) + U"c";
    const std::u32string powerB = std::u32string(pick(random, kPowers)) + U"w";
    const std::u32string powerA = std::u32string(pick(random, kPowers)) + U"w";
    const std::u32string_view rigA = pick(random, kRigs);
    // The answer ends with AR, the overs between the two with KN (no one else, please), the last
    // two with SK: each sent as one code, as on the air.
    const std::u32string ar = signal(u"<AR>");
    const std::u32string kn = signal(u"<KN>");
    const std::u32string sk = signal(u"<SK>");
    return {
        {join({U"cq cq cq de", a.call, a.call, a.call, U"k"}), {}, a.wpm},
        {join({a.call, U"de", b.call, b.call, ar}), {}, b.wpm},
        {join({b.call, U"de", a.call, U"=", greeting, U"es tnx fer call = ur rst", reportB, reportB,
               U"= name", a.name, a.name, U"= qth", a.place, a.place, U"= hw?", b.call, U"de",
               a.call, kn}),
         {},
         a.wpm},
        {join({a.call,    U"de",
               b.call,    U"= r fb",
               a.name,    U"tnx fer rpt = ur rst",
               reportA,   reportA,
               U"= name", b.name,
               b.name,    U"= qth",
               b.place,   b.place,
               U"= rig",  pick(random, kRigs),
               U"pwr",    powerB,
               U"ant",    pick(random, kAntennas),
               U"= wx",   pick(random, kWeather),
               U"temp",   temperature,
               U"=",      a.call,
               U"de",     b.call,
               kn}),
         {},
         b.wpm},
        {join({b.call, U"de", a.call, U"= r tnx", b.name, U"= rig", rigA, U"pwr", powerA, U"= wx",
               pick(random, kWeather), U"= tnx fer qso es 73 gl =", b.call, U"de", a.call, sk}),
         {},
         a.wpm},
        {join({U"tu", a.name, U"73", U"cul =", a.call, U"de", b.call, sk, U"ee"}), {}, b.wpm},
    };
}

std::vector<CopyItem> contest(Pcg32& random, int wpm)
{
    const Station runner = drawStation(random, wpm);
    std::uint32_t serial = 1 + random.below(300);
    std::vector<CopyItem> overs{{join({U"cq test", runner.call, runner.call}), {}, runner.wpm}};
    const std::uint32_t callers = 2 + random.below(2);
    for (std::uint32_t i = 0; i < callers; ++i) {
        Station caller = drawStation(random, wpm);
        while (caller.call == runner.call) {
            caller = drawStation(random, wpm);
        }
        const std::u32string theirs = number(1 + random.below(500), 3);
        overs.push_back({caller.call, {}, caller.wpm});
        overs.push_back({join({caller.call, U"5nn", number(serial, 3)}), {}, runner.wpm});
        overs.push_back({join({U"tu 5nn", theirs}), {}, caller.wpm});
        overs.push_back({join({U"tu", runner.call}), {}, runner.wpm});
        ++serial;
    }
    return overs;
}

CopyItem drawItem(Pcg32& random, CopyContent content)
{
    switch (content) {
    case CopyContent::CommonWords:
        return {drawCommonWord(random), {}, 0};
    case CopyContent::Abbreviations: {
        const Abbreviation& entry = pick(random, kAbbreviations);
        return {std::u32string(entry.text),
                toUtf16(entry.text) + u"：" + std::u16string(entry.meaning), 0};
    }
    case CopyContent::Callsigns:
        return {drawCallsign(random), {}, 0};
    case CopyContent::TelegraphPhrases:
        return telegraphPhraseItem(pick(random, kPhrases));
    case CopyContent::Contacts:
    case CopyContent::TextFile:
        break;
    }
    return {};
}

Speeds itemSpeeds(const CopyItem& item, Speeds speeds)
{
    return item.characterWpm > 0 ? normalized({item.characterWpm, item.characterWpm}) : speeds;
}

double itemSeconds(const CopyItem& item, Speeds speeds)
{
    double seconds = 0;
    const Speeds own = itemSpeeds(item, speeds);
    std::size_t start = 0;
    while (start < item.text.size()) {
        std::size_t end = item.text.find(U' ', start);
        end = end == std::u32string::npos ? item.text.size() : end;
        seconds += groupSeconds(std::u32string_view(item.text).substr(start, end - start), own);
        start = end + 1;
    }
    return seconds;
}

bool isControl(char32_t c) noexcept
{
    return (c < 0x20 && c != U'\t' && c != U'\n' && c != U'\r' && c != U'\f' && c != U'\v') ||
           c == 0x7F;
}

// The next code point of UTF-8 text at `i`, moving `i` past it; false on bytes that are not
// UTF-8 (overlong forms, surrogates and values past U+10FFFF included).
bool nextCodePoint(std::string_view bytes, std::size_t& i, char32_t& c) noexcept
{
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    const unsigned char first = byte(i);
    std::size_t length = 1;
    char32_t minimum = 0;
    if (first < 0x80) {
        c = first;
        ++i;
        return true;
    }
    if ((first & 0xE0U) == 0xC0U) {
        length = 2;
        c = first & 0x1FU;
        minimum = 0x80;
    } else if ((first & 0xF0U) == 0xE0U) {
        length = 3;
        c = first & 0x0FU;
        minimum = 0x800;
    } else if ((first & 0xF8U) == 0xF0U) {
        length = 4;
        c = first & 0x07U;
        minimum = 0x10000;
    } else {
        return false;
    }
    if (bytes.size() - i < length) {
        return false;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0U) != 0x80U) {
            return false;
        }
        c = (c << 6U) | (byte(i + k) & 0x3FU);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return false;
    }
    i += length;
    return true;
}

// The length of a signal written at `at` ("<SK>", any case) with its character in `signal`, or
// 0 when none is written there.
std::size_t signalIn(std::string_view bytes, std::size_t at, char32_t& signal)
{
    const std::size_t close = bytes.substr(at, 8).find('>');
    if (close == std::string_view::npos) {
        return 0;
    }
    const std::string_view name = bytes.substr(at, close + 1);
    if (std::any_of(name.begin(), name.end(), [](char c) { return (c & 0x80) != 0; })) {
        return 0;
    }
    const char32_t found = signalCharacter(std::u16string(name.begin(), name.end()));
    if (found == 0) {
        return 0;
    }
    signal = found;
    return name.size();
}

} // namespace

std::span<const CommonWord> commonWords() noexcept { return kCommonWords; }

std::u32string drawCommonWord(Pcg32& random)
{
    static const std::uint64_t total = [] {
        std::uint64_t sum = 0;
        for (const CommonWord& word : kCommonWords) {
            sum += static_cast<std::uint64_t>(word.count);
        }
        return sum;
    }();
    // Two draws make a ticket wide enough for the sum of the counts.
    const std::uint64_t ticket =
        ((static_cast<std::uint64_t>(random.next()) << 32U) | random.next()) % total;
    std::uint64_t passed = 0;
    for (const CommonWord& word : kCommonWords) {
        passed += static_cast<std::uint64_t>(word.count);
        if (ticket < passed) {
            return std::u32string(word.word);
        }
    }
    return std::u32string(kCommonWords[0].word);
}

std::span<const Abbreviation> abbreviations() noexcept { return kAbbreviations; }

std::span<const std::u16string_view> telegraphPhrases() noexcept { return kPhrases; }

CopyItem telegraphPhraseItem(std::u16string_view phrase)
{
    CopyItem item;
    item.note = phrase;
    for (const char16_t unit : phrase) {
        const std::u32string digits = telegraphDigits(unit);
        if (!digits.empty()) {
            item.text += item.text.empty() ? U"" : U" ";
            item.text += digits;
        }
    }
    return item;
}

std::vector<CopyItem> drawContact(Pcg32& random, ContactKind kind, int wpm)
{
    return kind == ContactKind::RagChew ? ragChew(random, wpm) : contest(random, wpm);
}

std::vector<CopyItem> drawCopyItems(Pcg32& random, CopyContent content, Speeds speeds, int minutes,
                                    std::size_t count)
{
    const double seconds = 60.0 * std::clamp(minutes, 1, 5);
    std::vector<CopyItem> items;
    double used = 0;
    ContactKind kind = ContactKind::RagChew;
    for (;;) {
        if (content == CopyContent::Contacts) {
            std::vector<CopyItem> overs = drawContact(random, kind, speeds.characterWpm);
            kind = kind == ContactKind::RagChew ? ContactKind::Contest : ContactKind::RagChew;
            const double length = itemsSeconds(overs, speeds);
            if (count == 0 && !items.empty() && used + length > seconds) {
                break;
            }
            used += length;
            for (CopyItem& over : overs) {
                items.push_back(std::move(over));
                if (count != 0 && items.size() == count) {
                    return items;
                }
            }
            continue;
        }
        CopyItem item = drawItem(random, content);
        const double length = itemSeconds(item, speeds);
        if (count == 0 && !items.empty() && used + length > seconds) {
            break;
        }
        used += length;
        items.push_back(std::move(item));
        if (count != 0 && items.size() == count) {
            break;
        }
    }
    return items;
}

double itemsSeconds(std::span<const CopyItem> items, Speeds speeds) noexcept
{
    double seconds = 0;
    for (const CopyItem& item : items) {
        seconds += itemSeconds(item, speeds);
    }
    return seconds;
}

std::vector<std::u32string> wordsOf(std::span<const CopyItem> items)
{
    std::vector<std::u32string> words;
    for (const CopyItem& item : items) {
        std::size_t start = 0;
        while (start < item.text.size()) {
            std::size_t end = item.text.find(U' ', start);
            end = end == std::u32string::npos ? item.text.size() : end;
            if (end > start) {
                words.push_back(item.text.substr(start, end - start));
            }
            start = end + 1;
        }
    }
    return words;
}

CopyText readCopyText(std::string_view bytes)
{
    CopyText text;
    if (bytes.size() > kMaximumTextFileBytes) {
        text.problem = TextFileProblem::TooLarge;
        return text;
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }
    std::u32string word;
    bool anyText = false;
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t c = 0;
        if (!nextCodePoint(bytes, i, c)) {
            return {TextFileProblem::NotUtf8, {}, {}};
        }
        if (isControl(c)) {
            return {TextFileProblem::Binary, {}, {}};
        }
        char32_t sent = sentForm(c);
        if (isAnswerSpace(sent)) {
            if (!word.empty()) {
                text.words.push_back(std::move(word));
                word.clear();
            }
            continue;
        }
        anyText = true;
        if (c == U'<') {
            // A signal written as the translation window takes it ("<SK>") is sent as one code.
            const std::size_t length = signalIn(bytes, i - 1, sent);
            i += length > 0 ? length - 1 : 0;
        }
        if (!morsePattern(sent).empty()) {
            // A very long run of characters is sent as words of the longest length scored.
            if (word.size() == kCopyWordCharacters) {
                text.words.push_back(std::move(word));
                word.clear();
            }
            word += sent;
        } else if (text.skipped.find(c) == std::u32string::npos) {
            text.skipped += c;
        }
    }
    if (!word.empty()) {
        text.words.push_back(std::move(word));
    }
    if (!anyText) {
        text.problem = TextFileProblem::Empty;
    } else if (text.words.empty()) {
        text.problem = TextFileProblem::NothingToSend;
    }
    return text;
}

std::vector<CopyItem> textFileItems(std::span<const std::u32string> words, std::size_t& next,
                                    Speeds speeds, int minutes, bool oneWordEach, std::size_t count)
{
    std::vector<CopyItem> items;
    if (words.empty()) {
        return items;
    }
    const auto take = [&] {
        next %= words.size();
        return words[next++];
    };
    if (oneWordEach) {
        for (std::size_t i = 0; i < std::max<std::size_t>(count, 1); ++i) {
            items.push_back({take(), {}, 0});
        }
        return items;
    }
    const double seconds = 60.0 * std::clamp(minutes, 1, 5);
    CopyItem item;
    double used = 0;
    // At most one round of the file, so a short file is not sent over and over in one run.
    for (std::size_t taken = 0; taken < words.size(); ++taken) {
        next %= words.size();
        const double length = groupSeconds(words[next], speeds);
        if (!item.text.empty() && used + length > seconds) {
            break;
        }
        used += length;
        item.text += item.text.empty() ? U"" : U" ";
        item.text += take();
    }
    items.push_back(std::move(item));
    return items;
}

} // namespace tinkvell::practice
