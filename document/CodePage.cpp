// Windows ANSI code pages over the generated best-fit tables, and the code page of a locale.
#include "document/CodePage.h"

#include "document/Normalization.h"
#include "document/Utf8.h"
#include "document/generated/CodePageData.h"
#include "document/generated/NormalizationData.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <span>

namespace verbalis
{

namespace
{

const std::vector<CodePage> &allCodePages()
{
    static const std::vector<CodePage> pages = [] {
        std::vector<CodePage> result;
        result.reserve(codePageTableCount);
        for (std::size_t i = 0; i < codePageTableCount; ++i)
            result.emplace_back(*codePageTables[i]);
        return result;
    }();
    return pages;
}

// The table's value for a code unit: the bytes, with attentionFlag on single-byte pages.
inline std::uint16_t tableValue(const CodePageData &data, char16_t unit)
{
    return data.unitBlocks[std::size_t(data.unitIndex[unit >> 8]) * 256 + (unit & 0xff)];
}

// The bytes written for a code unit: one byte, or two when above 0xff (lead byte high).
inline std::uint16_t bytesFor(const CodePageData &data, char16_t unit)
{
    const std::uint16_t value = tableValue(data, unit);
    return data.doubleByte ? value : value & 0xff;
}

inline char16_t pairUnit(const CodePageData &data, unsigned char lead, unsigned char trail)
{
    return data.pairBlocks[std::size_t(data.pairIndex[lead]) * 256 + trail];
}

// Whether the bytes written for unit read back as unit: false for best-fit and default
// characters.
bool roundTrips(const CodePageData &data, char16_t unit)
{
    const std::uint16_t value = bytesFor(data, unit);
    if (value <= 0xff) {
        const char16_t read = data.bytes[value];
        return read != leadByteMark && read == unit;
    }
    const auto lead = static_cast<unsigned char>(value >> 8);
    if (!data.doubleByte || data.bytes[lead] != leadByteMark)
        return false;
    const char16_t read = pairUnit(data, lead, static_cast<unsigned char>(value & 0xff));
    return read != noPair && read == unit;
}

// The equivalent form the page holds for a unit it cannot hold exactly, or nullptr.
const EquivalentForm *equivalentForm(const CodePageData &data, char16_t unit)
{
    const EquivalentForm *begin = data.equivalents;
    const EquivalentForm *end = begin + data.equivalentCount;
    const EquivalentForm *found = std::lower_bound(
        begin, end, unit, [](const EquivalentForm &form, char16_t u) { return form.unit < u; });
    return found != end && found->unit == unit ? found : nullptr;
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), asciiLower);
    return result;
}

struct LanguageCodePage {
    std::string_view language;
    int codePage;
};

// Languages whose Windows locales use another code page than 1252; the rest (the Western
// European languages, and whatever is unknown) get 1252.
// clang-format off
constexpr LanguageCodePage languageCodePages[] = {
    {"cs", 1250}, {"hr", 1250}, {"hu", 1250}, {"pl", 1250}, {"ro", 1250}, {"sk", 1250},
    {"sl", 1250}, {"sq", 1250}, {"bs", 1250}, {"sh", 1250}, {"tk", 1250},
    {"ru", 1251}, {"uk", 1251}, {"be", 1251}, {"bg", 1251}, {"mk", 1251}, {"kk", 1251},
    {"ky", 1251}, {"mn", 1251}, {"tt", 1251}, {"ba", 1251}, {"sah", 1251}, {"tg", 1251},
    {"sr", 1251},
    {"el", 1253},
    {"tr", 1254}, {"az", 1254}, {"uz", 1254},
    {"he", 1255}, {"iw", 1255},
    {"ar", 1256}, {"fa", 1256}, {"ur", 1256}, {"ps", 1256}, {"ug", 1256}, {"ckb", 1256},
    {"sd", 1256},
    {"lt", 1257}, {"lv", 1257}, {"et", 1257},
    {"vi", 1258},
    {"th", 874},
    {"ja", 932},
    {"zh", 936},
    {"ko", 949},
};
// clang-format on

} // namespace

