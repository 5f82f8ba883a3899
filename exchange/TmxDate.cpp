// TMX's times, "YYYYMMDDThhmmssZ", to and from seconds since the epoch, by the proleptic
// Gregorian calendar (days from the civil date and back without tables).
#include "exchange/Tmx.h"

#include <algorithm>

namespace verbalis
{

namespace
{

constexpr std::int64_t SecondsPerDay = 86400;
// 9999-12-31T23:59:59Z: the last time four digits of year can write.
constexpr std::int64_t LastTime = 253402300799;

// Works in eras of 400 years, each 146097 days long, on years that start in March. 719468 is the
// number of days from 0000-03-01 to 1970-01-01, so 1970-01-01 gives era 4 and day 135080 of it:
// 584388 + 135080 - 719468 = 0.
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day)
{
    // January and February count as the end of the year before, which puts the leap day last,
    // where it shifts no other month.
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = unsigned(year - era * 400);
    // The fraction gives the days before a month counted from March: 0 for March, 31 for April, 61
    // for May.
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + std::int64_t(dayOfEra) - 719468;
}

void civilFromDays(std::int64_t days, std::int64_t &year, unsigned &month, unsigned &day)
{
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = unsigned(days - era * 146097);
    // Takes the leap days out before dividing by 365. The last day of an era, 146096, becomes
    // 146096 - 100 + 4 - 1 = 145999 and so year 399, not 400.
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shifted = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    month = shifted < 10 ? shifted + 3 : shifted - 9;
    year = std::int64_t(yearOfEra) + era * 400 + (month <= 2);
}

bool isLeapYear(std::int64_t year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

unsigned daysInMonth(std::int64_t year, unsigned month)
{
    static constexpr unsigned Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : Days[month - 1];
}

char *putDigits(char *to, unsigned value, int count)
{
    for (int i = count - 1; i >= 0; --i, value /= 10)
        to[i] = char('0' + value % 10);
    return to + count;
}

} // namespace

std::string tmxDate(std::int64_t secondsSinceEpoch)
{
    // Keeps the year within four digits and the text within its 16 characters; a negative time is
    // written as 19700101T000000Z.
    const std::int64_t time = std::clamp<std::int64_t>(secondsSinceEpoch, 0, LastTime);
    const std::int64_t days = time / SecondsPerDay;
    const auto seconds = unsigned(time % SecondsPerDay);
    std::int64_t year = 0;
    unsigned month = 0, day = 0;
    civilFromDays(days, year, month, day);
    char text[16];
    char *to = putDigits(text, unsigned(year), 4);
    to = putDigits(to, month, 2);
    to = putDigits(to, day, 2);
    *to++ = 'T';
    to = putDigits(to, seconds / 3600, 2);
    to = putDigits(to, seconds / 60 % 60, 2);
    to = putDigits(to, seconds % 60, 2);
    *to = 'Z';
    return std::string(text, 16);
}

std::optional<std::int64_t> parseTmxDate(std::string_view text)
{
    // The length is tested first, so the fixed positions read here and in number() exist.
    if (text.size() != 16 || text[8] != 'T' || text[15] != 'Z')
        return std::nullopt;
    auto number = [&](std::size_t at, std::size_t count) -> std::optional<unsigned> {
        unsigned value = 0;
        for (std::size_t i = at; i < at + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return std::nullopt;
            value = value * 10 + unsigned(text[i] - '0');
        }
        return value;
    };
    const auto year = number(0, 4), month = number(4, 2), day = number(6, 2);
    const auto hour = number(9, 2), minute = number(11, 2), second = number(13, 2);
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;
    // The month is tested before daysInMonth() uses it as an index. A leap second, written as 60,
    // is refused.
    if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month) || *hour > 23 ||
        *minute > 59 || *second > 59)
        return std::nullopt;
    // The first product is 64 bits wide, which makes the sum so too: 19700102T000001Z gives 86401,
    // and years before 1970 give negative times.
    return daysFromCivil(*year, *month, *day) * SecondsPerDay + *hour * 3600 + *minute * 60 +
           *second;
}

} // namespace verbalis
