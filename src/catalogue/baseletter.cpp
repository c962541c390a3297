#include "catalogue/baseletter.h"

namespace {

// Capitals that no decomposition takes back to a Latin letter, with the
// letter each is read as. Thorn is "th" wherever it is written out in Latin
// letters (Þór, Thor); eth and the crossed D are both written out as "d".
struct Undecomposed
{
    char16_t letter;
    char base;
};

constexpr Undecomposed Table[] = {
    { u'\u00c6', 'A' }, // Æ
    { u'\u00d0', 'D' }, // Ð
    { u'\u00d8', 'O' }, // Ø
    { u'\u00de', 'T' }, // Þ
    { u'\u00df', 'S' }, // ß, which has no single capital of its own in Qt's case mapping
    { u'\u0110', 'D' }, // Đ
    { u'\u0126', 'H' }, // Ħ
    { u'\u0132', 'I' }, // Ĳ, as in IJsselmeer
    { u'\u0141', 'L' }, // Ł
    { u'\u014a', 'N' }, // Ŋ
    { u'\u0152', 'O' }, // Œ
    { u'\u0166', 'T' }, // Ŧ
    { u'\u1e9e', 'S' }, // ẞ
};

} // namespace

char BaseLetter::of(const QString &text)
{
    if (text.isEmpty() || text.at(0).isSurrogate())
        return '\0';
    const QString decomposed = QString(text.at(0)).normalized(QString::NormalizationForm_D);
    return unaccented(decomposed.at(0).toUpper());
}

char BaseLetter::unaccented(QChar letter)
{
    if (letter >= QLatin1Char('A') && letter <= QLatin1Char('Z'))
        return static_cast<char>(letter.unicode());
    for (const Undecomposed &entry : Table) {
        if (entry.letter == letter.unicode())
            return entry.base;
    }
    return '\0';
}
