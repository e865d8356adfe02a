#include "TCleanupChoice.h"

#include "TParamsList.h"

namespace {

const QString kDeskewKey = QStringLiteral("CleanupDeskew");
const QString kUprightKey = QStringLiteral("CleanupUpright");
const QString kBlankKey = QStringLiteral("CleanupFlagBlank");

bool Chosen(const TParamsList& params, const QString& key)
{
    const QString value = params.Values(key).trimmed();
    return value.isEmpty() || value == QLatin1String("1");
}

QString Bit(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

} // namespace

TCleanupSettings TCleanupChoice::Settings() const
{
    TCleanupSettings s;
    s.Deskew = Deskew;
    s.Upright = Upright;
    s.Blank = FlagBlank ? TBlankMode::Flag : TBlankMode::Keep;
    return s;
}

TCleanupChoice TCleanupChoice::Load(const TParamsList& params)
{
    TCleanupChoice c;
    c.Deskew = Chosen(params, kDeskewKey);
    c.Upright = Chosen(params, kUprightKey);
    c.FlagBlank = Chosen(params, kBlankKey);
    return c;
}

void TCleanupChoice::Store(TParamsList& params) const
{
    params.SetValues(kDeskewKey, Bit(Deskew));
    params.SetValues(kUprightKey, Bit(Upright));
    params.SetValues(kBlankKey, Bit(FlagBlank));
}