const CodePage *CodePage::find(int number)
{
    for (const CodePage &page : allCodePages()) {
        if (page.number() == number)
            return &page;
    }
    return nullptr;
}

std::vector<int> CodePage::supported()
{
    std::vector<int> numbers;
    for (const CodePage &page : allCodePages())
        numbers.push_back(page.number());
    return numbers;
}

int CodePage::number() const
{
    return m_data.number;
}

bool CodePage::isDoubleByte() const
{
    return m_data.doubleByte;
}

char16_t CodePage::defaultUnicode() const
{
    return m_data.defaultUnicode;
}

void CodePage::appendUtf16(std::string_view bytes, std::u16string &out) const
{
    const char16_t *table = m_data.bytes;
    if (!m_data.doubleByte) {
        const std::size_t start = out.size();
        out.resize(start + bytes.size());
        char16_t *target = out.data() + start;
        for (const char byte : bytes)
            *target++ = table[static_cast<unsigned char>(byte)];
        return;
    }
    out.reserve(out.size() + bytes.size());
    const std::size_t size = bytes.size();
    for (std::size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const char16_t unit = table[byte];
        if (unit != leadByteMark) {
            out.push_back(unit);
            continue;
        }
        if (i + 1 < size) {
            const char16_t pair = pairUnit(m_data, byte, static_cast<unsigned char>(bytes[i + 1]));
            if (pair != noPair) {
                out.push_back(pair);
                ++i;
                continue;
            }
        }
        // A lead byte without a valid trail stands alone; the next byte is read on its own,
        // so a line break after it survives.
        out.push_back(m_data.defaultUnicode);
    }
}

std::u16string CodePage::toUtf16(std::string_view bytes) const
{
    std::u16string result;
    appendUtf16(bytes, result);
    return result;
}

void CodePage::appendBytes(std::u16string_view text, std::string &out) const
{
    // Units missing from the table find the default bytes in it, so there is no special case.
    if (!m_data.doubleByte) {
        const std::size_t start = out.size();
        out.resize(start + text.size());
        char *target = out.data() + start;
        for (const char16_t unit : text)
            *target++ = static_cast<char>(tableValue(m_data, unit)); // the low byte
        return;
    }
    out.reserve(out.size() + text.size() * 2);
    for (const char16_t unit : text) {
        const std::uint16_t value = bytesFor(m_data, unit);
        if (value > 0xff)
            out.push_back(static_cast<char>(value >> 8));
        out.push_back(static_cast<char>(value & 0xff));
    }
}

std::string CodePage::fromUtf16(std::u16string_view text) const
{
    std::string result;
    appendBytes(text, result);
    return result;
}

CodePage::CodePage(const CodePageData &data) : m_data(data)
{
    // The characters of the page that carry marks: only a combining sequence that begins with
    // the starter of one of them can be written with a composed character.
    static_assert(nfdata::kMaxDecomposition - 1 <= std::size(ComposedLetter{}.marks));
    auto addComposite = [this](char16_t unit) {
        const unsigned offset = nfdata::decompositionOffset(unit);
        if (offset == 0 || nfdata::kDecompositionPool[offset] < 2)
            return;
        ComposedLetter letter{nfdata::kDecompositionPool[offset + 1]};
        letter.markCount = static_cast<std::uint8_t>(nfdata::kDecompositionPool[offset] - 1);
        for (unsigned k = 0; k < letter.markCount; ++k)
            letter.marks[k] = nfdata::kDecompositionPool[offset + 2 + k];
        m_composedLetters.push_back(letter);
    };
    if (!data.doubleByte) {
        for (unsigned byte = 0; byte < 256; ++byte) {
            if (roundTrips(data, data.bytes[byte]))
                addComposite(data.bytes[byte]);
        }
    } else {
        // Double-byte pages carry no attentionFlag (their values use all 16 bits): the units that
        // need attention are in a bitmap.
        m_attention.resize(0x10000 / 64);
        auto mark = [this](unsigned unit) {
            m_attention[unit / 64] |= std::uint64_t(1) << (unit % 64);
        };
        for (std::size_t i = 0; i < data.equivalentCount; ++i)
            mark(data.equivalents[i].unit);
        for (unsigned unit = 0; unit < 0x10000; ++unit) {
            const bool held = roundTrips(data, char16_t(unit));
            if (held)
                addComposite(char16_t(unit));
            else if (nfdata::combiningClass(char16_t(unit)) != 0)
                mark(unit);
        }
    }
    std::stable_sort(
        m_composedLetters.begin(), m_composedLetters.end(),
        [](const ComposedLetter &a, const ComposedLetter &b) { return a.starter < b.starter; });
}

