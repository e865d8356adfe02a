#pragma once
#include <QString>

// The folder of the installed program's data, without a trailing "/":
//  1. the VELMARO_INSTALL_DIR environment variable when it is set and not empty;
//  2. else <folder of the executable>/../share/velmaro when it holds Lang/,
//     so an installed tree can be moved (a package unpacked elsewhere);
//  3. else the installed data folder (<prefix>/share/velmaro) when it exists;
//  4. else the folder of the running executable, when an application object
//     exists; else the empty text.
// Language files live in its "Lang/" folder; curlang.ini lies in it.
QString GetInstallFolder();
