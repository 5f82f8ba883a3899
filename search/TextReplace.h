// Finding and replacing in one cell's text: the pattern, its options and the replacement, with
// no window around them.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace verbalis
{

struct ReplaceOptions {
    bool matchCase = false;
    bool wholeWords = false;
    bool regularExpression = false; // else the text is found as it is typed
};

// A part of a text, in UTF-16 code units.
struct TextSpan {
    qsizetype start = 0;
    qsizetype length = 0;

    qsizetype end() const { return start + length; }
    bool operator==(const TextSpan &) const = default;
};

// A cell's text after replacing, and where it changed.
struct ReplacedText {
    // What the cell will hold: line breaks and U+0000 of the replacement as spaces, in normal
    // form, as a typed text is stored.
    QString text;
    std::vector<TextSpan> before; // the matches in the old text
    std::vector<TextSpan> after;  // their replacements in the new text
};

// The search for "Find what" with its options, and "Replace with". A regular expression's
// replacement may name its groups: \0 the whole match, \1 to \9 the groups, \\ a backslash.
// The pattern is put into normal form first, as the texts it is matched against are.
class TextReplacer
{
public:
    TextReplacer(const QString &findWhat, const QString &replaceWith, ReplaceOptions options);

    // Empty when the search can run; else what is wrong with it, for the user.
    const QString &error() const { return m_error; }
    bool isValid() const { return m_error.isEmpty(); }

    // The first match that starts at from or later; nullopt for none (or an invalid search).
    std::optional<TextSpan> find(QStringView text, qsizetype from = 0) const;
    // The text with the match at match.start replaced (match as find returned it); nullopt
    // when that is no longer a match or the text would stay as it is.
    std::optional<ReplacedText> replaceOne(QStringView text, TextSpan match) const;
    // The text with every match replaced; nullopt when nothing matches or the text would stay
    // as it is. An empty match is replaced once at its place, as after a character.
    std::optional<ReplacedText> replaceAll(QStringView text) const;

private:
    // One piece of the replacement: literal text, or a group of the match (group >= 0).
    struct Piece {
        QString literal;
        int group = -1;
    };

    void parseReplacement(const QString &replaceWith);
    // The replacement of one match, made as a typed text is stored.
    QString expand(const QRegularExpressionMatch &match) const;
    // The pieces joined: the result is normal and its spans are clamped to it.
    static std::optional<ReplacedText> finish(QStringView old, ReplacedText replaced);

    QRegularExpression m_regex;
    std::vector<Piece> m_pieces;
    QString m_error;
};

} // namespace verbalis
