// The spelling of a document: verdicts kept per distinct word on the caller's thread, asked for
// from one Hunspell on a worker thread, and the background pass over every entry.
#include "spelling/DocumentSpelling.h"

#include "document/LineList.h"
#include "document/Normalization.h"
#include "document/TranslationProgress.h"
#include "document/TranslationRules.h"
#include "document/Utf8.h"
#include "spelling/PersonalDictionary.h"
#include "spelling/SpellChecker.h"
#include "spelling/WordVerdicts.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace verbalis
{

namespace
{

// Words for the worker: their UTF-8 texts one after another, and their keys.
struct WordBatch {
    std::string bytes;
    std::vector<std::uint32_t> ends;
    std::vector<std::uint64_t> keys;

    bool empty() const { return keys.empty(); }
    void add(std::u16string_view word, std::uint64_t key)
    {
        appendUtf8(bytes, word);
        ends.push_back(static_cast<std::uint32_t>(bytes.size()));
        keys.push_back(key);
    }
};

struct Answer {
    std::uint64_t key;
    bool correct;
};

// The worker holds the checker lock for this many words at a time, so that a right click's
// suggestions never wait long.
constexpr std::size_t WordsPerLock = 64;

} // namespace

struct DocumentSpelling::Impl {
    Dictionary dictionary;
    PersonalDictionary *personal = nullptr;
    std::unique_ptr<SpellChecker> checker;
    std::mutex checkerLock; // the checker is not thread-safe: the worker and suggestions share it

    // The caller's thread alone.
    WordVerdicts verdicts;
    std::size_t waiting = 0;     // words queued whose answers are not applied yet
    WordBatch background;        // words of the pass not handed over yet
    std::vector<WordSpan> spans; // the words of the text at hand

    // Between the threads, under lock.
    std::mutex lock;
    std::condition_variable wake;    // the worker: work or stop
    std::condition_variable drained; // waitForVerdicts: the worker is idle
    std::deque<WordBatch> queue;     // typed text's words at the front, the pass's behind
    std::vector<Answer> answers;
    bool busy = false;
    bool stop = false;
    std::function<void()> onVerdicts;
    std::thread worker;

    // The pass.
    int first = 0, last = -1; // the entries in view, read first
    int position = 0;         // how many entries of the order are read
    bool passStarted = false;
    std::vector<bool> pendingEntries; // read while a word's verdict was not in
    bool anyPending = false;
    bool recheck = false; // reading the pending entries again
    int recheckPosition = 0;

    void run();
    void send(WordBatch &&batch, bool urgent);
    void applyAnswers();
    // The verdict on a word now; an unknown word is queued into batch.
    Verdict verdictOf(std::u16string_view word, WordBatch &batch);
    // Walks the words of a text with their verdicts, queueing unknown ones; stops when visit
    // returns false.
    template <typename Visit>
    void forEachWord(std::u16string_view destText, std::u16string_view sourceText, WordBatch &batch,
                     Visit visit);
    bool misspelledIn(std::u16string_view destText, std::u16string_view sourceText,
                      WordBatch &batch, bool &pending);
    int entryAt(int position, int count) const;
    void judge(int index, const LineList &source, const LineList &dest,
               TranslationProgress &progress);
};

void DocumentSpelling::Impl::run()
{
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        wake.wait(guard, [this] { return stop || !queue.empty(); });
        if (stop)
            return;
        WordBatch batch = std::move(queue.front());
        queue.pop_front();
        busy = true;
        guard.unlock();
        std::vector<Answer> found;
        found.reserve(batch.keys.size());
        std::u16string word;
        std::size_t begin = 0;
        for (std::size_t i = 0; i < batch.keys.size();) {
            std::lock_guard<std::mutex> using_checker(checkerLock);
            for (std::size_t end = std::min(batch.keys.size(), i + WordsPerLock); i < end; ++i) {
                word.clear();
                appendUtf16(word,
                            std::string_view(batch.bytes).substr(begin, batch.ends[i] - begin));
                begin = batch.ends[i];
                found.push_back({batch.keys[i], checker->isCorrect(word)});
            }
        }
        guard.lock();
        answers.insert(answers.end(), found.begin(), found.end());
        busy = false;
        const std::function<void()> tell = onVerdicts;
        const bool idle = queue.empty();
        guard.unlock();
        if (tell)
            tell();
        if (idle)
            drained.notify_all();
        guard.lock();
    }
}

void DocumentSpelling::Impl::send(WordBatch &&batch, bool urgent)
{
    if (batch.empty())
        return;
    waiting += batch.keys.size();
    {
        std::lock_guard<std::mutex> guard(lock);
        if (urgent)
            queue.push_front(std::move(batch));
        else
            queue.push_back(std::move(batch));
    }
    batch = WordBatch();
    wake.notify_one();
}

