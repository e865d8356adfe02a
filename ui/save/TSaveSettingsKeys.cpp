#include "TSaveSettingsKeys.h"

#include <TmdVelmaroWorkValue.h>

#include <array>
#include <variant>

namespace {

using IntField = int TVelmaroWorkValue::*;
using BoolField = bool TVelmaroWorkValue::*;
using TextField = QString TVelmaroWorkValue::*;

// One save key: its name, its field and its default. The format key is
// handled apart, since its value maps to FSaveFileEXT.
struct SaveKey {
    const char* name;
    std::variant<IntField, BoolField, TextField> field;
    const char* fallback;
};

const std::array<SaveKey, 16> kSaveKeys{{
    {"SaveMultiPagePDF", &TVelmaroWorkValue::FSaveMultiPagePDF, "TRUE"},
    {"SaveSizePaperPDF", &TVelmaroWorkValue::FSaveSizePaperPDF, "Auto"},
    {"SaveColorPaperPDF", &TVelmaroWorkValue::FSaveColorPaperPDF, "1"},
    {"SaveBlackTresholdPDF", &TVelmaroWorkValue::FSaveBlackTresholdPDF, "172"},
    {"SaveCompressPDF", &TVelmaroWorkValue::FSaveCompressPDF, "1"},
    {"SaveMultiPageTIFF", &TVelmaroWorkValue::FSaveMultiPageTIFF, "TRUE"},
    {"SaveColorPaperTIFF", &TVelmaroWorkValue::FSaveColorPaperTIFF, "1"},
    {"SaveBlackTresholdTIFF", &TVelmaroWorkValue::FSaveBlackTresholdTIFF, "172"},
    {"SaveDPITIFF", &TVelmaroWorkValue::FSaveDPITIFF, "3"},
    {"SaveCompressTIFF", &TVelmaroWorkValue::FSaveCompressTIFF, "1"},
    {"SaveQualityJPEG", &TVelmaroWorkValue::FSaveQualityJPEG, "1"},
    {"SaveColorPaperJPEG", &TVelmaroWorkValue::FColorPaperJPEG, "1"},
    {"SaveBlackTresholdJPEG", &TVelmaroWorkValue::FBlackTresholdJPEG, "172"},
    {"SaveDPIJPEG", &TVelmaroWorkValue::FSaveDPIJPEG, "3"},
    {"SaveColorPaperPNG", &TVelmaroWorkValue::FSaveColorPaperPNG, "1"},
    {"SaveBlackTresholdPNG", &TVelmaroWorkValue::FSaveBlackTresholdPNG, "172"},
}};

const char* const kFormatKey = "SaveFileEXT";
const char* const kOcrKey = "SaveOcrPDF";
const char* const kOcrLanguagesKey = "SaveOcrLanguages";
const char* const kOcrLanguagesDefault = "eng";
const char* const kMethodKey = "SaveBlackWhiteMethod";
const char* const kScanCheckKeys[] = {"chkitemFeederEnabled", "chkitemDuplexScanning", "chkitemShowScannerDialog",
                                      "chkitemVisibleDialog"};

QString Key(const char* name) { return QString::fromLatin1(name); }

template <class F>
void ForEachSaveKey(F&& f)
{
    for (const SaveKey& k : kSaveKeys)
        f(k);
}

} // namespace

QStringList TSaveSettingsKeys::KeyNames()
{
    QStringList names{QStringLiteral("curResolution"), QStringLiteral("curColor")};
    for (const char* k : kScanCheckKeys)
        names << Key(k);
    names << Key(kFormatKey);
    ForEachSaveKey([&](const SaveKey& k) { names << Key(k.name); });
    names << Key(kOcrKey) << Key(kOcrLanguagesKey) << Key(kMethodKey);
    return names;
}

int TSaveSettingsKeys::ReadInt(const TParamsList& list, const QString& key, int fallback)
{
    const QString value = list.Values(key);
    bool ok = false;
    const int n = value.trimmed().toInt(&ok, 10);
    return ok ? n : fallback;
}

bool TSaveSettingsKeys::ReadCheck(const TParamsList& list, const QString& key)
{
    return list.Values(key).trimmed() == QLatin1String("1");
}

TScanPanelSettings TSaveSettingsKeys::ReadScanKeys(const TmdVelmaroWorkValue& wv)
{
    const TParamsList& list = wv.paramsINI();
    TScanPanelSettings s;
    s.Resolution = ReadInt(list, QStringLiteral("curResolution"), 200);
    s.Color = ReadInt(list, QStringLiteral("curColor"), 1);
    s.FeederEnabled = ReadCheck(list, Key(kScanCheckKeys[0]));
    s.DuplexScanning = ReadCheck(list, Key(kScanCheckKeys[1]));
    s.ShowScannerDialog = ReadCheck(list, Key(kScanCheckKeys[2]));
    s.VisibleDialog = ReadCheck(list, Key(kScanCheckKeys[3]));
    return s;
}

