/*
 * Parses dotted decimal versions and orders them part by part.
 */
#include "VersionCompare.h"

#include "VelmaroError.h"

#include <QStringList>

#include <algorithm>

std::vector<unsigned> ParseDottedVersion(const QString& version)
{
    std::vector<unsigned> parts;
    const QStringList groups = version.split(QLatin1Char('.'));
    // Each group must be 1 to 9 ASCII digits; "", "1..2" and "1.0a" throw.
    for (const QString& g : groups) {
        // Nine digits keep every part below 2^32; a feed has no business with more.
        if (g.isEmpty() || g.size() > 9 ||
            !std::all_of(g.begin(), g.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }))
            throw EVelmaroError("not a version of dotted numbers: \"" + version.left(64).toStdString() + "\"");
        parts.push_back(g.toUInt());
    }
    return parts;
}

int CompareVersions(const QString& a, const QString& b)
{
    const std::vector<unsigned> pa = ParseDottedVersion(a);
    const std::vector<unsigned> pb = ParseDottedVersion(b);
    const std::size_t n = std::max(pa.size(), pb.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned x = i < pa.size() ? pa[i] : 0;
        const unsigned y = i < pb.size() ? pb[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}
