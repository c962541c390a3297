#ifndef DISPLAYTEXT_H
#define DISPLAYTEXT_H

#include <QString>

#include <string>

// The bytes of a desktop entry or a contact as the user reads them. Desktop
// files are UTF-8, as desktops write them; bytes that are not UTF-8 still
// show, one character each (Latin-1). Text goes back as UTF-8, so UTF-8
// names survive the trip unchanged.
class DisplayText
{
public:
    static QString fromBytes(const std::string &bytes);
    static std::string toBytes(const QString &text);
};

#endif // DISPLAYTEXT_H
