// The tokens a memory match is scored on: words, numbers, placeholders and punctuation marks of
// a text in Normalization Form C, with an accelerator's "&" taken out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace verbalis
{

enum class TokenKind : std::uint8_t {
    Word,        // letters and the digits after them ("mp3"); each CJK character on its own
    Number,      // digits, with "." or "," between digits ("1,000", "2.5")
    Placeholder, // %1 … %99 or a printf conversion ("%s", "%-5.2f", "%%"); in "%1x%2" the
                 // placeholders are %1 and %2, with the word "x" between them
    Punctuation  // any other character that is not a space, a mark repeated ("...") as one
};

struct Token {
    TokenKind kind;
    std::size_t start, end; // where it lies in the text, in code units
    std::u16string text;    // its text, without an accelerator's "&"

    bool operator==(const Token &) const = default;
};

// The tokens of text, in order. Spaces (and line breaks) only separate tokens. An accelerator's
// "&" (document/Accelerator.h) is left out, so "Da&tei" is the word "Datei"; "&&", or a "&"
// before a space or at the end, is the punctuation mark "&".
std::vector<Token> memoryTokens(std::u16string_view text);

// The text with its case folded (Latin, Greek and Cyrillic letters), accelerators and every
// space taken out: two texts with the same key are identical but for case, accelerators or
// spaces.
std::u16string foldedKey(std::u16string_view text);

// A token's text with its case folded, as the memory's index holds it.
std::u16string foldedToken(std::u16string_view token);

// The 64-bit hash (FNV-1a) of a token's folded text: the index's key for it. Two tokens that
// differ only in case have the same hash.
std::uint64_t tokenHash(std::u16string_view token);

// The distinct hashes of the tokens, sorted, as a store's postings hold them (signed, as
// databases keep 64-bit integers).
std::vector<std::int64_t> distinctTokenHashes(const std::vector<Token> &tokens);

} // namespace verbalis
