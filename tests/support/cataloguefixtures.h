#ifndef CATALOGUEFIXTURES_H
#define CATALOGUEFIXTURES_H

#include "testfiles.h"

// Desktop files and vCards written by the tests themselves.
namespace CatalogueFixtures {

inline QByteArray card(const QByteArray &properties)
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + properties + "END:VCARD\r\n";
}

using TestFiles::writeFile;

} // namespace CatalogueFixtures

#endif // CATALOGUEFIXTURES_H
