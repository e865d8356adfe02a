#include "TDataModule1.h"

#include "VelmaroError.h"
#include "VelmaroLog.h"


TDataModule1* DataModule1 = nullptr;

TDataModule1::TDataModule1()
{
    DataModuleCreate();
    DataModule1 = this;
}

TDataModule1::~TDataModule1()
{
    if (FVelmaroWorkValue) {
        try {
            DataModuleDestroy();
        } catch (const EVelmaroError& e) {
            qCWarning(lcApp, "settings not saved on shut-down: %s", e.what());
        }
    }
    if (DataModule1 == this) DataModule1 = nullptr;
}

void TDataModule1::DataModuleCreate()
{
    FVelmaroWorkValue = std::make_unique<TmdVelmaroWorkValue>();
    FVelmaroWorkValue->SetAppName(QStringLiteral("VELMARO"));
}

void TDataModule1::DataModuleDestroy()
{
    // Free the object whatever happens to the file.
    const std::unique_ptr<TmdVelmaroWorkValue> value = std::move(FVelmaroWorkValue);
    if (value) value->Save_Option();
}
