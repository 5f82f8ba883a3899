// Scoring and adapting memory matches: a two-row edit distance over tokens.
#include "memory/MatchScore.h"

#include "document/Normalization.h"

#include <algorithm>
#include <map>

namespace verbalis
{

// Scores how near two texts are and reworks a stored translation for a new source text. Both start
// from prepared texts, so normalising, tokenising and folding a text is done once however many
// others it is compared with. Two helpers turn a minimum score into token counts by the same
// arithmetic the score uses. Adapting pairs the numbers and placeholders of two sources, replaces
// them in the translation and tokenises the result again to check it.
MatchText matchText(std::u16string_view text)
{
    MatchText prepared;
    prepared.text = normalized(text);
    prepared.tokens = memoryTokens(prepared.text);
    prepared.key = foldedKey(prepared.text);
    return prepared;
}

std::size_t tokenDistance(const std::vector<Token> &a, const std::vector<Token> &b)
{
    const std::vector<Token> &shorter = a.size() <= b.size() ? a : b;
    const std::vector<Token> &longer = a.size() <= b.size() ? b : a;
    // Rows are as long as the shorter sequence, which keeps them small. The first holds the cost
    // of reaching j tokens from none, which is j.
    std::vector<std::size_t> previous(shorter.size() + 1), row(shorter.size() + 1);
    for (std::size_t j = 0; j <= shorter.size(); ++j)
        previous[j] = j;
    for (std::size_t i = 1; i <= longer.size(); ++i) {
        row[0] = i;
        for (std::size_t j = 1; j <= shorter.size(); ++j) {
            const std::size_t replace =
                previous[j - 1] + (longer[i - 1].text == shorter[j - 1].text ? 0 : 1);
            row[j] = std::min({replace, previous[j] + 1, row[j - 1] + 1});
        }
        // The finished row is now in previous, which is why the result is read there; row is
        // overwritten on the next pass.
        previous.swap(row);
    }
    return previous[shorter.size()];
}

int matchScore(const MatchText &a, const MatchText &b)
{
    if (a.text == b.text)
        return 100;
    if (a.key == b.key)
        return 99;
    const std::size_t longest = std::max(a.tokens.size(), b.tokens.size());
    if (longest == 0)
        return 0; // texts of spaces and lone marks only, with different keys
    const std::size_t distance = tokenDistance(a.tokens, b.tokens);
    // The distance is never more than longest, so the unsigned subtraction cannot wrap. With 3
    // tokens and 1 replaced, 200 / 3 gives 66. The cap is for texts whose tokens agree though
    // their keys differ.
    return std::min(99, static_cast<int>(100 * (longest - distance) / longest));
}

bool hasWord(const MatchText &text)
{
    return std::any_of(text.tokens.begin(), text.tokens.end(),
                       [](const Token &token) { return token.kind == TokenKind::Word; });
}

bool maySuggest(const MatchText &a, const MatchText &b)
{
    if (a.key == b.key)
        return true;
    for (const Token &x : a.tokens) {
        if (x.kind != TokenKind::Word)
            continue;
        const std::u16string folded = foldedToken(x.text);
        // Lengths are compared before folding, so y is folded only when they agree.
        for (const Token &y : b.tokens)
            if (y.kind == TokenKind::Word && y.text.size() == x.text.size() &&
                foldedToken(y.text) == folded)
                return true;
    }
    return false;
}

std::size_t sharedTokensNeeded(std::size_t tokenCount, int minScore)
{
    const std::size_t score = static_cast<std::size_t>(std::clamp(minScore, 1, 100));
    // Rounded up, since a part of a token cannot be shared: 7 tokens at a score of 70 need 4.9, so
    // 5.
    return std::max<std::size_t>(1, (tokenCount * score + 99) / 100);
}

TokenWindow tokenWindow(std::size_t tokenCount, int minScore)
{
    // The lower bound of 1 also keeps the division below from dividing by zero. For 7 tokens at 70
    // the window is 5 to 10, as 7 of 11 would score only 63.
    const std::size_t score = static_cast<std::size_t>(std::clamp(minScore, 1, 100));
    return {(tokenCount * score + 99) / 100, tokenCount * 100 / score};
}

namespace
{

bool adaptable(const Token &token)
{
    return token.kind == TokenKind::Number || token.kind == TokenKind::Placeholder;
}

std::vector<const Token *> adaptableTokens(const std::vector<Token> &tokens)
{
    std::vector<const Token *> found;
    for (const Token &token : tokens)
        if (adaptable(token))
            found.push_back(&token);
    return found;
}

std::vector<std::u16string> tokenTexts(const std::vector<Token> &tokens)
{
    std::vector<std::u16string> texts;
    texts.reserve(tokens.size());
    for (const Token &token : tokens)
        texts.push_back(token.text);
    return texts;
}

} // namespace

AdaptedTranslation adaptTranslation(const MatchText &memorySource, std::u16string_view translation,
                                    const MatchText &current)
{
    AdaptedTranslation result{std::u16string(translation), false};
    const std::vector<const Token *> from = adaptableTokens(memorySource.tokens);
    const std::vector<const Token *> to = adaptableTokens(current.tokens);
    if (from.size() != to.size())
        return result;
    std::map<std::u16string, std::u16string> forward, backward;
    bool changes = false;
    for (std::size_t i = 0; i < from.size(); ++i) {
        if (from[i]->kind != to[i]->kind)
            return result;
        // emplace leaves an entry that is there already, so f and b point to the first partner
        // each value got. Sources with 1, 1 against 2, 3 fail in forward; 1, 2 against 3, 3 fail
        // in backward.
        const auto [f, fNew] = forward.emplace(from[i]->text, to[i]->text);
        const auto [b, bNew] = backward.emplace(to[i]->text, from[i]->text);
        if (f->second != to[i]->text || b->second != from[i]->text)
            return result; // a value paired with two others
        changes = changes || from[i]->text != to[i]->text;
    }
    if (!changes)
        return result;
    // Values that stay the same are left out, so the translation need not contain them.
    std::map<std::u16string, int> seen; // changed values and how often the translation has them
    for (const auto &[old, replacement] : forward)
        if (old != replacement)
            seen.emplace(old, 0);
    std::u16string adapted;
    std::size_t copied = 0;
    const std::vector<Token> tokens = memoryTokens(translation);
    std::vector<std::u16string> expected = tokenTexts(tokens); // the tokens adapted must have
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token &token = tokens[i];
        if (!adaptable(token))
            continue;
        const auto found = seen.find(token.text);
        if (found == seen.end())
            continue;
        ++found->second;
        // Token positions refer to the stored translation and the result is built apart from it,
        // so a value just put in is not replaced again: with %1 and %2 paired crosswise, "%1 of
        // %2" becomes "%2 of %1".
        adapted.append(translation.substr(copied, token.start - copied));
        adapted += forward.at(token.text);
        expected[i] = forward.at(token.text);
        copied = token.end;
    }
    // One missing value gives up the whole adaptation, rather than returning a translation with
    // only some values changed.
    for (const auto &[old, count] : seen)
        if (count == 0)
            return result; // written some other way in the translation
    adapted.append(translation.substr(copied));
    if (tokenTexts(memoryTokens(adapted)) != expected)
        return result; // a value ran into the text beside it ("%d0" would become "%10")
    result.text = std::move(adapted);
    result.adapted = true;
    return result;
}

} // namespace verbalis
