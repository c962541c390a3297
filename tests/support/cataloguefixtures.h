#ifndef CATALOGUEFIXTURES_H
#define CATALOGUEFIXTURES_H

#include "catalogue/catalogue.h"
#include "testfiles.h"

#include <QSignalSpy>

// Desktop files and vCards written by the tests themselves, and the catalogue
// made of them.
namespace CatalogueFixtures {

inline QByteArray card(const QByteArray &properties)
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + properties + "END:VCARD\r\n";
}

using TestFiles::writeFile;

// The catalogue is built on a thread of its own: most tests look at what its
// first build holds.
[[nodiscard]] inline bool firstBuilt(Catalogue &catalogue)
{
    return catalogue.entries() || QSignalSpy(&catalogue, &Catalogue::rebuilt).wait(30000);
}

} // namespace CatalogueFixtures

#endif // CATALOGUEFIXTURES_H