bool CodePage::needsAttention(char16_t unit) const
{
    if (!m_data.doubleByte)
        return tableValue(m_data, unit) & attentionFlag;
    return (m_attention[unit / 64] >> (unit % 64)) & 1;
}

void CodePage::appendFileBytes(std::u16string_view text, std::string &out) const
{
    if (!m_data.doubleByte) {
        // As the plain conversion, noting on the way whether any unit may have an equivalent
        // form; almost no line has one.
        const std::size_t start = out.size();
        out.resize(start + text.size());
        char *target = out.data() + start;
        // The tables in locals: a store through char * could otherwise change them.
        const std::uint16_t *index = m_data.unitIndex;
        const std::uint16_t *blocks = m_data.unitBlocks;
        unsigned seen = 0;
        bool surrogates = false;
        for (const char16_t unit : text) {
            const unsigned value = blocks[std::size_t(index[unit >> 8]) * 256 + (unit & 0xff)];
            seen |= value;
            surrogates |= isSurrogate(unit);
            *target++ = static_cast<char>(value); // the low byte
        }
        if (!(seen & attentionFlag) && !surrogates) [[likely]]
            return;
        out.resize(start);
    }
    // Bytes gather in a buffer on the stack and go to out in blocks.
    char buffer[1024];
    std::size_t length = 0;
    std::string form;
    std::size_t searched = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (length > sizeof buffer - 2) {
            out.append(buffer, length);
            length = 0;
        }
        const char16_t unit = text[i];
        const std::uint16_t raw = tableValue(m_data, unit);
        const bool attention = m_data.doubleByte ? needsAttention(unit) : (raw & attentionFlag);
        const std::uint16_t value = m_data.doubleByte ? raw : raw & 0xff;
        if (!attention) [[likely]] {
            // Exact, or replaced by a best fit or the default character; a surrogate pair is
            // one character the page lacks, replaced once, as replacedCount counts it.
            if (value > 0xff)
                buffer[length++] = static_cast<char>(value >> 8);
            buffer[length++] = static_cast<char>(value & 0xff);
            i += isSurrogatePair(text, i) ? 2 : 1;
            continue;
        }
        out.append(buffer, length);
        length = 0;
        const Equivalent equivalent = findEquivalent(text, i, searched, form);
        if (equivalent.end == i) {
            appendValue(value, out); // best fit or default
            i += isSurrogatePair(text, i) ? 2 : 1;
            continue;
        }
        // A combining sequence is written anew from its starter on.
        for (std::size_t k = equivalent.start; k < i; ++k)
            out.resize(out.size() - writtenLength(text[k]));
        out += form;
        i = equivalent.end;
    }
    out.append(buffer, length);
}

std::string CodePage::toFileBytes(std::u16string_view text) const
{
    std::string result;
    appendFileBytes(text, result);
    return result;
}

