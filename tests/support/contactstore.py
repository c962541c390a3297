#!/usr/bin/python3
"""Writes contacts into evolution-data-server as the Contacts application
does, through the store's own client library, on the session bus that
DBUS_SESSION_BUS_ADDRESS names.

    contactstore.py add [--book UID] NAME NUMBER...   prints the new contact's UID
    contactstore.py bulk COUNT                         COUNT generated contacts, one call
    contactstore.py number UID NUMBER                  gives the contact this one number
    contactstore.py remove UID
    contactstore.py book NAME enabled|disabled         a new address book; prints its UID
    contactstore.py switch UID enabled|disabled        enables or disables an address book
"""

import sys

import gi

gi.require_version("EDataServer", "1.2")
gi.require_version("EBook", "1.2")
gi.require_version("EBookContacts", "1.2")
from gi.repository import EBook, EBookContacts, EDataServer  # noqa: E402

NONE = EBookContacts.BookOperationFlags.NONE
LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"


def registry():
    return EDataServer.SourceRegistry.new_sync(None)


def client(uid=None):
    sources = registry()
    source = sources.ref_source(uid) if uid else sources.ref_builtin_address_book()
    # A local book never reports itself connected: a second is waited for it.
    return EBook.BookClient.connect_sync(source, 1, None)


def contact(name, numbers):
    card = EBookContacts.Contact.new()
    card.set_property("full-name", name)
    for number in numbers:
        tel = EBookContacts.VCardAttribute.new(None, "TEL")
        tel.add_value(number)
        card.add_attribute(tel)
    return card


def add(arguments):
    book = None
    if arguments[0] == "--book":
        book, arguments = arguments[1], arguments[2:]
    _, uid = client(book).add_contact_sync(contact(arguments[0], arguments[1:]), NONE, None)
    print(uid)


def bulk(count):
    # The same names and numbers as the bench's vCard folder.
    cards = []
    for i in range(1, count + 1):
        letter = LETTERS[i % 26]
        cards.append(contact("Per%d %sson" % (i, letter), ["+44 20 7946 %04d" % i]))
    client().add_contacts_sync(cards, NONE, None)


def number(uid, value):
    book = client()
    _, card = book.get_contact_sync(uid, None)
    card.remove_attributes(None, "TEL")
    tel = EBookContacts.VCardAttribute.new(None, "TEL")
    tel.add_value(value)
    card.add_attribute(tel)
    book.modify_contact_sync(card, NONE, None)


def remove(uid):
    client().remove_contact_by_uid_sync(uid, NONE, None)


def new_book(name, state):
    sources = registry()
    source = EDataServer.Source.new(None, None)
    source.set_display_name(name)
    source.set_parent("local-stub")
    source.get_extension(EDataServer.SOURCE_EXTENSION_ADDRESS_BOOK).set_backend_name("local")
    source.set_enabled(state == "enabled")
    sources.commit_source_sync(source, None)
    print(source.get_uid())


def switch(uid, state):
    source = registry().ref_source(uid)
    source.set_enabled(state == "enabled")
    source.write_sync(None)


def main(arguments):
    command, rest = arguments[0], arguments[1:]
    if command == "add":
        add(rest)
    elif command == "bulk":
        bulk(int(rest[0]))
    elif command == "number":
        number(rest[0], rest[1])
    elif command == "remove":
        remove(rest[0])
    elif command == "book":
        new_book(rest[0], rest[1])
    elif command == "switch":
        switch(rest[0], rest[1])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
