#pragma once
// What the save card and the save dialog need from the main window. The main
// window implements this and hands it to TSaveCard; every method runs on the
// user-interface thread.
#include "TScanPanelSettings.h"

#include <QString>

#include <vector>

class QWidget;

class ISaveCardHost {
public:
    virtual ~ISaveCardHost() = default;

    // btnSave opens the save dialog only while the page view shows a page and
    // at least one page of the page list is checked.
    virtual bool PageViewHasPage() const = 0;
    // Tags of the checked pages (indexes into dictionary3), in page-list order.
    virtual std::vector<int> CheckedPageTags() const = 0;
    int CheckedPageCount() const { return static_cast<int>(CheckedPageTags().size()); }
    // The Edit card's Crop switch (chkitemCrop) at the moment of saving.
    virtual bool CropEnabled() const = 0;

    // The colour mode or the threshold changed: repaint the page view, whose
    // preview shows the page as it will be saved.
    virtual void RefreshSavePreview() {}
    // An export has written every checked page (not cancelled, no error).
    virtual void PagesSaved() {}

    // The scan card's choices stored with the save settings: applied after
    // they are read (a value outside a list leaves that list unchanged) and
    // taken back before they are written.
    virtual void ApplyScanPanelSettings(const TScanPanelSettings&) {}
    virtual TScanPanelSettings ScanPanelSettings() const = 0;

    // An error box: the localized text of `key` followed by `detail` (the
    // program's one message-box helper builds it).
    virtual void ShowError(QWidget* parent, const QString& key, const QString& detail) = 0;
};
