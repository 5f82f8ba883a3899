// One Hunspell dictionary. Not thread-safe: each thread that checks has its own.
#pragma once

#include "spelling/Dictionaries.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace verbalis
{

class SpellChecker
{
public:
    // Opens the dictionary's two files. Throws Error naming the dictionary when they cannot be
    // read.
    static std::unique_ptr<SpellChecker> open(const Dictionary &dictionary);
    virtual ~SpellChecker() = default;

    // The word as checkedWords found it (an accelerator's "&" already taken out); compared in
    // Normalization Form C.
    virtual bool isCorrect(std::u16string_view word) = 0;
    // Up to max corrections, best first.
    virtual std::vector<std::u16string> suggestions(std::u16string_view word,
                                                    std::size_t max = 5) = 0;
    // Takes the word as correct from now on (an ignored or personal word).
    virtual void accept(std::u16string_view word) = 0;

    const std::string &name() const { return m_name; }

protected:
    explicit SpellChecker(std::string name) : m_name(std::move(name)) {}

private:
    std::string m_name;
};

} // namespace verbalis
