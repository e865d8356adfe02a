#pragma once
// Owns the shared settings object for the whole run. Create it before the
// main window and destroy it after; the global DataModule1 points at the one
// instance while it lives.
#include "TmdVelmaroWorkValue.h"

#include <memory>

class TDataModule1 {
public:
    // Runs DataModuleCreate.
    TDataModule1();
    // Runs DataModuleDestroy unless it already ran; a failure to save is then
    // written to standard error, since a destructor cannot report it.
    ~TDataModule1();
    TDataModule1(const TDataModule1&) = delete;
    TDataModule1& operator=(const TDataModule1&) = delete;

    // Creates the settings object and sets its AppName to "VELMARO".
    void DataModuleCreate();
    // Writes the settings file (Save_Option) and frees the settings object.
    // Call it after the main window is gone; it throws EVelmaroError when the
    // file could not be written (the object is freed all the same), so the
    // caller can show the reason.
    void DataModuleDestroy();

    std::unique_ptr<TmdVelmaroWorkValue> FVelmaroWorkValue;
    TmdVelmaroWorkValue& VelmaroWorkValue() { return *FVelmaroWorkValue; }
};

// The running data module, or null before it is created and after it is gone.
extern TDataModule1* DataModule1;
