// Shared text generators for the benchmarks: realistic multilingual user-interface texts.
#include "support/BenchText.h"

#include "document/LineList.h"

#include <cstdlib>
#include <random>

namespace verbalis::bench
{

// Typical user-interface texts, composed. Each inner list is one language.
const std::vector<std::vector<std::u16string>> &uiPhrases()
{
    // Built once, on the first call, and shared by reference afterwards. languageFileLines takes
    // random draws modulo the size of the outer list and of the chosen inner list, so none of them
    // may be empty; adding, removing or reordering phrases changes the lines it generates.
    static const std::vector<std::vector<std::u16string>> all = {
        {u"Open File", u"Save As...", u"Could not save the file \"%1\".", u"E&xit", u"Settings",
         u"&Edit", u"Find next", u"Show empty lines", u"Go to line",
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
        {u"打开文件", u"另存为…", u"无法保存文件“%1”。", u"退出", u"设置", u"查找下一个", u"转到行",
         u"显示空行", u"文档已修改。是否保存更改？", u"选择字体"},
        {u"파일 열기", u"다른 이름으로 저장…", u"파일 \"%1\"을(를) 저장할 수 없습니다.", u"끝내기",
         u"설정", u"다음 찾기", u"줄로 이동", u"빈 줄 표시",
         u"문서가 수정되었습니다. 변경 내용을 저장하시겠습니까?", u"글꼴 선택"},
        {u"Mở tệp", u"Lưu thành…", u"Không thể lưu tệp “%1”.", u"Thoát", u"Cài đặt", u"Tìm tiếp",
         u"Đi tới dòng", u"Hiện các dòng trống", u"Tài liệu đã được sửa đổi. Lưu các thay đổi?",
         u"Chọn phông chữ"},
    };
    return all;
}

std::size_t benchLineCount()
{
    const char *value = std::getenv("VERBALIS_BENCH_LINES");
    // An unset variable gives the default. One that is set but empty or not a number gives 0, and
    // parsing stops at the first non-digit, so "250k" gives 250.
    return value ? std::strtoul(value, nullptr, 10) : 1000000;
}

std::vector<std::u16string> languageFileLines(std::size_t count, char16_t marker)
{
    // The fixed seed makes runs comparable: the same count and marker give the same lines, and a
    // smaller count gives the first lines of a larger one.
    std::mt19937 random(4321);
    const auto &languages = uiPhrases();
    std::vector<std::u16string> lines;
    lines.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Drawn once per line, so the phrases of one line never mix languages.
        const auto &language = languages[random() % languages.size()];
        std::u16string line(1, marker);
        // The remainder is 0 to 2, so a line gets one to three phrases: a draw of 5 leaves 2 and
        // gives three. The same phrase may come up twice.
        for (unsigned n = 1 + random() % 3; n > 0; --n) {
            // At size 1 the line holds only the marker, which the first phrase follows directly;
            // later phrases are set off by a space, as in "AOpen File Settings".
            if (line.size() > 1)
                line += u' ';
            line += language[random() % language.size()];
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::size_t writeLanguageFile(const std::vector<std::u16string> &lines, const std::string &path)
{
    LineList list(1252);
    for (const auto &line : lines)
        list.append(line);
    list.saveToFile(path);
    // The size comes from converting the whole list once more in memory, not from asking the file
    // system, so a call costs that conversion on top of the save.
    return list.toBytes().size();
}

} // namespace verbalis::bench