std::size_t CodePage::replacedCount(std::u16string_view text) const
{
    std::string form;
    std::size_t searched = 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char16_t unit = text[i];
        if (roundTrips(m_data, unit)) {
            ++i;
            continue;
        }
        if (needsAttention(unit)) {
            if (const Equivalent equivalent = findEquivalent(text, i, searched, form);
                equivalent.end > i) {
                i = equivalent.end;
                continue;
            }
        }
        ++count;
        i += isSurrogatePair(text, i) ? 2 : 1; // one character, replaced once
    }
    return count;
}

void CodePage::appendValue(std::uint16_t value, std::string &out)
{
    if (value > 0xff)
        out.push_back(static_cast<char>(value >> 8));
    out.push_back(static_cast<char>(value & 0xff));
}

std::size_t CodePage::writtenLength(char16_t unit) const
{
    auto length = [](std::uint16_t value) { return value > 0xff ? 2u : 1u; };
    if (roundTrips(m_data, unit))
        return length(bytesFor(m_data, unit));
    if (const EquivalentForm *form = equivalentForm(m_data, unit)) {
        std::size_t total = 0;
        for (unsigned k = 0; k < form->length; ++k)
            total += length(form->parts[k]);
        return total;
    }
    return length(bytesFor(m_data, unit));
}

CodePage::Equivalent CodePage::findEquivalent(std::u16string_view text, std::size_t i,
                                              std::size_t &searched, std::string &form) const
{
    form.clear();
    if (const EquivalentForm *own = equivalentForm(m_data, text[i])) {
        for (unsigned k = 0; k < own->length; ++k)
            appendValue(own->parts[k], form);
        return {i, i + 1};
    }
    // A mark the page holds only as part of a letter: the whole combining sequence around it
    // may still be held in another, equivalent order (a with dot below and ring above is U+00E5
    // and the dot below apart in 1258). Each sequence is searched once, whatever its length.
    if (i < searched)
        return {i, i};
    std::size_t start = i;
    while (start > 0 && nfdata::combiningClass(text[start]) != 0)
        --start;
    std::size_t end = i + 1;
    while (end < text.size() && nfdata::combiningClass(text[end]) != 0)
        ++end;
    searched = end;
    if (nfdata::combiningClass(text[start]) != 0 || end - start < 2)
        return {i, i};
    if (!composedSequenceForm(text.substr(start, end - start), form))
        return {i, i};
    return {start, end};
}

