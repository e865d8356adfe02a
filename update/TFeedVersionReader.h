#pragma once
// Reads the version announced by the product's news feed (RSS): the root
// element, its first child element (the channel), the channel's first "item"
// and that item's "ver_velmaro" text.
//
// The feed comes from the network, so the reader trusts nothing in it: a
// document with a DTD is refused before anything else is read (no entity
// declarations, so no entity can expand), and so is any entity reference
// other than XML's five predefined ones.
#include <QString>

class QIODevice;

class TFeedVersionReader {
public:
    // The first item's "ver_velmaro" text, trimmed; the empty text when the
    // channel has no item or the first item has no "ver_velmaro". Throws
    // EVelmaroError when the document is not well-formed XML, has a DTD or
    // refers to an undeclared entity.
    static QString FirstVersion(QIODevice& in);
    // The same for a file. Throws EVelmaroError when it cannot be opened.
    static QString FirstVersionOfFile(const QString& path);
};
