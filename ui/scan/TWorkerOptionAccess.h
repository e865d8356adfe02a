#pragma once
// The options of the scan worker's open device; each call runs on the
// worker's thread and waits for it. User-interface thread only.
#include "IScanOptionAccess.h"

class TScanWorker;

class TWorkerOptionAccess : public IScanOptionAccess {
public:
    explicit TWorkerOptionAccess(TScanWorker& worker) : FWorker(worker) {}
    std::vector<TScanOption> Options() override;
    std::string OptionText(const std::string& name) override;
    void SetOption(const std::string& name, const std::string& value) override;
    void PressButton(const std::string& name) override;

private:
    TScanWorker& FWorker;
};
