#include "VelmaroLog.h"

Q_LOGGING_CATEGORY(lcApp, "velmaro.app")
Q_LOGGING_CATEGORY(lcOpen, "velmaro.open")
Q_LOGGING_CATEGORY(lcExport, "velmaro.export")
Q_LOGGING_CATEGORY(lcScan, "velmaro.scan")
