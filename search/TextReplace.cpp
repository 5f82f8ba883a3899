// Finding and replacing in one cell's text.
#include "search/TextReplace.h"

#include "document/Normalization.h"
#include "document/TypedLine.h"

#include "qttext/QtText.h"

#include <algorithm>

namespace verbalis
{

namespace
{

// The text as a typed text is stored: line breaks and U+0000 as spaces.
QString asTyped(const QString &text)
{
    const std::u16string_view units = u16View(text);
    // Text that needs no change is returned as it is.
    return needsTyping(units) ? toQString(typedText(units)) : text;
}

QString normalForm(const QString &text)
{
    // The pattern, the replacement and the finished text all pass through the same form, so one
    // letter spelled in two ways is not taken for two different texts.
    return toQString(normalized(u16View(text)));
}

} // namespace

TextReplacer::TextReplacer(const QString &findWhat, const QString &replaceWith,
                           ReplaceOptions options)
{
    // Each failure below sets m_error and returns early. The replacement is read last because
    // checking its group numbers needs the compiled expression.
    const QString pattern = normalForm(findWhat);
    if (pattern.isEmpty()) {
        m_error = QStringLiteral("Nothing to find.");
        return;
    }
    // Escaped, a plain "a.b" finds only those three characters, not "axb".
    const QString core = options.regularExpression ? pattern : QRegularExpression::escape(pattern);
    // A word's letters on neither side: the same as \b around a pattern that begins and ends
    // with a letter, and still whole words for one that begins or ends with a sign ("C++").
    const QString prefix = options.wholeWords ? QStringLiteral("(?<!\\w)(?:") : QString();
    // The group opened in the prefix keeps alternatives together: "cat|dog" is tested for word
    // edges as a whole. It does not capture, so the user's group numbers stay the same.
    const QString suffix = options.wholeWords ? QStringLiteral(")(?!\\w)") : QString();
    // Makes \w and the word edges cover letters outside ASCII.
    QRegularExpression::PatternOptions patternOptions =
        QRegularExpression::UseUnicodePropertiesOption;
    if (!options.matchCase)
        patternOptions |= QRegularExpression::CaseInsensitiveOption;
    m_regex.setPattern(prefix + core + suffix);
    m_regex.setPatternOptions(patternOptions);
    if (!m_regex.isValid()) {
        // The offset counts from the start of the full pattern, so the 10 characters of the
        // whole-words prefix come off: 12 becomes 2, shown as character 3. The clamp covers an
        // error reported inside the prefix or suffix.
        const qsizetype offset =
            std::clamp<qsizetype>(m_regex.patternErrorOffset() - prefix.size(), 0, core.size());
        m_error = QStringLiteral("Invalid expression: %1 (at character %2).")
                      .arg(m_regex.errorString())
                      .arg(offset + 1);
        return;
    }
    // Compiles now, since one expression is run over many rows.
    m_regex.optimize();
    if (options.regularExpression)
        parseReplacement(normalForm(replaceWith));
    else
        m_pieces.push_back({asTyped(normalForm(replaceWith))});
}

void TextReplacer::parseReplacement(const QString &replaceWith)
{
    QString literal;
    const auto endLiteral = [&] {
        if (!literal.isEmpty())
            m_pieces.push_back({asTyped(literal)});
        literal.clear();
    };
    for (qsizetype i = 0; i < replaceWith.size(); ++i) {
        const QChar c = replaceWith[i];
        // A null character marks the end, so a final lone backslash is kept as a literal.
        const QChar next = i + 1 < replaceWith.size() ? replaceWith[i + 1] : QChar();
        if (c != u'\\' || next.isNull()) {
            literal += c;
        } else if (next == u'\\') {
            literal += c;
            ++i;
        } else if (next >= u'0' && next <= u'9') {
            // Only one digit is read: \12 is group 1 followed by "2", and \0 is the whole match.
            const int group = next.unicode() - u'0';
            if (group > m_regex.captureCount()) {
                m_error = QStringLiteral("The replacement names group \\%1; the expression has "
                                         "%2.")
                              .arg(group)
                              .arg(m_regex.captureCount() == 1
                                       ? QStringLiteral("one group")
                                       : QStringLiteral("%1 groups").arg(m_regex.captureCount()));
                return;
            }
            endLiteral();
            m_pieces.push_back({QString(), group});
            ++i;
        } else {
            literal += c; // any other backslash stands for itself
        }
    }
    // An empty replacement leaves no pieces, and expand() then gives an empty string, which
    // deletes the match.
    endLiteral();
}

std::optional<TextSpan> TextReplacer::find(QStringView text, qsizetype from) const
{
    // Callers step one past an empty match, which may lie beyond the end. A start exactly at the
    // end is allowed, as an empty match can still be there.
    if (!isValid() || from > text.size())
        return std::nullopt;
    // The whole text is passed with an offset rather than cut, so a word-edge test can still see
    // the character before it.
    const QRegularExpressionMatch match = m_regex.match(text, from);
    if (!match.hasMatch())
        return std::nullopt;
    return TextSpan{match.capturedStart(), match.capturedLength()};
}

QString TextReplacer::expand(const QRegularExpressionMatch &match) const
{
    if (m_pieces.size() == 1 && m_pieces.front().group < 0)
        return m_pieces.front().literal;
    QString text;
    for (const Piece &piece : m_pieces) {
        // A group that took no part in the match adds nothing.
        if (piece.group < 0)
            text += piece.literal;
        else
            text += match.capturedView(piece.group);
    }
    return text;
}

std::optional<ReplacedText> TextReplacer::replaceOne(QStringView text, TextSpan match) const
{
    if (!isValid() || match.start < 0 || match.end() > text.size())
        return std::nullopt;
    // A span holds no captured groups, so the match is made again, anchored at its start. Another
    // length means the span doesn't belong to this text and expression.
    const QRegularExpressionMatch found =
        m_regex.match(text, match.start, QRegularExpression::NormalMatch,
                      QRegularExpression::AnchorAtOffsetMatchOption);
    if (!found.hasMatch() || found.capturedLength() != match.length)
        return std::nullopt;
    ReplacedText replaced;
    const QString piece = expand(found);
    replaced.text.reserve(text.size() - match.length + piece.size());
    // For "a cat sat", the match (2, 3) and "horse" this gives "a horse sat", with the new piece
    // at (2, 5).
    replaced.text.append(text.left(match.start)).append(piece).append(text.mid(match.end()));
    replaced.before.push_back(match);
    replaced.after.push_back({match.start, piece.size()});
    return finish(text, std::move(replaced));
}

std::optional<ReplacedText> TextReplacer::replaceAll(QStringView text) const
{
    if (!isValid())
        return std::nullopt;
    QRegularExpressionMatchIterator matches = m_regex.globalMatch(text);
    if (!matches.hasNext())
        return std::nullopt;
    ReplacedText replaced;
    // The end of the part of the old text already dealt with. Matches come from the old text only,
    // so a replacement is never searched itself.
    qsizetype copied = 0;
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        replaced.text += text.mid(copied, match.capturedStart() - copied);
        const QString piece = expand(match);
        replaced.before.push_back({match.capturedStart(), match.capturedLength()});
        // Taken before the piece is appended, while the size is still its start. "cat cat" with
        // "horse" gives (0, 5) and (6, 5).
        replaced.after.push_back({replaced.text.size(), piece.size()});
        replaced.text += piece;
        copied = match.capturedEnd();
    }
    replaced.text += text.mid(copied);
    return finish(text, std::move(replaced));
}

std::optional<ReplacedText> TextReplacer::finish(QStringView old, ReplacedText replaced)
{
    // A replacement next to a combining mark may compose with it: then the spans are only
    // near the change, kept inside the text.
    if (!isNormalized(u16View(replaced.text))) {
        replaced.text = normalForm(replaced.text);
        for (TextSpan &span : replaced.after) {
            // The start is limited first, because the room left for the length depends on it: in a
            // text of 6, (5, 3) becomes (5, 1).
            span.start = std::min(span.start, replaced.text.size());
            span.length = std::min(span.length, replaced.text.size() - span.start);
        }
    }
    // Compared after normalizing, so a replacement that ends up as the same text counts as no
    // change for both callers.
    if (replaced.text == old)
        return std::nullopt;
    return replaced;
}

} // namespace verbalis
