// The window's spelling: choosing the dictionary, the marks, and the background check.
#include "app/window/SpellingSession.h"

#include "app/settings/IniFile.h"
#include "app/settings/SpellingSettings.h"
#include "app/window/SessionHost.h"
#include "document/Accelerator.h"
#include "document/Document.h"
#include "document/Error.h"
#include "document/LanguageTag.h"
#include "document/TranslationRules.h"
#include "spelling/DocumentSpelling.h"
#include "spelling/PersonalDictionary.h"

#include <algorithm>

namespace verbalis
{

namespace
{

// Entries judged in one slice of the background check, between which the window stays free.
constexpr int EntriesPerSlice = 2000;

// The word a mark covers as the dictionary gets it: an accelerator's "&" is not part of it.
std::u16string withoutAccelerator(std::u16string_view word)
{
    return shownText(word);
}

} // namespace

SpellingSession::SpellingSession(Document &document, SessionHost &host, QObject *parent)
    : QObject(parent), m_document(document), m_host(host)
{
    m_pass.setSingleShot(false);
    m_pass.setInterval(0);
    connect(&m_pass, &QTimer::timeout, this, &SpellingSession::continuePass);
    m_document.addListener(this);
}

SpellingSession::~SpellingSession()
{
    m_document.removeListener(this);
    // The checker's worker stops before the personal dictionary it reads goes.
    m_spelling.reset();
}

std::vector<Dictionary> SpellingSession::installedDictionaries() const
{
    return verbalis::installedDictionaries(dictionaryFolders());
}

std::string SpellingSession::activeDictionary() const
{
    return m_spelling ? m_spelling->dictionary().name : std::string();
}

std::string SpellingSession::settingsKey() const
{
    const std::string &path = m_document.destinationPath();
    return path.empty() ? std::string() : spellingKeyOf(path);
}

void SpellingSession::linesReplaced()
{
    m_waiting.clear();
    const std::vector<Dictionary> installed = installedDictionaries();
    std::string chosen;
    const std::string key = settingsKey();
    if (key.empty())
        chosen = m_choiceWithoutFile;
    else if (IniFile *settings = m_host.settings())
        chosen = readSpellingChoice(*settings, key);
    std::string wanted = chosen;
    if (chosen.empty()) {
        const LineList &dest = m_document.destLines();
        wanted =
            destinationLanguage(dest.count() > LanguageHeaderLine ? dest.line(LanguageHeaderLine)
                                                                  : std::u16string_view(),
                                m_document.destinationPath());
    }
    if (wanted.empty() || wanted == NoSpellingLanguage) {
        use(nullptr);
        return;
    }
    // A chosen dictionary is taken by its name; a language by the usual fallbacks.
    std::optional<Dictionary> dictionary;
    if (!chosen.empty()) {
        const auto found = std::find_if(installed.begin(), installed.end(),
                                        [&](const Dictionary &d) { return d.name == chosen; });
        if (found != installed.end())
            dictionary = *found;
    } else {
        dictionary = dictionaryFor(wanted, installed);
    }
    if (!dictionary) {
        use(nullptr);
        emit noticeChanged(
            QStringLiteral("No dictionary for %1").arg(QString::fromStdString(wanted)));
        return;
    }
    use(&*dictionary);
}

void SpellingSession::choose(const std::string &name)
{
    const std::string key = settingsKey();
    if (key.empty())
        m_choiceWithoutFile = name;
    else if (IniFile *settings = m_host.settings())
        writeSpellingChoice(*settings, key, name);
    if (name == NoSpellingLanguage) {
        use(nullptr);
        return;
    }
    for (const Dictionary &dictionary : installedDictionaries()) {
        if (dictionary.name == name) {
            use(&dictionary);
            return;
        }
    }
    use(nullptr);
    emit noticeChanged(QStringLiteral("No dictionary for %1").arg(QString::fromStdString(name)));
}

void SpellingSession::use(const Dictionary *dictionary)
{
    m_pass.stop();
    m_passDone = true;
    m_passStartsOver = false;
    m_waiting.clear();
    m_spelling.reset();
    m_personal.reset();
    m_personalError.clear();
    m_flags.clear();
    m_flags.setActive(false);
    if (dictionary) {
        try {
            auto personal =
                std::make_unique<PersonalDictionary>(personalDictionaryPath(dictionary->name));
            personal->load();
            m_personal = std::move(personal);
        } catch (const Error &error) {
            // The dictionary still works; the user's own words are missing this run.
            m_personalError = error.text();
            emit noticeChanged(QString::fromStdString(m_personalError));
        }
        try {
            m_spelling = std::make_unique<DocumentSpelling>(*dictionary, m_personal.get());
        } catch (const Error &error) {
            emit noticeChanged(QString::fromStdString(error.text()));
        }
    }
    if (m_spelling) {
        // The worker's news comes to this thread. No call comes once the checker is gone, which
        // is before this object goes; a call still queued then is dropped with the object.
        m_spelling->setOnVerdicts([this] {
            QMetaObject::invokeMethod(this, &SpellingSession::verdictsArrived,
                                      Qt::QueuedConnection);
        });
        m_flags.setActive(true);
        startPass();
    }
    m_shownWordsAsked = false;
    emit marksChanged({});
}

void SpellingSession::startPass()
{
    if (!m_spelling)
        return;
    // Which entries are in view is asked when the first slice runs: after New or Open the grid
    // is filled by then.
    m_passStartsOver = true;
    m_passDone = false;
    m_pass.start();
}

void SpellingSession::continuePass()
{
    if (!m_spelling) {
        m_pass.stop();
        return;
    }
    if (m_passStartsOver) {
        m_passStartsOver = false;
        const auto [first, last] = m_host.shownEntries();
        m_spelling->checkDocument(first, last);
    }
    const DocumentSpelling::Pass state = m_spelling->continueCheck(
        m_document.sourceLines(), m_document.destLines(), m_flags, EntriesPerSlice);
    // Waiting: the verdicts' arrival takes the pass on.
    if (state != DocumentSpelling::Pass::More)
        m_pass.stop();
    m_passDone = state == DocumentSpelling::Pass::Done;
    emit problemsChanged();
}

void SpellingSession::verdictsArrived()
{
    if (!m_spelling)
        return;
    const std::vector<int> entries(m_waiting.begin(), m_waiting.end());
    m_waiting.clear();
    judgeEntries(entries);
    // While the pass runs it asks for the words of the rows in view first; a row drawn or the
    // editor may have asked too: then any shown cell may have marks to show.
    const bool anyShown = m_shownWordsAsked || !m_passDone;
    if (m_spelling->allVerdictsIn())
        m_shownWordsAsked = false;
    if (anyShown)
        emit marksChanged({});
    else if (!entries.empty())
        emit marksChanged(entries);
    // A pass that waited for these verdicts goes on.
    if (!m_passDone)
        m_pass.start();
}

void SpellingSession::linesChanged(const std::vector<int> &entries, LineChangeCause)
{
    if (m_spelling)
        judgeEntries(entries);
}

void SpellingSession::judgeEntries(const std::vector<int> &entries)
{
    const LineList &source = m_document.sourceLines();
    const LineList &dest = m_document.destLines();
    for (int entry : entries) {
        if (entry < 0 || entry >= source.count() || entry >= dest.count())
            continue;
        bool pending = false;
        const bool misspelled =
            entryMisspelled(*m_spelling, entry, source.line(entry), dest.line(entry), pending);
        m_flags.set(entry, misspelled);
        if (pending)
            m_waiting.insert(entry);
    }
}

std::string SpellingSession::spellingProblemDetail(int entry)
{
    if (!m_spelling || !m_flags.problem(entry))
        return {};
    return m_spelling->misspelledWords(m_document.sourceLines().line(entry),
                                       m_document.destLines().line(entry));
}

std::vector<MarkedWord> SpellingSession::misspelled(std::u16string_view text,
                                                    std::u16string_view source)
{
    std::vector<MarkedWord> marks;
    if (!m_spelling)
        return marks;
    const std::size_t known = m_spelling->distinctWords();
    for (const WordSpan &span : m_spelling->misspelled(text, source))
        marks.push_back({static_cast<int>(span.start), static_cast<int>(span.length)});
    if (m_spelling->distinctWords() != known)
        m_shownWordsAsked = true; // new words went to the dictionary
    return marks;
}

std::vector<std::u16string> SpellingSession::suggestions(std::u16string_view word)
{
    return m_spelling ? m_spelling->suggestions(withoutAccelerator(word), 5)
                      : std::vector<std::u16string>{};
}

void SpellingSession::ignore(std::u16string_view word)
{
    if (!m_spelling)
        return;
    m_spelling->ignore(withoutAccelerator(word));
    startPass(); // the flags of every entry with the word
}

void SpellingSession::addToDictionary(std::u16string_view word)
{
    if (!m_spelling)
        return;
    if (!m_personalError.empty())
        throw Error(m_personalError);
    m_spelling->addToPersonal(withoutAccelerator(word));
    startPass();
}

} // namespace verbalis
