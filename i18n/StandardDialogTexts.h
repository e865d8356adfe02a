#pragma once
// Texts for the buttons and captions of the standard message boxes. The GUI
// applies them to QMessageBox and the standard dialog buttons.
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class TLocalizer;

// The 24 keys in the order they are applied: four captions (Warning, Error,
// Information, Confirm), the message-box buttons and help texts, then the
// buttons of other dialogs.
const QStringList& StandardDialogKeys();

// For each key, in order, whose localized text is not blank after trimming:
// the key and that text. Keys with blank texts are left out, so the caller
// keeps its previous text for them.
std::vector<std::pair<QString, QString>> StandardDialogTexts(const TLocalizer& table);
std::vector<std::pair<QString, QString>> StandardDialogTexts();
