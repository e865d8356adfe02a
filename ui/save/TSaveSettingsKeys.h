#pragma once
// The params.ini keys of the save card and of the scan card's choices stored
// with it: each key's default and value form. Keys are read into and written
// from the settings object's fields; the in-memory list (paramsINI) does the
// case-insensitive matching.
//
// Value forms: integers in decimal; "TRUE"/"FALSE" for the save card's
// booleans; "1"/"0" for the scan check items; "PDF", "TIF", "JPEG" or "PNG"
// for the format; the paper-size name as text. A blank value (missing, or
// empty after trimming) takes the key's default. An integer key whose value
// is not a whole number is treated as blank.
#include "TSaveOptionLists.h"
#include "TScanPanelSettings.h"

#include <QString>
#include <QStringList>

class TmdVelmaroWorkValue;
class TParamsList;

class TSaveSettingsKeys {
public:
    // Every key this class reads and writes, in the order they are written.
    static QStringList KeyNames();

    // The scan card's keys (curResolution, curColor, four check items).
    static TScanPanelSettings ReadScanKeys(const TmdVelmaroWorkValue& wv);
    // The save keys into their fields (defaults for blank keys); returns the
    // format SaveFileEXT names (PDF when blank or unknown).
    static TSaveFormat ReadSaveKeys(TmdVelmaroWorkValue& wv);
    // All keys: the scan choices, then the save fields in table order.
    // SaveFileEXT keeps its stored value when FSaveFileEXT names no format.
    static void WriteKeys(TmdVelmaroWorkValue& wv, const TScanPanelSettings& scan);

    // Text recognition: SaveOcrPDF (off by default) and SaveOcrLanguages
    // ("eng" by default; the card ticks only what is installed).
    struct TOcrChoice {
        bool On = false;
        QStringList Languages;
    };
    static TOcrChoice ReadOcrKeys(const TmdVelmaroWorkValue& wv);
    static void WriteOcrKeys(TmdVelmaroWorkValue& wv, const TOcrChoice& choice);
    // How pages become black and white, for every format: SaveBlackWhiteMethod
    // "THRESHOLD" (the default; anything else but "ADAPTIVE") or "ADAPTIVE".
    static bool ReadAdaptiveKey(const TmdVelmaroWorkValue& wv);
    static void WriteAdaptiveKey(TmdVelmaroWorkValue& wv, bool adaptive);

    // The start-up rule for the one-file box: "SaveMultiPagePDF" is exactly "1".
    static bool ReadMultiPagePDFCheck(const TmdVelmaroWorkValue& wv);

    // Value forms, shared with the save dialog's keys.
    static bool IsBlank(const QString& value) { return value.trimmed().isEmpty(); }
    static int ReadInt(const TParamsList& list, const QString& key, int fallback);
    static bool ReadCheck(const TParamsList& list, const QString& key); // "1" after trimming
    static QString CheckValue(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }
};
