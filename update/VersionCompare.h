#pragma once
// Versions are dotted numbers ("1.0.2.6") compared part by part as numbers:
// 1.0.10.0 is newer than 1.0.2.6, and 2.0 is newer than 1.0.2.6. Missing
// trailing parts count as 0, so 1.0 and 1.0.0.0 are the same version.
#include <QString>

#include <vector>

// The parts of a dotted version. Throws EVelmaroError when the text is not
// one or more groups of ASCII digits (at most 9 each) joined by single dots.
std::vector<unsigned> ParseDottedVersion(const QString& version);

// Negative when a is older than b, 0 when equal, positive when newer.
// Throws EVelmaroError as ParseDottedVersion does.
int CompareVersions(const QString& a, const QString& b);
