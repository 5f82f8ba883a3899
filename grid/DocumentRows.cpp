// Reading a document's lines for the grid, and writing edits back into it.
#include "grid/DocumentRows.h"

#include "document/Document.h"
#include "document/TranslationChecks.h"
#include "document/TranslationRules.h"
#include "grid/SpellingMarks.h"

#include <numeric>

namespace verbalis
{

// Entry numbers are source line indexes, returned in ascending order whether or not the short
// lines are left out.
std::vector<int> DocumentRows::shownEntries(bool all) const
{
    const LineList &source = m_document.sourceLines();
    const int count = source.count();
    std::vector<int> entries;
    if (all) {
        entries.resize(std::size_t(count));
        std::iota(entries.begin(), entries.end(), 0);
        return entries;
    }
    entries.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        // Lines of length 0 or 1 are skipped: lengths 0, 5, 1, 2 give entries 1 and 3.
        if (source.lineLength(i) >= 2)
            entries.push_back(i);
    }
    return entries;
}

// Comments are returned whole, while source and translation pass through visibleText(), so a cell
// can differ from its stored line. The result is a view and must not outlive the text behind it.
std::u16string_view DocumentRows::cellText(GridColumn column, int entry) const
{
    switch (column) {
    case CommentColumn:
        return m_document.commentLines().line(entry);
    case SourceColumn:
        return visibleText(m_document.sourceLines().line(entry));
    case DestinationColumn:
        return visibleText(m_document.destLines().line(entry));
    default:
        return {};
    }
}

std::optional<std::uint32_t> DocumentRows::rowColor(int entry) const
{
    // The qualification is needed: inside the class, plain rowColor would find this one-argument
    // member and hide the namespace's function. The lines are passed whole, not cut by
    // visibleText().
    return verbalis::rowColor(entry, m_document.sourceLines().line(entry),
                              m_document.destLines().line(entry));
}

void DocumentRows::setDestinationText(int entry, std::u16string_view text)
{
    m_document.setDestinationText(entry, text);
}

std::uint64_t DocumentRows::revision(int entry) const
{
    return m_document.lineRevision(entry);
}

std::vector<int> DocumentRows::untranslatedEntries() const
{
    // The status of every entry is kept by the document: no line is read.
    const TranslationProgress &progress = m_document.progress();
    std::vector<int> entries;
    entries.reserve(std::size_t(progress.untranslatedCount()));
    for (int i = 0; i < progress.entryCount(); ++i) {
        if (progress.status(i) == EntryStatus::Untranslated)
            entries.push_back(i);
    }
    return entries;
}

bool DocumentRows::hasProblems(int entry) const
{
    const TranslationProgress &progress = m_document.progress();
    // The range test comes first, so an entry at or past entryCount() is never looked up and gives
    // false, even for spelling. Without m_spelling only the translation checks count.
    return entry < progress.entryCount() &&
           (progress.problems(entry) != 0 ||
            (m_spelling && m_spelling->entryHasSpellingProblem(entry)));
}

// Works the problems out again from both lines, since hasProblems() reads only the kept status.
// Gives one "title: detail" line per problem, or an empty string.
std::string DocumentRows::problemDescription(int entry) const
{
    std::string text;
    for (const Problem &problem :
         entryProblems(m_document.sourceLines().line(entry), m_document.destLines().line(entry))) {
        if (!text.empty())
            text += '\n';
        text += translationCheck(problem.kind).title;
        text += ": ";
        text += problem.detail;
    }
    if (m_spelling && m_spelling->entryHasSpellingProblem(entry)) {
        // Spelling comes last and may be the only problem, so the separator again depends on
        // earlier text.
        if (!text.empty())
            text += '\n';
        text += SpellingProblemTitle;
        text += ": ";
        text += m_spelling->spellingProblemDetail(entry);
    }
    return text;
}

} // namespace verbalis
