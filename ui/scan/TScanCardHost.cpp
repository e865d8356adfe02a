#include "TScanCardHost.h"

#include "EScanError.h"
#include "VelmaroLog.h"

void ShowScanFailure(const TScanCardHost& host, std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EScanError& e) {
        qCWarning(lcScan, "scan failed: %s (%s)", ScanStatusKey(e.Status()), e.Detail().c_str());
        host.ShowError(QString::fromLatin1(ScanStatusKey(e.Status())), QLatin1Char('\n') + QString::fromStdString(e.Detail()));
    } catch (const std::exception& e) {
        qCWarning(lcScan, "scan failed: %s", e.what());
        host.ShowError(QStringLiteral("ScanErrorFailed"), QLatin1Char('\n') + QString::fromUtf8(e.what()));
    }
}