bool CodePage::composedSequenceForm(std::u16string_view sequence, std::string &form) const
{
    const std::u16string target = decomposed(sequence);
    const auto [first, last] = std::equal_range(
        m_composedLetters.begin(), m_composedLetters.end(), ComposedLetter{target[0]},
        [](const ComposedLetter &a, const ComposedLetter &b) { return a.starter < b.starter; });
    const std::u16string_view marks = std::u16string_view(target).substr(1);
    if (first == last || marks.empty())
        return false;
    // The marks stand in canonical order, so the marks of one combining class form one run. A
    // composed letter can only take the first marks of each run, as a mark may not pass another
    // of its class; and it must take every mark the page lacks, with the marks before it in its
    // run. Only the page's own letters on this starter are tried, so a long sequence costs its
    // length once and no more.
    struct Run {
        unsigned combiningClass;
        std::size_t start;
        std::size_t length;
        std::size_t needed;
    };
    // Kept per thread, so that the search allocates nothing once warm.
    thread_local std::vector<Run> runs;
    runs.clear();
    std::size_t needed = 0;
    for (std::size_t k = 0; k < marks.size(); ++k) {
        const unsigned combiningClass = nfdata::combiningClass(marks[k]);
        if (runs.empty() || runs.back().combiningClass != combiningClass)
            runs.push_back({combiningClass, k, 0, 0});
        Run &run = runs.back();
        ++run.length;
        if (!roundTrips(m_data, marks[k])) {
            needed += k - run.start + 1 - run.needed;
            run.needed = k - run.start + 1;
            if (needed > nfdata::kMaxDecomposition - 1)
                return false;
        }
    }
    // Each letter that fits, as the indexes of the marks it takes.
    struct Fit {
        std::size_t count = 0;
        std::size_t taken[std::size(ComposedLetter{}.marks)];

        std::span<const std::size_t> indexes() const { return {taken, count}; }
    };
    thread_local std::vector<Fit> fits;
    fits.clear();
    for (auto letter = first; letter != last; ++letter) {
        Fit fit;
        std::size_t covered = 0; // needed marks the letter takes
        const Run *run = nullptr;
        std::size_t inRun = 0;
        for (unsigned k = 0; k < letter->markCount; ++k) {
            const unsigned combiningClass = nfdata::combiningClass(letter->marks[k]);
            if (!run || run->combiningClass != combiningClass) {
                run = nullptr;
                inRun = 0;
                for (const Run &candidate : runs) {
                    if (candidate.combiningClass == combiningClass)
                        run = &candidate;
                }
                if (!run)
                    break;
            }
            if (inRun == run->length || marks[run->start + inRun] != letter->marks[k]) {
                run = nullptr;
                break;
            }
            if (inRun < run->needed)
                ++covered;
            fit.taken[fit.count++] = run->start + inRun++;
        }
        if (run && covered == needed)
            fits.push_back(fit);
    }
    // The letter that takes the most marks, earlier marks first. Two letters that take the same
    // marks are one text; the first that the page holds in normal form is written.
    std::sort(fits.begin(), fits.end(), [](const Fit &a, const Fit &b) {
        return a.count != b.count ? a.count > b.count
                                  : std::ranges::lexicographical_compare(a.indexes(), b.indexes());
    });
    for (const Fit &fit : fits) {
        if (writeComposedForm(target[0], marks, fit.indexes(), form))
            return true;
    }
    return false;
}

bool CodePage::writeComposedForm(char16_t starter, std::u16string_view marks,
                                 std::span<const std::size_t> taken, std::string &form) const
{
    std::u16string head(1, starter);
    for (const std::size_t k : taken)
        head += marks[k];
    head = normalized(head);
    if (head.size() != 1 || !roundTrips(m_data, head[0]))
        return false;
    // The letter decomposes to the starter and the taken marks, which are the first of their
    // class: the letter followed by the other marks is, in canonical order, the same text.
    form.clear();
    appendValue(bytesFor(m_data, head[0]), form);
    std::size_t next = 0;
    for (std::size_t k = 0; k < marks.size(); ++k) {
        if (next < taken.size() && taken[next] == k)
            ++next;
        else
            appendValue(bytesFor(m_data, marks[k]), form);
    }
    return true;
}

int codePageForLocale(std::string_view localeName)
{
    // language[_territory][.codeset][@modifier]
    std::string_view name = localeName;
    std::string_view modifier;
    if (const auto at = name.find('@'); at != std::string_view::npos) {
        modifier = name.substr(at + 1);
        name = name.substr(0, at);
    }
    name = name.substr(0, name.find('.'));
    const std::size_t separator = name.find_first_of("_-");
    const std::string language = lowered(name.substr(0, separator));
    const std::string territory =
        separator == std::string_view::npos ? std::string() : lowered(name.substr(separator + 1));
    const std::string script = lowered(modifier);

    // The modifier names the script where a language is written in two.
    if (script == "latin" && language == "sr")
        return 1250;
    if (script == "cyrillic" && (language == "uz" || language == "az" || language == "bs"))
        return 1251;
    if (language == "zh" && (territory == "tw" || territory == "hk" || territory == "mo"))
        return 950;
    for (const LanguageCodePage &entry : languageCodePages) {
        if (entry.language == language)
            return entry.codePage;
    }
    return 1252;
}

int codePageFromEnvironment()
{
    for (const char *variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char *value = std::getenv(variable);
        if (value && *value)
            return codePageForLocale(value);
    }
    return 1252;
}

} // namespace verbalis
