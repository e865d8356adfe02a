#pragma once
// The one shared settings-and-state object, owned by TDataModule1 for the
// whole run: working folders, the in-memory settings list, scan state, output
// settings, the prescan area and the page-record list.
//
// Every field is a public F-prefixed member with a property without the F
// (FcurColor: curColor() / SetcurColor()). Fields start as 0, empty text or
// false. All operations run on the user-interface thread, except that the
// update-check worker reads Path_Tmp().
//
// Errors: SetPathDefault, Load_Option and Save_Option do everything they can
// and then throw one EVelmaroError that names the folder or file and the
// system's reason, so the caller can show it and go on.
#include "TParamsList.h"
#include "TRectangle.h"
#include "TScanInfoList.h"
#include "VelmaroProperty.h"

#include "TIEBitmap.h"

#include <QString>

#include <memory>

class TVelmaroWorkValue {
public:
    TVelmaroWorkValue() = default;
    virtual ~TVelmaroWorkValue() = default;
    TVelmaroWorkValue(const TVelmaroWorkValue&) = delete;
    TVelmaroWorkValue& operator=(const TVelmaroWorkValue&) = delete;

    // Shell folder numbers GetSpecialFolderPath understands.
    static constexpr int CSIDL_PERSONAL = 5;        // documents
    static constexpr int CSIDL_APPDATA = 26;        // roaming: $XDG_CONFIG_HOME or ~/.config
    static constexpr int CSIDL_LOCAL_APPDATA = 28;  // local: $XDG_DATA_HOME or ~/.local/share

    // Computes the folders (each ending with "/") and creates the missing ones:
    //   Path_INI      = <roaming>/VELMARO/INI/
    //   Path_InDocs, Path_Tmp, Path_ScanDocs, Path_Assembly
    //                 = <local>/VELMARO/{indocs,tmp,scandocs,assembly}/
    // When <roaming>/VELMARO/ did not exist (first run for this user), reads
    // GetInstallFolder()/curlang.ini, if present, into CurLang.
    // Returns true; throws EVelmaroError naming every folder (or curlang.ini)
    // that failed and why, after doing all the rest.
    bool SetPathDefault();
    // The folder for a shell folder number, without a trailing "/"; empty
    // text for an unknown number.
    static QString GetSpecialFolderPath(int csidl);
    // Deletes the *.bmp, *.png, *.jpeg, *.jpg, *.tif and *.tiff files
    // (letter case ignored) of a folder, not of its subfolders. A blank path
    // does nothing; a file that cannot be deleted stays without a message.
    static void ClearFolderImage(const QString& path);
    // True exactly when the text in upper case is "TRUE" (no trimming).
    static bool StrToBoolean(const QString& text);

    // Reads Path_INI + "params.ini" into paramsINI (when it exists), fills in
    // the defaults when it holds no line, and settles CurLang. When the file
    // exists but cannot be read, the defaults are used, the file is marked so
    // that Save_Option will not overwrite it, and EVelmaroError is thrown.
    void Load_Option();
    // Stores "lang" = CurLang trimmed, or "english" when that is blank.
    void ParamsINItoDefault();
    // Writes paramsINI to Path_INI + "params.ini" (UTF-8 with byte-order mark,
    // CR LF after every line) through a temporary file renamed over the old
    // one when complete. Throws EVelmaroError when it cannot, or when the file
    // could not be read at start-up (it is then left as it is).
    void Save_Option();
    QString ParamsINIPath() const { return Fpath_ini + QStringLiteral("params.ini"); }
    // Why the settings file was not read, or empty text.
    const QString& ParamsReadError() const { return FParamsReadError; }

    // Identity, folders and settings storage.
    VELMARO_PROPERTY(QString, AppName)
    VELMARO_PROPERTY(QString, frmMainCaption)
    VELMARO_PROPERTY_AS(QString, Fpath_ini, Path_INI)
    VELMARO_PROPERTY_AS(QString, Fpath_tmp, Path_Tmp)
    VELMARO_PROPERTY_AS(QString, Fpath_scandocs, Path_ScanDocs)
    VELMARO_PROPERTY_AS(QString, Fpath_indocs, Path_InDocs)
    VELMARO_PROPERTY_AS(QString, Fpath_assembly, Path_Assembly)
    VELMARO_PROPERTY(QString, CurLang)
    VELMARO_PROPERTY(QString, LangApp)
    VELMARO_OWNED(TParamsList, paramsINI)

