#include "TLocalizer.h"

#include "BuiltinStrings.h"
#include "InstallFolder.h"
#include "TLanguageFile.h"
#include "VelmaroError.h"

// Language names are ASCII; a plain upper-casing keeps them comparable the
// same way whatever the user's locale.
static QString AsciiUpper(const QString& text)
{
    QString upper = text;
    for (QChar& c : upper)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 0x20);
    return upper;
}

TLocalizer::TLocalizer()
{
    LoadDefaultLocalize();
}

void TLocalizer::LoadDefaultLocalize()
{
    FStrings = BuiltinLocalizeStrings();
    FCodes = BuiltinLanguageCodes();
    FIndex.clear();
    for (int i = 0; i < int(FStrings.size()); ++i) {
        const QString folded = FStrings[i].Key.toCaseFolded();
        if (!FIndex.contains(folded)) FIndex.insert(folded, i);
    }
}

int TLocalizer::IndexOf(const QString& key) const
{
    return FIndex.value(key.toCaseFolded(), -1);
}

QString TLocalizer::LocalizeText(const QString& key) const
{
    const int i = IndexOf(key);
    return i < 0 ? QString() : FStrings[i].Text;
}

QString TLocalizer::LanguageFilePath(const QString& name) const
{
    const QString prefix = GetInstallFolder() + QStringLiteral("/Lang/language.");
    if (name.isEmpty()) return prefix;
    const QString wanted = AsciiUpper(name);
    for (const TLanguageCode& code : FCodes)
        if (AsciiUpper(code.Name) == wanted) return prefix + code.Code;
    return {};
}

QString TLocalizer::LanguageNameForCode(const QString& code) const
{
    for (const TLanguageCode& c : FCodes)
        if (c.Code.compare(code, Qt::CaseInsensitive) == 0) return c.Name;
    return {};
}

QString TLocalizer::LanguageCodeForName(const QString& name) const
{
    for (const TLanguageCode& c : FCodes)
        if (c.Name == name) return c.Code;
    return {};
}

void TLocalizer::ApplyLanguageFile(const TLanguageFile& file)
{
    for (const QString& line : file.Lines()) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) continue;
        const QString key = line.left(eq);
        // The first line of a key gives the value for all its lines.
        const QString value = file.Value(key);
        if (value.isEmpty()) continue;
        const int i = IndexOf(key);
        if (i < 0) continue;  // a language file cannot add keys
        FStrings[i].Text = TLanguageFile::UnquoteValue(value);
    }
}

bool TLocalizer::LoadLanguage(const QString& curLang, QString* error)
{
    LoadDefaultLocalize();
    const QString path = LanguageFilePath(curLang);
    if (path.isEmpty()) {
        if (error) *error = QStringLiteral("no language file for \"%1\"").arg(curLang);
        return false;
    }
    try {
        ApplyLanguageFile(TLanguageFile::Load(path));
    } catch (const EVelmaroError& e) {
        if (error) *error = QString::fromStdString(e.what());
        return false;
    }
    // The image pack's language plug-in has no counterpart here, so there is
    // nothing further to switch.
    return true;
}

TLocalizer& Localizer()
{
    static TLocalizer table;
    return table;
}

QString LocalizeText(const QString& key) { return Localizer().LocalizeText(key); }
void LoadDefaultLocalize() { Localizer().LoadDefaultLocalize(); }
bool LoadLanguage(const QString& curLang, QString* error) { return Localizer().LoadLanguage(curLang, error); }
QString LanguageFilePath(const QString& name) { return Localizer().LanguageFilePath(name); }
