// Speed of the line normaliser on composed and decomposed multilingual texts, beside ICU's.
#include "document/Normalization.h"
#include "document/generated/NormalizationData.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#ifdef VERBALIS_HAVE_ICU
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#endif

namespace {

// Typical user-interface texts, composed. Each inner list is one language.
const std::vector<std::vector<std::u16string>> &phrases()
{
    static const std::vector<std::vector<std::u16string>> all = {
        {u"Open File", u"Save As...", u"Could not save the file \"%1\".", u"E&xit",
         u"Settings", u"&Edit", u"Find next", u"Show empty lines", u"Go to line",
         u"The document has been modified. Save changes?"},
        {u"Datei öffnen", u"Speichern unter …", u"Die Datei „%1“ konnte nicht gespeichert werden.",
         u"Beenden", u"Einstellungen", u"Größe ändern", u"Schließen", u"Übersetzung prüfen",
         u"Änderungen verwerfen?", u"Schriftart wählen"},
        {u"Ouvrir le fichier", u"Enregistrer sous…", u"Impossible d'enregistrer « %1 ».",
         u"Quitter", u"Préférences", u"Aperçu avant impression", u"Élément sélectionné",
         u"Rechercher la suivante", u"À propos de…", u"Paramètres généraux"},
        {u"Otwórz plik", u"Zapisz jako…", u"Nie można zapisać pliku „%1”.", u"Zakończ",
         u"Ustawienia języka", u"Znajdź następny", u"Przejdź do wiersza", u"Pokaż puste wiersze",
         u"Zmieniono dokument. Zapisać zmiany?", u"Wybierz czcionkę"},
        {u"Открыть файл", u"Сохранить как…", u"Не удалось сохранить файл «%1».", u"Выход",
         u"Настройки", u"Найти далее", u"Перейти к строке", u"Показать пустые строки",
         u"Документ изменён. Сохранить изменения?", u"Выбрать шрифт"},
        {u"Άνοιγμα αρχείου", u"Αποθήκευση ως…", u"Δεν ήταν δυνατή η αποθήκευση του «%1».",
         u"Έξοδος", u"Ρυθμίσεις", u"Εύρεση επόμενου", u"Μετάβαση στη γραμμή",
         u"Εμφάνιση κενών γραμμών", u"Το έγγραφο τροποποιήθηκε. Αποθήκευση αλλαγών;",
         u"Επιλογή γραμματοσειράς"},
        {u"ファイルを開く", u"名前を付けて保存…", u"ファイル「%1」を保存できませんでした。",
         u"終了", u"設定", u"次を検索", u"指定行へ移動", u"空の行を表示",
         u"ドキュメントが変更されました。保存しますか？", u"フォントの選択"},
        {u"打开文件", u"另存为…", u"无法保存文件“%1”。", u"退出", u"设置", u"查找下一个",
         u"转到行", u"显示空行", u"文档已修改。是否保存更改？", u"选择字体"},
        {u"파일 열기", u"다른 이름으로 저장…", u"파일 \"%1\"을(를) 저장할 수 없습니다.",
         u"끝내기", u"설정", u"다음 찾기", u"줄로 이동", u"빈 줄 표시",
         u"문서가 수정되었습니다. 변경 내용을 저장하시겠습니까?", u"글꼴 선택"},
        {u"Mở tệp", u"Lưu thành…", u"Không thể lưu tệp “%1”.", u"Thoát", u"Cài đặt",
         u"Tìm tiếp", u"Đi tới dòng", u"Hiện các dòng trống",
         u"Tài liệu đã được sửa đổi. Lưu các thay đổi?", u"Chọn phông chữ"},
    };
    return all;
}

// Full canonical decomposition with canonical ordering, from the same tables.
std::u16string decompose(const std::u16string &text)
{
    using namespace verbalis::nfdata;
    std::u16string out;
    for (char16_t unit : text) {
        const unsigned syllable = unit - 0xAC00u;
        if (syllable < 11172) {
            out += char16_t(0x1100 + syllable / 588);
            out += char16_t(0x1161 + syllable % 588 / 28);
            if (syllable % 28)
                out += char16_t(0x11A7 + syllable % 28);
        } else if (const unsigned offset = decompositionOffset(unit)) {
            out.append(kDecompositionPool + offset + 1, kDecompositionPool[offset]);
        } else {
            out += unit;
        }
    }
    const auto byClass = [](char16_t a, char16_t b) {
        return combiningClass(a) < combiningClass(b);
    };
    for (std::size_t i = 0; i < out.size();) {
        std::size_t j = i;
        while (j < out.size() && combiningClass(out[j]) != 0)
            ++j;
        std::stable_sort(out.begin() + i, out.begin() + j, byClass);
        i = j + 1;
    }
    return out;
}

struct Corpus
{
    std::vector<std::u16string> composed;
    std::vector<std::u16string> decomposed;
    std::size_t composedUnits = 0;
    std::size_t decomposedUnits = 0;
};

std::size_t lineCount()
{
    const char *value = std::getenv("VERBALIS_BENCH_LINES");
    return value ? std::strtoul(value, nullptr, 10) : 1000000;
}

// Lines of one to three phrases of one language, as a language file holds them, after a marker.
const Corpus &corpus()
{
    static const Corpus corpus = [] {
        Corpus c;
        std::mt19937 random(1234);
        const auto &languages = phrases();
        const std::size_t count = lineCount();
        c.composed.reserve(count);
        c.decomposed.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const auto &language = languages[random() % languages.size()];
            std::u16string line = u"#";
            for (unsigned n = 1 + random() % 3; n > 0; --n) {
                if (line.size() > 1)
                    line += u' ';
                line += language[random() % language.size()];
            }
            c.decomposed.push_back(decompose(line));
            c.composedUnits += line.size();
            c.decomposedUnits += c.decomposed.back().size();
            c.composed.push_back(std::move(line));
        }
        return c;
    }();
    return corpus;
}