    // Scanning state. curColor: 0 black and white, 1 grey, 3 colour.
    VELMARO_PROPERTY(int, curColor)
    VELMARO_PROPERTY(int, curResolution)
    VELMARO_PROPERTY(bool, curFeederEnabled)
    // Accepted scan area in prescan pixels: Left, Top, Right, Bottom corners.
    VELMARO_OWNED(TRectangle, prescanScanAreaPos)
    VELMARO_PROPERTY(bool, prescanScanAreaEnable)
    // Image of the last accepted prescan (empty until there is one).
    VELMARO_OWNED(TIEBitmap, prescanBitmap)
    // Resolution (dpi) of the prescan the area was drawn on, so the area is
    // converted to inches by that resolution whatever the scan's (0: none).
    VELMARO_PROPERTY(int, prescanResolutionX)
    VELMARO_PROPERTY(int, prescanResolutionY)

    // Page shown.
    VELMARO_PROPERTY(int, curBrightness)
    VELMARO_PROPERTY(int, curContrast)

    // Output settings.
    VELMARO_PROPERTY(int, curPDF_Compression)
    VELMARO_PROPERTY(QString, SaveFileEXT)
    VELMARO_PROPERTY(bool, SaveMultiPage)
    VELMARO_PROPERTY(bool, SaveMultiPagePDF)
    VELMARO_PROPERTY(bool, SaveMultiPageTIFF)
    VELMARO_PROPERTY(int, SaveDPI)
    VELMARO_PROPERTY(int, SaveDPITIFF)
    VELMARO_PROPERTY(int, SaveDPIJPEG)
    VELMARO_PROPERTY(QString, SaveSizePaperPDF)
    VELMARO_PROPERTY(QString, SaveColorPaper)
    VELMARO_PROPERTY(int, SaveColorPaperPDF)
    VELMARO_PROPERTY(int, SaveColorPaperTIFF)
    VELMARO_PROPERTY_AS(int, FColorPaperJPEG, SaveColorPaperJPEG)
    VELMARO_PROPERTY(int, SaveColorPaperPNG)
    VELMARO_PROPERTY(int, SaveCompressPDF)
    VELMARO_PROPERTY(int, SaveCompressTIFF)
    VELMARO_PROPERTY(int, SaveBlackTresholdPDF)
    VELMARO_PROPERTY(int, SaveBlackTresholdTIFF)
    VELMARO_PROPERTY_AS(int, FBlackTresholdJPEG, SaveBlackTresholdJPEG)
    VELMARO_PROPERTY(int, SaveBlackTresholdPNG)
    VELMARO_PROPERTY(int, SaveQualityJPEG)
    VELMARO_PROPERTY(QString, SaveCurFolder)
    VELMARO_PROPERTY(QString, SaveCurNameFile)
    VELMARO_PROPERTY(QString, SavePagesCaption)
    VELMARO_PROPERTY(bool, SaveUseDateTime)
    VELMARO_PROPERTY(bool, SaveUseNumberPages)
    VELMARO_PROPERTY(QString, SaveShowCountPageText)

    // Update check.
    VELMARO_PROPERTY(bool, Check_newVersion)
    VELMARO_PROPERTY(QString, FooterNewVersion)
    VELMARO_PROPERTY(bool, FooterNewVersionVisible)

    // Page records, created and destroyed by the main window; "Clear"
    // replaces the list. Null outside the main window's life.
    std::unique_ptr<TScanInfoList> Fdictionary3;
    TScanInfoList* dictionary3() const { return Fdictionary3.get(); }
    void Setdictionary3(std::unique_ptr<TScanInfoList> list) { Fdictionary3 = std::move(list); }

private:
    QString FParamsReadError;
};
