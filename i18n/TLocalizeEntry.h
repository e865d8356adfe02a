#pragma once
#include <QString>

// One line of the string table: key "=" text. A key starting with
// "BlockFRM" opens a block; the rest of the key is the block's name.
struct TLocalizeEntry {
    QString Key;
    QString Text;
    bool operator==(const TLocalizeEntry&) const = default;
};

// One built-in language: two-letter code and English name ("Russian").
struct TLanguageCode {
    QString Code;
    QString Name;
    bool operator==(const TLanguageCode&) const = default;
};

inline const QString BlockMarkerPrefix = QStringLiteral("BlockFRM");
inline bool IsBlockMarker(const QString& key) { return key.startsWith(BlockMarkerPrefix); }
// "BlockFRMfrmMain" gives "frmMain".
inline QString BlockName(const QString& key) { return key.mid(BlockMarkerPrefix.size()); }