const std::vector<std::u16string> &linesOf(bool decomposed)
{
    return decomposed ? corpus().decomposed : corpus().composed;
}

void count(benchmark::State &state, bool decomposed)
{
    const Corpus &c = corpus();
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(c.composed.size()));
    const std::size_t units = decomposed ? c.decomposedUnits : c.composedUnits;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(2 * units));
}

// What the loader does: copy the line into its own string and normalise that in place.
void verbalisNormalize(benchmark::State &state, bool decomposed)
{
    const auto &lines = linesOf(decomposed);
    for (auto _ : state) {
        for (const std::u16string &line : lines) {
            std::u16string copy(line);
            verbalis::normalize(copy);
            benchmark::DoNotOptimize(copy.data());
        }
    }
    count(state, decomposed);
}

// The copy alone, to show how much of each figure is the copy.
void copyOnly(benchmark::State &state, bool decomposed)
{
    const auto &lines = linesOf(decomposed);
    for (auto _ : state) {
        for (const std::u16string &line : lines) {
            std::u16string copy(line);
            benchmark::DoNotOptimize(copy.data());
        }
    }
    count(state, decomposed);
}

BENCHMARK_CAPTURE(copyOnly, composed, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(verbalisNormalize, composed, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(copyOnly, decomposed, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(verbalisNormalize, decomposed, true)->Unit(benchmark::kMillisecond);

#ifdef VERBALIS_HAVE_ICU

const icu::Normalizer2 &icuNfc()
{
    UErrorCode error = U_ZERO_ERROR;
    const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(error);
    if (U_FAILURE(error) || !nfc)
        std::abort();
    return *nfc;
}

void icuCopyOnly(benchmark::State &state, bool decomposed)
{
    const auto &lines = linesOf(decomposed);
    for (auto _ : state) {
        for (const std::u16string &line : lines) {
            icu::UnicodeString copy(line.data(), std::int32_t(line.size()));
            benchmark::DoNotOptimize(copy.getBuffer());
        }
    }
    count(state, decomposed);
}

// How a caller uses ICU for mostly normal text: a quick check, and normalise only when needed.
void icuQuickCheckThenNormalize(benchmark::State &state, bool decomposed)
{
    const auto &lines = linesOf(decomposed);
    const icu::Normalizer2 &nfc = icuNfc();
    for (auto _ : state) {
        for (const std::u16string &line : lines) {
            icu::UnicodeString copy(line.data(), std::int32_t(line.size()));
            UErrorCode error = U_ZERO_ERROR;
            if (nfc.quickCheck(copy, error) != UNORM_YES)
                copy = nfc.normalize(copy, error);
            benchmark::DoNotOptimize(copy.getBuffer());
        }
    }
    count(state, decomposed);
}

void icuNormalize(benchmark::State &state, bool decomposed)
{
    const auto &lines = linesOf(decomposed);
    const icu::Normalizer2 &nfc = icuNfc();
    for (auto _ : state) {
        for (const std::u16string &line : lines) {
            icu::UnicodeString copy(line.data(), std::int32_t(line.size()));
            UErrorCode error = U_ZERO_ERROR;
            copy = nfc.normalize(copy, error);
            benchmark::DoNotOptimize(copy.getBuffer());
        }
    }
    count(state, decomposed);
}

BENCHMARK_CAPTURE(icuCopyOnly, composed, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(icuQuickCheckThenNormalize, composed, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(icuNormalize, composed, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(icuCopyOnly, decomposed, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(icuQuickCheckThenNormalize, decomposed, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(icuNormalize, decomposed, true)->Unit(benchmark::kMillisecond);

#endif

// Both inputs must be what they claim to be, and both normalisers must agree on them (none of
// these texts touches what changed after Unicode 3.0).
void checkCorpus(benchmark::State &state)
{
    const Corpus &c = corpus();
    std::size_t notComposed = 0;
    std::size_t disagreeing = 0;
    std::size_t changed = 0;
    for (std::size_t i = 0; i < c.composed.size(); ++i) {
        changed += c.composed[i] != c.decomposed[i];
        notComposed += !verbalis::isNormalized(c.composed[i]);
        disagreeing += verbalis::normalized(c.decomposed[i]) != c.composed[i];
    }
#ifdef VERBALIS_HAVE_ICU
    const icu::Normalizer2 &nfc = icuNfc();
    for (std::size_t i = 0; i < c.composed.size(); ++i) {
        UErrorCode error = U_ZERO_ERROR;
        const icu::UnicodeString decomposed(c.decomposed[i].data(),
                                            std::int32_t(c.decomposed[i].size()));
        const icu::UnicodeString composed(c.composed[i].data(),
                                          std::int32_t(c.composed[i].size()));
        disagreeing += nfc.normalize(decomposed, error) != composed;
    }
#endif
    for (auto _ : state)
        benchmark::DoNotOptimize(notComposed);
    state.counters["lines"] = double(c.composed.size());
    state.counters["changedDecomposed"] = double(changed);
    state.counters["notComposed"] = double(notComposed);
    state.counters["disagreeing"] = double(disagreeing);
}

BENCHMARK(checkCorpus)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
