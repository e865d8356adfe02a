#pragma once
// What the program writes to its log, by area, so a user or a bug report can
// turn one area up or down with QT_LOGGING_RULES (for example
// "velmaro.scan.debug=true") without the rest:
//   velmaro.app     start-up, settings and shut-down
//   velmaro.open    files and pages that could not be opened or were damaged
//   velmaro.export  exports that failed and pages stored otherwise than asked
//   velmaro.scan    scans that failed and the device's own notes
// Messages are in English and name the file, page or device they are about;
// what the user sees still goes through message boxes and the string table.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcOpen)
Q_DECLARE_LOGGING_CATEGORY(lcExport)
Q_DECLARE_LOGGING_CATEGORY(lcScan)
