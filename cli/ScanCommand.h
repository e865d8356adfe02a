#pragma once
// `velmaro-cli devices` and `velmaro-cli scan`. Each returns the exit status.
#include <string>
#include <vector>

int RunDevices(const std::vector<std::string>& args);
int RunScan(const std::vector<std::string>& args);
// Called on SIGINT/SIGTERM (from the thread that waits for them): stops a
// running scan through sane_cancel, which SANE allows from any thread.
void CancelScanFromSignal();
