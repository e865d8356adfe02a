#include "EScanError.h"

namespace {

std::string Message(SANE_Status status, const std::string& detail)
{
    std::string m = ScanStatusEnglish(status);
    if (!detail.empty()) m += " (" + detail + ")";
    return m;
}

} // namespace

EScanError::EScanError(SANE_Status status, const std::string& detail)
    : EVelmaroError(Message(status, detail)), FStatus(status), FDetail(detail)
{
}

const char* ScanStatusKey(SANE_Status status)
{
    switch (status) {
    case SANE_STATUS_DEVICE_BUSY: return "ScanErrorDeviceBusy";
    case SANE_STATUS_JAMMED: return "ScanErrorJammed";
    case SANE_STATUS_COVER_OPEN: return "ScanErrorCoverOpen";
    case SANE_STATUS_NO_DOCS: return "ScanErrorNoDocs";
    case SANE_STATUS_IO_ERROR: return "ScanErrorIOError";
    case SANE_STATUS_ACCESS_DENIED: return "ScanErrorAccessDenied";
    case SANE_STATUS_NO_MEM: return "ScanErrorNoMem";
    case SANE_STATUS_INVAL: return "ScanErrorInvalid";
    case SANE_STATUS_UNSUPPORTED: return "ScanErrorUnsupported";
    case SANE_STATUS_GOOD: return "ScanErrorBadData";
    default: return "ScanErrorFailed";
    }
}

const char* ScanStatusEnglish(SANE_Status status)
{
    switch (status) {
    case SANE_STATUS_DEVICE_BUSY: return "The scanner is busy.";
    case SANE_STATUS_JAMMED: return "The paper is jammed in the scanner.";
    case SANE_STATUS_COVER_OPEN: return "The scanner's cover is open.";
    case SANE_STATUS_NO_DOCS: return "There are no documents in the feeder.";
    case SANE_STATUS_IO_ERROR: return "The scanner cannot be reached; check that it is connected and switched on.";
    case SANE_STATUS_ACCESS_DENIED: return "Access to the scanner was denied.";
    case SANE_STATUS_NO_MEM: return "The scanner ran out of memory.";
    case SANE_STATUS_INVAL: return "The scanner refused a setting.";
    case SANE_STATUS_UNSUPPORTED: return "The scanner does not support this.";
    case SANE_STATUS_GOOD: return "The scanner sent an incomplete or inconsistent page.";
    default: return "The scan failed.";
    }
}
