#include "TScanWorker.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>


TScanWorker::TScanWorker(QObject* parent) : QObject(parent)
{
    FThread.setObjectName(QStringLiteral("velmaro-scan"));
    FOnThread = new QObject;
    FOnThread->moveToThread(&FThread);
    FThread.start();
}

TScanWorker::~TScanWorker()
{
    Cancel();
    // The device is closed where it was opened.
    QMetaObject::invokeMethod(FOnThread, [this] { CloseDevice(); }, Qt::BlockingQueuedConnection);
    FThread.quit();
    FThread.wait();
    delete FOnThread;
}

void TScanWorker::Post(std::function<void()> fn)
{
    QMetaObject::invokeMethod(FOnThread, std::move(fn), Qt::QueuedConnection);
}

void TScanWorker::ToUi(std::function<void()> fn)
{
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

void TScanWorker::Call(const std::function<void()>& job)
{
    QEventLoop loop;
    std::exception_ptr error;
    bool finished = false;
    Start(job, [&](std::exception_ptr e) {
        error = e;
        finished = true;
        loop.quit();
    });
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (error)
        std::rethrow_exception(error);
}

void TScanWorker::Start(std::function<void()> job, std::function<void(std::exception_ptr)> done)
{
    ++FPending;
    Post([this, job = std::move(job), done = std::move(done)]() mutable {
        std::exception_ptr error;
        try {
            job();
        } catch (...) {
            error = std::current_exception();
        }
        ToUi([this, error, done = std::move(done)] {
            --FPending;
            if (done)
                done(error);
        });
    });
}

void TScanWorker::WaitIdle()
{
    while (FPending > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents, 50);
}

TScanDevice& TScanWorker::Open(const std::string& name)
{
    if (FDevice && FDevice->Name() == name)
        return *FDevice;
    CloseDevice();
    auto device = std::make_unique<TScanDevice>(name);
    std::lock_guard<std::mutex> lock(FDeviceLock);
    FDevice = std::move(device);
    return *FDevice;
}

void TScanWorker::CloseDevice()
{
    std::unique_ptr<TScanDevice> old;
    {
        std::lock_guard<std::mutex> lock(FDeviceLock);
        old = std::move(FDevice);
    }
}

void TScanWorker::Cancel()
{
    std::lock_guard<std::mutex> lock(FDeviceLock);
    if (FDevice)
        FDevice->Cancel();
}
