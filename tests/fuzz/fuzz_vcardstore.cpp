#include "platform/vcardcontactstore.h"

#include "fuzzsupport.h"

using FuzzSupport::expect;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::start(argc, argv);
    qputenv("ZINTARO_CONTACTS_DIR", QFile::encodeName(FuzzSupport::folder()));
    return 0;
}

// Whatever the card holds, a contact with a number can be listed by a name.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzSupport::writeInput(QStringLiteral("card.vcf"), data, size);
    const VCardContactStore store;
    expect(store.folder() == FuzzSupport::folder());
    for (const ContactCard &contact : store.contacts()) {
        if (!contact.numbers.isEmpty())
            expect(!contact.name.isEmpty());
    }
    return 0;
}
