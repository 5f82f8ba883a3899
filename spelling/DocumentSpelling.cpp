// The spelling of a document: verdicts kept per distinct word on the caller's thread, asked for
// from one Hunspell on a worker thread, and the background pass over every entry.
#include "spelling/DocumentSpelling.h"

#include "document/LineList.h"
#include "document/Normalization.h"
#include "document/TranslationRules.h"
#include "document/Utf8.h"
#include "spelling/PersonalDictionary.h"
#include "spelling/SpellChecker.h"
#include "spelling/SpellingFlags.h"
#include "spelling/WordVerdicts.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace verbalis
{

namespace
{

// Words for the worker: their UTF-8 texts one after another, and their keys.
struct WordBatch {
    // Word i runs from ends[i - 1], or 0 for the first, up to ends[i]. "an" and "für" take 2 and 4
    // bytes, so ends holds 2 and 6. The three members grow together in add(), and keys[i] belongs
    // to the same word.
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

// The key is enough to file the verdict, so the word's text does not travel back.
struct Answer {
    std::uint64_t key;
    bool correct;
};

// The worker holds the checker lock for this many words at a time, so that a right click's
// suggestions never wait long.
constexpr std::size_t WordsPerLock = 64;
// Threads that read a whole document's entries, at most.
constexpr int ReadThreads = 8;

// A word of an entry read: its key, and where it lies in the entry's visible destination text.
struct ReadWord {
    std::uint64_t key;
    std::uint32_t start;
    std::uint32_t length;
};

// Entries read for judging, in the order read, with their words one after another.
struct ReadEntries {
    std::vector<int> entries;
    std::vector<std::uint32_t> ends; // for each entry, the end of its words in words
    std::vector<ReadWord> words;

    void clear()
    {
        entries.clear();
        ends.clear();
        words.clear();
    }
};

// The words of text the dictionary is asked about (checkedWords), until visit(span, shown,
// checked) returns false: shown is the word without an accelerator's "&", checked that word as
// the checker gets it (normalised). Reads text and nothing else, so it runs on any thread.
template <typename Visit>
void forEachCheckedWord(std::u16string_view text, std::u16string_view sourceText,
                        std::vector<WordSpan> &spans, Visit visit)
{
    checkedWords(text, sourceText, spans);
    std::u16string plain, normal;
    for (const WordSpan span : spans) {
        std::u16string_view shown = text.substr(span.start, span.length);
        if (shown.find(u'&') != std::u16string_view::npos) {
            plain = wordOf(text, span);
            shown = plain;
        }
        std::u16string_view checked = shown;
        if (!isNormalized(checked)) {
            normal = normalized(checked);
            checked = normal;
        }
        if (!visit(span, shown, checked))
            return;
    }
}

// The words that decide an entry's spelling: none for a header line, nor without source or
// destination text. Calls visit(key, span, word) for each word, the word as the checker gets it
// (without an accelerator's "&", normalised), until visit returns false. Reads the lines and
// nothing else, so that entries can be read on any thread.
template <typename Visit>
void readEntry(int index, const LineList &source, const LineList &dest,
               std::vector<WordSpan> &spans, Visit visit)
{
    const std::u16string_view sourceLine = source.line(index);
    const std::u16string_view destLine = dest.line(index);
    if (isHeaderLine(index) || !hasText(sourceLine) || !hasText(destLine))
        return;
    forEachCheckedWord(visibleText(destLine), visibleText(sourceLine), spans,
                       [&visit](WordSpan span, std::u16string_view, std::u16string_view word) {
                           return visit(WordVerdicts::keyOf(word), span, word);
                       });
}

// Reads entry index's words into into.
void readEntryInto(int index, const LineList &source, const LineList &dest, ReadEntries &into,
                   std::vector<WordSpan> &spans)
{
    into.entries.push_back(index);
    readEntry(index, source, dest, spans,
              [&into](std::uint64_t key, WordSpan span, std::u16string_view) {
                  into.words.push_back({key, static_cast<std::uint32_t>(span.start),
                                        static_cast<std::uint32_t>(span.length)});
                  return true;
              });
    into.ends.push_back(static_cast<std::uint32_t>(into.words.size()));
}

// The word of a read word as the checker gets it: without an accelerator's "&", normalised.
std::u16string checkedWord(std::u16string_view destLine, const ReadWord &word)
{
    const std::u16string plain = wordOf(visibleText(destLine), {word.start, word.length});
    return isNormalized(plain) ? plain : normalized(plain);
}

// Reads every entry of source, on as many threads as help, a block at a time in order: each
// block is handed to take on the calling thread as soon as it and every block before it are
// read.
// Joins the threads it is given when it goes, whether or not an exception is on its way.
struct JoinAll {
    std::vector<std::thread> threads;
    ~JoinAll()
    {
        for (std::thread &thread : threads)
            thread.join();
    }
};

template <typename Take>
void readAllEntries(const LineList &source, const LineList &dest, Take take)
{
    const int count = std::min(source.count(), dest.count());
    constexpr int BlockEntries = 1 << 14;
    const int blocks = (count + BlockEntries - 1) / BlockEntries;
    const int threads = std::max(
        1, std::min({blocks, ReadThreads, static_cast<int>(std::thread::hardware_concurrency())}));
    std::vector<ReadEntries> read(static_cast<std::size_t>(blocks));
    std::vector<char> ready(static_cast<std::size_t>(blocks), 0);
    std::mutex lock;
    std::condition_variable readyChanged;
    std::atomic<int> next{0};
    std::exception_ptr failure; // a block that could not be read: thrown on the calling thread
    auto readBlocks = [&] {
        std::vector<WordSpan> spans;
        for (int block; (block = next++) < blocks;) {
            std::exception_ptr failed;
            try {
                ReadEntries &into = read[static_cast<std::size_t>(block)];
                const int end = std::min(count, (block + 1) * BlockEntries);
                for (int i = block * BlockEntries; i < end; ++i)
                    readEntryInto(i, source, dest, into, spans);
            } catch (...) {
                failed = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> guard(lock);
                ready[static_cast<std::size_t>(block)] = 1;
                if (failed && !failure)
                    failure = failed;
            }
            readyChanged.notify_all();
        }
    };
    JoinAll helpers;
    for (int t = 1; t < threads; ++t)
        helpers.threads.emplace_back(readBlocks);
    if (threads == 1)
        readBlocks();
    for (int block = 0; block < blocks; ++block) {
        {
            std::unique_lock<std::mutex> guard(lock);
            readyChanged.wait(guard, [&] { return ready[static_cast<std::size_t>(block)] != 0; });
            if (failure)
                std::rethrow_exception(failure);
        }
        take(read[static_cast<std::size_t>(block)]);
    }
}

// Calls work(i) for every i below count, on as many threads as help.
template <typename Work> void forEachInParallel(std::size_t count, Work work)
{
    const std::size_t threads = std::max<std::size_t>(
        1, std::min<std::size_t>({count, 8, std::thread::hardware_concurrency()}));
    std::atomic<std::size_t> next{0};
    std::mutex lock;
    std::exception_ptr failure; // the first work that failed: thrown once every thread is done
    auto run = [&] {
        for (std::size_t i; (i = next++) < count;) {
            try {
                work(i);
            } catch (...) {
                std::lock_guard<std::mutex> guard(lock);
                if (!failure)
                    failure = std::current_exception();
            }
        }
    };
    {
        JoinAll helpers;
        for (std::size_t t = 1; t < threads; ++t)
            helpers.threads.emplace_back(run);
        run();
    }
    if (failure)
        std::rethrow_exception(failure);
}

// What a block of entries read came to once every verdict was in.
struct JudgedBlock {
    std::vector<char> wrong;         // for each entry read, whether a word is wrong
    std::vector<std::uint32_t> ends; // for each entry, the end of its misspelled words in text
    std::string text;                // "word, word" for each entry, one after another
};

// Judges a block from verdicts that no longer change (read only, so blocks are judged side by
// side); with names, each entry's wrong words once each, in order, as misspelledWords names
// them.
void judgeBlock(const ReadEntries &read, const LineList &dest, const WordVerdicts &verdicts,
                bool names, JudgedBlock &into)
{
    into.wrong.assign(read.entries.size(), 0);
    into.ends.assign(read.entries.size(), 0);
    std::u16string named, plain; // the entry's wrong words named so far, one after another
    std::vector<std::size_t> namedEnds;
    std::size_t w = 0;
    for (std::size_t at = 0; at < read.entries.size(); ++at) {
        const std::size_t end = read.ends[at];
        if (!names) {
            for (; w < end && !into.wrong[at]; ++w)
                into.wrong[at] = verdicts.find(read.words[w].key) == Verdict::Wrong;
            w = end;
            continue;
        }
        const std::u16string_view text = visibleText(dest.line(read.entries[at]));
        named.clear();
        namedEnds.clear();
        for (; w < end; ++w) {
            const ReadWord &word = read.words[w];
            if (verdicts.find(word.key) != Verdict::Wrong)
                continue;
            into.wrong[at] = 1;
            std::u16string_view shown = text.substr(word.start, word.length);
            if (shown.find(u'&') != std::u16string_view::npos) {
                plain = wordOf(text, {word.start, word.length});
                shown = plain;
            }
            bool again = false;
            for (std::size_t k = 0, begin = 0; k < namedEnds.size() && !again; ++k) {
                again = std::u16string_view(named).substr(begin, namedEnds[k] - begin) == shown;
                begin = namedEnds[k];
            }
            if (again)
                continue;
            if (!namedEnds.empty())
                into.text += ", ";
            appendUtf8(into.text, shown);
            named += shown;
            namedEnds.push_back(named.size());
        }
        into.ends[at] = static_cast<std::uint32_t>(into.text.size());
    }
}

} // namespace

struct DocumentSpelling::Impl {
    Dictionary dictionary;
    // Not owned, and may be null. addToPersonal() can write to it at any time, so it has to
    // outlive this object.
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
    // True from taking a batch off the queue until its answers are stored. An empty queue alone
    // would not show that the worker is idle.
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
    // The verdict on a word (as the checker gets it, with its key) now; an unknown word is
    // queued into batch.
    Verdict verdictOf(std::uint64_t key, std::u16string_view word, WordBatch &batch);
    // Walks the words of a text with their verdicts, queueing unknown ones; stops when visit
    // returns false.
    template <typename Visit>
    void forEachWord(std::u16string_view destText, std::u16string_view sourceText, WordBatch &batch,
                     Visit visit);
    bool misspelledIn(std::u16string_view destText, std::u16string_view sourceText,
                      WordBatch &batch, bool &pending);
    int entryAt(int position, int count) const;
    // Queues the words of read that have no verdict yet, with background.
    void askFor(const ReadEntries &read, const LineList &dest);
    // Judges entry index of the pass up to its first wrong word, queueing unknown words with
    // background, and sets its flag; one that waits for a verdict is judged again later.
    void judge(int index, const LineList &source, const LineList &dest, SpellingFlags &flags);
    std::vector<ReadEntries> whole;  // the blocks read by readWholeDocument
    std::vector<WordSpan> passSpans; // room for the words of the entry at hand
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

// Hands the batch to the worker and leaves the caller an empty one. An urgent batch goes ahead of
// everything queued, earlier urgent ones included, so the latest typed text is answered first.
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
    // A moved-from string or vector has unspecified contents, and background is filled again after
    // this call.
    batch = WordBatch();
    wake.notify_one();
}

void DocumentSpelling::Impl::applyAnswers()
{
    std::vector<Answer> got;
    {
        std::lock_guard<std::mutex> guard(lock);
        // Swapping keeps the lock short; the verdicts are filed after it is released.
        got.swap(answers);
    }
    for (const Answer &answer : got) {
        // An ignored or added word was settled while the dictionary was being asked.
        if (verdicts.find(answer.key) == Verdict::Pending)
            verdicts.set(answer.key, answer.correct ? Verdict::Correct : Verdict::Wrong);
    }
    // Answers that were passed over count too, since send() counted their words.
    waiting -= got.size();
}

Verdict DocumentSpelling::Impl::verdictOf(std::uint64_t key, std::u16string_view word,
                                          WordBatch &batch)
{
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
    forEachCheckedWord(destText, sourceText, spans,
                       [&](WordSpan span, std::u16string_view shown, std::u16string_view checked) {
                           return visit(span, shown,
                                        verdictOf(WordVerdicts::keyOf(checked), checked, batch));
                       });
}

// Stops at the first wrong word, which settles the text. pending then speaks only for the words
// before it; with a result of false it means that the answer may still change.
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

// Maps each position below count to a different entry. With entries 10 to 19 of 100 in view,
// positions 0 to 9 give 10 to 19, positions 10 to 19 give 0 to 9, and from 20 on both are equal.
// The view is clamped to count, and an empty view leaves the plain order.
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

void DocumentSpelling::Impl::askFor(const ReadEntries &read, const LineList &dest)
{
    std::size_t word = 0;
    for (std::size_t at = 0; at < read.entries.size(); ++at) {
        for (; word < read.ends[at]; ++word) {
            const ReadWord &w = read.words[word];
            if (verdicts.findOrAddPending(w.key) == Verdict::Unknown)
                background.add(checkedWord(dest.line(read.entries[at]), w), w.key);
        }
    }
}

void DocumentSpelling::Impl::judge(int index, const LineList &source, const LineList &dest,
                                   SpellingFlags &flags)
{
    bool wrong = false, pending = false;
    readEntry(index, source, dest, passSpans,
              [&](std::uint64_t key, WordSpan, std::u16string_view word) {
                  const Verdict verdict = verdictOf(key, word, background);
                  pending = pending || verdict == Verdict::Pending;
                  wrong = verdict == Verdict::Wrong;
                  return !wrong;
              });
    flags.set(index, wrong);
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
    // Started last, when the checker already knows the personal words, so the setup above needs no
    // lock.
    d->worker = std::thread([impl = d.get()] { impl->run(); });
}

DocumentSpelling::~DocumentSpelling()
{
    {
        std::lock_guard<std::mutex> guard(d->lock);
        d->stop = true;
    }
    d->wake.notify_all();
    // The worker uses the members of Impl, so it has to end before they are destroyed; destroying
    // a thread that was not joined would also end the program.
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

// Reports only words already known to be wrong. New words are sent ahead of the pass and missing
// from this result, so the caller asks again once their verdicts are in. The walk does not stop
// early, so every unknown word of the text is queued.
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

// The checker accepts the word for questions still to come, and the verdict is set here so that it
// counts at once. Entries already judged keep their state in the progress until they are judged
// again.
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
    // Without a personal dictionary the word is only ignored, for as long as this object lives.
    if (d->personal)
        d->personal->add(word);
    ignore(word);
}

// Only resets the pass; the reading happens in continueCheck(). The verdicts are kept, so a new
// pass does not ask again about words already judged.
void DocumentSpelling::checkDocument(int visibleFirst, int visibleLast)
{
    d->first = visibleFirst;
    d->last = visibleLast;
    d->position = 0;
    d->passStarted = true;
    // Emptied here because the resize in continueCheck() sets only added elements to false and
    // would keep old marks.
    d->pendingEntries.clear();
    d->anyPending = false;
    d->recheck = false;
}

DocumentSpelling::Pass DocumentSpelling::continueCheck(const LineList &source, const LineList &dest,
                                                       SpellingFlags &flags, int maxEntries)
{
    Impl &impl = *d;
    impl.applyAnswers();
    flags.setActive(true);
    if (!impl.passStarted)
        checkDocument(0, -1);
    const int count = source.count();
    impl.pendingEntries.resize(static_cast<std::size_t>(count));
    int budget = maxEntries;
    while (budget > 0 && impl.position < count) {
        impl.judge(impl.entryAt(impl.position++, count), source, dest, flags);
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
        impl.judge(static_cast<int>(at), source, dest, flags);
        --budget;
    }
    impl.send(std::move(impl.background), false);
    if (impl.recheckPosition < count)
        return Pass::More;
    // Words typed meanwhile may have made entries wait again.
    impl.recheck = false;
    return impl.anyPending ? Pass::Waiting : Pass::Done;
}

void DocumentSpelling::readWholeDocument(const LineList &source, const LineList &dest)
{
    Impl &impl = *d;
    impl.applyAnswers();
    impl.whole.clear();
    // The words go to the dictionary once every entry is read, not while the threads read:
    // Hunspell gives up on a compound word after a time it measures in the process's CPU time
    // (clock()), which many busy threads use up several times as fast as the wall clock.
    readAllEntries(source, dest, [&](ReadEntries &read) {
        impl.askFor(read, dest);
        impl.whole.push_back(std::move(read));
    });
    impl.send(std::move(impl.background), false);
}

void DocumentSpelling::judgeWholeDocument(const LineList &dest, SpellingFlags &flags,
                                          MisspelledWords *words)
{
    Impl &impl = *d;
    waitForVerdicts();
    flags.setActive(true);
    // Nothing changes the verdicts now: the blocks are judged side by side.
    std::vector<ReadEntries> blocks = std::move(impl.whole);
    impl.whole.clear();
    std::vector<JudgedBlock> judged(blocks.size());
    forEachInParallel(blocks.size(), [&](std::size_t block) {
        judgeBlock(blocks[block], dest, impl.verdicts, words != nullptr, judged[block]);
    });
    if (words) {
        words->ends.clear();
        words->text.clear();
    }
    // The blocks hold entries 0, 1, 2 … in order.
    for (std::size_t block = 0; block < blocks.size(); ++block) {
        const ReadEntries &read = blocks[block];
        const JudgedBlock &result = judged[block];
        const std::uint32_t base = words ? static_cast<std::uint32_t>(words->text.size()) : 0;
        for (std::size_t at = 0; at < read.entries.size(); ++at) {
            flags.set(read.entries[at], result.wrong[at] != 0);
            if (words)
                words->ends.push_back(base + result.ends[at]);
        }
        if (words)
            words->text += result.text;
    }
}

void DocumentSpelling::checkWholeDocument(const LineList &source, const LineList &dest,
                                          SpellingFlags &flags, MisspelledWords *words)
{
    readWholeDocument(source, dest);
    judgeWholeDocument(dest, flags, words);
}

std::string DocumentSpelling::misspelledWords(std::u16string_view sourceLine,
                                              std::u16string_view destLine)
{
    d->applyAnswers();
    std::vector<std::u16string> words;
    WordBatch batch;
    d->forEachWord(visibleText(destLine), visibleText(sourceLine), batch,
                   [&words](WordSpan, std::u16string_view word, Verdict verdict) {
                       // Each wrong word is listed once, where it first occurs. Differences in
                       // case count as different words.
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
        // The block ends before applyAnswers(), which takes the same lock; a std::mutex must not
        // be locked twice by one thread.
        std::unique_lock<std::mutex> guard(d->lock);
        d->drained.wait(guard, [this] { return d->queue.empty() && !d->busy; });
    }
    d->applyAnswers();
}

// Applies the same conditions as judge(), so a single entry and the pass agree, but its words go
// ahead of the pass. pending is set first because the early return does not reach
// hasMisspelling().
bool entryMisspelled(DocumentSpelling &spelling, int index, std::u16string_view sourceLine,
                     std::u16string_view destLine, bool &pending)
{
    pending = false;
    if (isHeaderLine(index) || !hasText(sourceLine) || !hasText(destLine))
        return false;
    return spelling.hasMisspelling(visibleText(destLine), visibleText(sourceLine), pending);
}

} // namespace verbalis
