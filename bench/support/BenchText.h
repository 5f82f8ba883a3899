// Shared text generators for the benchmarks.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace verbalis::bench
{

// Typical user-interface texts, composed; each inner list is one of ten languages.
const std::vector<std::vector<std::u16string>> &uiPhrases();

// VERBALIS_BENCH_LINES, or 1,000,000.
std::size_t benchLineCount();

// Lines as a language file holds them: a marker and one to three phrases of one language.
std::vector<std::u16string> languageFileLines(std::size_t count, char16_t marker = u'A');

// Saves the lines as a UTF-16 language file; returns the file's size in bytes.
std::size_t writeLanguageFile(const std::vector<std::u16string> &lines, const std::string &path);

} // namespace verbalis::bench