void DocumentSpelling::Impl::applyAnswers()
{
    std::vector<Answer> got;
    {
        std::lock_guard<std::mutex> guard(lock);
        got.swap(answers);
    }
    for (const Answer &answer : got) {
        // An ignored or added word was settled while the dictionary was being asked.
        if (verdicts.find(answer.key) == Verdict::Pending)
            verdicts.set(answer.key, answer.correct ? Verdict::Correct : Verdict::Wrong);
    }
    waiting -= got.size();
}

Verdict DocumentSpelling::Impl::verdictOf(std::u16string_view word, WordBatch &batch)
{
    std::u16string normal;
    if (!isNormalized(word)) {
        normal = normalized(word);
        word = normal;
    }
    const std::uint64_t key = WordVerdicts::keyOf(word);
    const Verdict verdict = verdicts.findOrAddPending(key);
    if (verdict == Verdict::Unknown) {
        batch.add(word, key);
        return Verdict::Pending;
    }
    return verdict;
}

template <typename Visit>
void DocumentSpelling::Impl::forEachWord(std::u16string_view destText,
                                         std::u16string_view sourceText, WordBatch &batch,
                                         Visit visit)
{
    std::u16string withoutAccelerator;
    checkedWords(destText, sourceText, spans);
    for (const WordSpan span : spans) {
        std::u16string_view word = destText.substr(span.start, span.length);
        if (word.find(u'&') != std::u16string_view::npos) {
            withoutAccelerator = wordOf(destText, span);
            word = withoutAccelerator;
        }
        if (!visit(span, word, verdictOf(word, batch)))
            return;
    }
}

bool DocumentSpelling::Impl::misspelledIn(std::u16string_view destText,
                                          std::u16string_view sourceText, WordBatch &batch,
                                          bool &pending)
{
    bool wrong = false;
    pending = false;
    forEachWord(destText, sourceText, batch, [&](WordSpan, std::u16string_view, Verdict verdict) {
        pending = pending || verdict == Verdict::Pending;
        wrong = verdict == Verdict::Wrong;
        return !wrong;
    });
    return wrong;
}

int DocumentSpelling::Impl::entryAt(int position, int count) const
{
    // The entries in view first, then the others in order.
    const int viewFirst = std::max(0, std::min(first, count));
    const int viewEnd = std::max(viewFirst, std::min(last + 1, count));
    const int inView = viewEnd - viewFirst;
    if (position < inView)
        return viewFirst + position;
    position -= inView;
    return position < viewFirst ? position : position + inView;
}

void DocumentSpelling::Impl::judge(int index, const LineList &source, const LineList &dest,
                                   TranslationProgress &progress)
{
    const std::u16string_view sourceLine = source.line(index);
    const std::u16string_view destLine = dest.line(index);
    bool pending = false;
    const bool wrong =
        !isHeaderLine(index) && hasText(sourceLine) && hasText(destLine) &&
        misspelledIn(visibleText(destLine), visibleText(sourceLine), background, pending);
    progress.setSpellingProblem(index, wrong);
    if (pending && !wrong) {
        pendingEntries[static_cast<std::size_t>(index)] = true;
        anyPending = true;
    }
}

DocumentSpelling::DocumentSpelling(const Dictionary &dictionary, PersonalDictionary *personal)
    : d(std::make_unique<Impl>())
{
    d->dictionary = dictionary;
    d->personal = personal;
    d->checker = SpellChecker::open(dictionary);
    if (personal)
        for (const std::u16string &word : personal->words())
            d->checker->accept(word);
    d->worker = std::thread([impl = d.get()] { impl->run(); });
}

DocumentSpelling::~DocumentSpelling()
{
    {
        std::lock_guard<std::mutex> guard(d->lock);
        d->stop = true;
    }
    d->wake.notify_all();
    d->worker.join();
}

const Dictionary &DocumentSpelling::dictionary() const
{
    return d->dictionary;
}

void DocumentSpelling::setOnVerdicts(std::function<void()> onVerdicts)
{
    std::lock_guard<std::mutex> guard(d->lock);
    d->onVerdicts = std::move(onVerdicts);
}

std::vector<WordSpan> DocumentSpelling::misspelled(std::u16string_view destText,
                                                   std::u16string_view sourceText)
{
    d->applyAnswers();
    std::vector<WordSpan> wrong;
    WordBatch batch;
    d->forEachWord(destText, sourceText, batch,
                   [&wrong](WordSpan span, std::u16string_view, Verdict verdict) {
                       if (verdict == Verdict::Wrong)
                           wrong.push_back(span);
                       return true;
                   });
    d->send(std::move(batch), true);
    return wrong;
}

