// Reading the ampersands of a text.
#include "document/Accelerator.h"

namespace verbalis
{

int acceleratorCount(std::u16string_view text)
{
    int count = 0;
    forEachAmpersand(text, [&count](Ampersand ampersand) {
        // The comparison adds 1 or 0: "&File" counts 1, "Salz && Pfeffer" 0.
        count += ampersand.kind == AmpersandKind::Accelerator;
    });
    return count;
}

std::u16string shownText(std::u16string_view text)
{
    std::u16string shown;
    shown.reserve(text.size());
    // The first character not yet copied. In "&Save && exit" it goes from 0 to 1, then to 8 after
    // "Save " and "&" are appended; the tail " exit" completes "Save & exit".
    std::size_t from = 0;
    forEachAmpersand(text, [&](Ampersand ampersand) {
        shown.append(text.substr(from, ampersand.position - from));
        switch (ampersand.kind) {
        case AmpersandKind::Accelerator:
            from = ampersand.position + 1;
            break;
        case AmpersandKind::Doubled:
            shown += u'&';
            from = ampersand.position + 2;
            break;
        case AmpersandKind::Text:
            // Stays on the "&" itself, so the next append copies it with the text that follows.
            from = ampersand.position;
            break;
        }
    });
    shown.append(text.substr(from));
    return shown;
}

} // namespace verbalis
