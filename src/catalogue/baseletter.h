#ifndef BASELETTER_H
#define BASELETTER_H

#include <QString>

// The capital Latin letter a user traces for a text's first letter: the same
// for both cases and with or without accents ("émile" gives E). Letters that
// carry their mark inside the glyph rather than on it (Ø, Ł, Đ) give the
// letter they are drawn from, and ligatures their first letter (Æ gives A).
// A text whose first letter has no Latin base letter gives none.
class BaseLetter
{
public:
    // 'A' to 'Z', or '\0' when there is none.
    static char of(const QString &text);

private:
    static char unaccented(QChar letter);
};

#endif // BASELETTER_H