TSaveFormat TSaveSettingsKeys::ReadSaveKeys(TmdVelmaroWorkValue& wv)
{
    const TParamsList& list = wv.paramsINI();
    ForEachSaveKey([&](const SaveKey& k) {
        const QString name = Key(k.name);
        const QString stored = list.Values(name);
        const QString value = IsBlank(stored) ? Key(k.fallback) : stored;
        if (auto f = std::get_if<IntField>(&k.field))
            wv.*(*f) = ReadInt(list, name, Key(k.fallback).toInt());
        else if (auto f = std::get_if<BoolField>(&k.field))
            wv.*(*f) = TVelmaroWorkValue::StrToBoolean(value);
        else if (auto f = std::get_if<TextField>(&k.field))
            wv.*(*f) = value;
    });

    TSaveFormat format = TSaveFormat::PDF;
    TSaveOptionLists::FormatFromKeyValue(list.Values(Key(kFormatKey)), format);
    return format;
}

void TSaveSettingsKeys::WriteKeys(TmdVelmaroWorkValue& wv, const TScanPanelSettings& scan)
{
    TParamsList& list = wv.paramsINI();
    list.SetValues(QStringLiteral("curResolution"), QString::number(scan.Resolution));
    list.SetValues(QStringLiteral("curColor"), QString::number(scan.Color));
    const bool checks[] = {scan.FeederEnabled, scan.DuplexScanning, scan.ShowScannerDialog, scan.VisibleDialog};
    for (int i = 0; i < 4; ++i)
        list.SetValues(Key(kScanCheckKeys[i]), CheckValue(checks[i]));

    TSaveFormat format;
    if (TSaveOptionLists::FormatFromExt(wv.FSaveFileEXT, format))
        list.SetValues(Key(kFormatKey), TSaveOptionLists::FormatKeyValue(format));

    ForEachSaveKey([&](const SaveKey& k) {
        const QString name = Key(k.name);
        if (auto f = std::get_if<IntField>(&k.field))
            list.SetValues(name, QString::number(wv.*(*f)));
        else if (auto f = std::get_if<BoolField>(&k.field))
            list.SetValues(name, wv.*(*f) ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        else if (auto f = std::get_if<TextField>(&k.field))
            list.SetValues(name, wv.*(*f));
    });
}

TSaveSettingsKeys::TOcrChoice TSaveSettingsKeys::ReadOcrKeys(const TmdVelmaroWorkValue& wv)
{
    const TParamsList& list = wv.paramsINI();
    TOcrChoice choice;
    choice.On = TVelmaroWorkValue::StrToBoolean(list.Values(Key(kOcrKey)).trimmed());
    const QString languages = list.Values(Key(kOcrLanguagesKey));
    choice.Languages = (IsBlank(languages) ? Key(kOcrLanguagesDefault) : languages.trimmed())
                           .split(QLatin1Char('+'), Qt::SkipEmptyParts);
    for (QString& code : choice.Languages)
        code = code.trimmed();
    return choice;
}

void TSaveSettingsKeys::WriteOcrKeys(TmdVelmaroWorkValue& wv, const TOcrChoice& choice)
{
    TParamsList& list = wv.paramsINI();
    list.SetValues(Key(kOcrKey), choice.On ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    list.SetValues(Key(kOcrLanguagesKey), choice.Languages.join(QLatin1Char('+')));
}

bool TSaveSettingsKeys::ReadAdaptiveKey(const TmdVelmaroWorkValue& wv)
{
    return wv.paramsINI().Values(Key(kMethodKey)).trimmed().compare(QLatin1String("ADAPTIVE"), Qt::CaseInsensitive) == 0;
}

void TSaveSettingsKeys::WriteAdaptiveKey(TmdVelmaroWorkValue& wv, bool adaptive)
{
    wv.paramsINI().SetValues(Key(kMethodKey), adaptive ? QStringLiteral("ADAPTIVE") : QStringLiteral("THRESHOLD"));
}

bool TSaveSettingsKeys::ReadMultiPagePDFCheck(const TmdVelmaroWorkValue& wv)
{
    return wv.paramsINI().Values(QStringLiteral("SaveMultiPagePDF")) == QLatin1String("1");
}