bool DocumentSpelling::hasMisspelling(std::u16string_view destText, std::u16string_view sourceText,
                                      bool &pending)
{
    d->applyAnswers();
    WordBatch batch;
    const bool wrong = d->misspelledIn(destText, sourceText, batch, pending);
    d->send(std::move(batch), true);
    return wrong;
}

std::vector<std::u16string> DocumentSpelling::suggestions(std::u16string_view word, std::size_t max)
{
    std::lock_guard<std::mutex> guard(d->checkerLock);
    return d->checker->suggestions(word, max);
}

void DocumentSpelling::ignore(std::u16string_view word)
{
    const std::u16string normal = normalized(word);
    {
        std::lock_guard<std::mutex> guard(d->checkerLock);
        d->checker->accept(normal);
    }
    d->verdicts.set(WordVerdicts::keyOf(normal), Verdict::Correct);
}

void DocumentSpelling::addToPersonal(std::u16string_view word)
{
    if (d->personal)
        d->personal->add(word);
    ignore(word);
}

void DocumentSpelling::checkDocument(int visibleFirst, int visibleLast)
{
    d->first = visibleFirst;
    d->last = visibleLast;
    d->position = 0;
    d->passStarted = true;
    d->pendingEntries.clear();
    d->anyPending = false;
    d->recheck = false;
}

DocumentSpelling::Pass DocumentSpelling::continueCheck(const LineList &source, const LineList &dest,
                                                       TranslationProgress &progress,
                                                       int maxEntries)
{
    Impl &impl = *d;
    impl.applyAnswers();
    progress.setSpellingActive(true);
    if (!impl.passStarted)
        checkDocument(0, -1);
    const int count = source.count();
    impl.pendingEntries.resize(static_cast<std::size_t>(count));
    int budget = maxEntries;
    while (budget > 0 && impl.position < count) {
        impl.judge(impl.entryAt(impl.position++, count), source, dest, progress);
        --budget;
    }
    impl.send(std::move(impl.background), false);
    if (impl.position < count)
        return Pass::More;
    if (!impl.recheck) {
        if (!impl.anyPending)
            return Pass::Done;
        if (impl.waiting > 0)
            return Pass::Waiting;
        // Every verdict asked for is in: the entries that waited are read once more.
        impl.recheck = true;
        impl.recheckPosition = 0;
        impl.anyPending = false;
    }
    std::vector<bool> &pending = impl.pendingEntries;
    while (budget > 0 && impl.recheckPosition < count) {
        const auto at = static_cast<std::size_t>(impl.recheckPosition++);
        if (!pending[at])
            continue;
        pending[at] = false;
        impl.judge(static_cast<int>(at), source, dest, progress);
        --budget;
    }
    impl.send(std::move(impl.background), false);
    if (impl.recheckPosition < count)
        return Pass::More;
    // Words typed meanwhile may have made entries wait again.
    impl.recheck = false;
    return impl.anyPending ? Pass::Waiting : Pass::Done;
}

std::string DocumentSpelling::misspelledWords(std::u16string_view sourceLine,
                                              std::u16string_view destLine)
{
    d->applyAnswers();
    std::vector<std::u16string> words;
    WordBatch batch;
    d->forEachWord(visibleText(destLine), visibleText(sourceLine), batch,
                   [&words](WordSpan, std::u16string_view word, Verdict verdict) {
                       if (verdict == Verdict::Wrong &&
                           std::find(words.begin(), words.end(), word) == words.end())
                           words.emplace_back(word);
                       return true;
                   });
    d->send(std::move(batch), true);
    std::string detail;
    for (const std::u16string &word : words) {
        if (!detail.empty())
            detail += ", ";
        appendUtf8(detail, word);
    }
    return detail;
}

std::size_t DocumentSpelling::distinctWords() const
{
    return d->verdicts.size();
}

std::size_t DocumentSpelling::cacheBytes() const
{
    return d->verdicts.bytes();
}

bool DocumentSpelling::allVerdictsIn()
{
    d->applyAnswers();
    return d->waiting == 0;
}

void DocumentSpelling::waitForVerdicts()
{
    {
        std::unique_lock<std::mutex> guard(d->lock);
        d->drained.wait(guard, [this] { return d->queue.empty() && !d->busy; });
    }
    d->applyAnswers();
}

bool entryMisspelled(DocumentSpelling &spelling, int index, std::u16string_view sourceLine,
                     std::u16string_view destLine, bool &pending)
{
    pending = false;
    if (isHeaderLine(index) || !hasText(sourceLine) || !hasText(destLine))
        return false;
    return spelling.hasMisspelling(visibleText(destLine), visibleText(sourceLine), pending);
}

} // namespace verbalis
