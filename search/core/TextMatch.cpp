// The comparison of Find: conversion to the ANSI code page and the a-z fold.
#include "search/core/TextMatch.h"

#include "document/CodePage.h"

namespace verbalis
{

void appendFoldedForSearch(const CodePage &codePage, std::u16string_view text, std::string &out)
{
    const std::size_t start = out.size();
    codePage.appendBytes(text, out);
    for (std::size_t i = start; i < out.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(out[i]);
        if (byte >= 0x61 && byte <= 0x7A)
            out[i] = static_cast<char>(byte - 0x20);
    }
}

std::string foldForSearch(const CodePage &codePage, std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    appendFoldedForSearch(codePage, text, out);
    return out;
}

FoldedPattern::FoldedPattern(const CodePage &codePage, std::u16string_view pattern)
    : m_codePage(&codePage), m_folded(foldForSearch(codePage, pattern))
{
}

bool FoldedPattern::matchesFolded(std::string_view foldedCell) const
{
    // find() would report an empty pattern at position 0; an empty pattern matches nothing.
    if (m_folded.empty() || foldedCell.size() < m_folded.size())
        return false;
    return foldedCell.find(m_folded) != std::string_view::npos;
}

bool FoldedPattern::matches(std::u16string_view cell) const
{
    if (m_folded.empty() || cell.empty())
        return false;
    return matchesFolded(foldForSearch(*m_codePage, cell));
}

} // namespace verbalis
