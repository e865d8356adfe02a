#include "TScanCardHost.h"

#include "EScanError.h"

void ShowScanFailure(const TScanCardHost& host, std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EScanError& e) {
        host.ShowError(QString::fromLatin1(ScanStatusKey(e.Status())), QLatin1Char('\n') + QString::fromStdString(e.Detail()));
    } catch (const std::exception& e) {
        host.ShowError(QStringLiteral("ScanErrorFailed"), QLatin1Char('\n') + QString::fromUtf8(e.what()));
    }
}
