#pragma once
// The thread that talks to SANE. Every SANE call (the device list, opening a
// device, reading and setting options, acquiring) runs on the worker's own
// thread, so a slow scanner never stops the window from painting.
//
// The worker object itself lives on the user-interface thread; jobs handed
// to it run on its thread one after the other, in the order given. A job
// reaches the open device through Open() and Device(), which may be called
// only from inside a job. Results come back to the user-interface thread
// through ToUi(), which keeps their order.
#include "TScanDevice.h"

#include <QObject>
#include <QThread>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class TScanWorker : public QObject {
    Q_OBJECT
public:
    explicit TScanWorker(QObject* parent = nullptr);
    // Closes the device on the worker thread and ends the thread.
    ~TScanWorker() override;

    // Runs `job` on the worker thread and waits for it. The window keeps
    // painting meanwhile but takes no input. What the job throws is thrown
    // here. For short work: opening a device, reading or setting options.
    void Call(const std::function<void()>& job);
    // Runs `job` on the worker thread and returns at once; `done` runs on
    // the user-interface thread afterwards, with what the job threw (or
    // null), after everything the job handed over with ToUi().
    void Start(std::function<void()> job, std::function<void(std::exception_ptr)> done);
    // True from Start (or Call) until its job has ended.
    bool Busy() const { return FPending > 0; }
    // Waits (processing events) until no job is left.
    void WaitIdle();

    // Worker thread: hands `fn` to the user-interface thread; calls arrive
    // in the order they were handed over.
    void ToUi(std::function<void()> fn);

    // Worker thread, inside a job: the device of that name, opened now
    // unless it is the one already open. Throws EScanError.
    TScanDevice& Open(const std::string& name);
    // Worker thread, inside a job: the open device, or nullptr.
    TScanDevice* Device() const { return FDevice.get(); }
    // Worker thread, inside a job: closes the open device.
    void CloseDevice();

    // Any thread: asks a running acquisition to stop.
    void Cancel();

private:
    void Post(std::function<void()> fn);

    QThread FThread;
    QObject* FOnThread = nullptr;   // lives on FThread; jobs are queued to it
    std::unique_ptr<TScanDevice> FDevice;
    mutable std::mutex FDeviceLock; // Cancel reads FDevice from another thread
    int FPending = 0;               // jobs started and not yet reported back
};
