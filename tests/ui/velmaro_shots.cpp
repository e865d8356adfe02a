// Grabs the main window on each card with the given files opened, for a
// person to look at (not a test, not installed):
//   velmaro_shots OUTDIR FILE...
#include "TDataModule1.h"
#include "TVelmaroApplication.h"
#include "TOpenImageDialog.h"
#include "Tmain.h"

#include <QFileInfo>
#include <QThread>

#include <QDir>
#include <QSplitter>

int main(int argc, char** argv)
{
    TVelmaroApplication app(argc, argv);
    // Without an output folder the program returns 2 before creating any window.
    if (argc < 2)
        return 2;
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QStringList files;
    for (int i = 2; i < argc; ++i)
        files << QString::fromLocal8Bit(argv[i]);
    TDataModule1 module;
    {
        Tmain w(module);
        w.show();
        w.grab().save(out.filePath("0-start.png"));
        w.OpenFiles(files);
        // Grabbed right after OpenFiles, before thumbnails finish, to show the loading state.
        w.grab().save(out.filePath("1-opening.png"));
        w.WaitForThumbnails();
        w.grab().save(out.filePath("2-open.png"));
        // Each entry pairs the member function that switches to a card with its image name;
        // processEvents lets the switch paint before the grab.
        const struct {
            void (Tmain::*Select)();
            const char* Name;
        } cards[] = {{&Tmain::wdgItemScanItemSelect, "3-scan.png"},
                     {&Tmain::wdgItemEditItemSelect, "4-edit.png"},
                     {&Tmain::wdgItemBrushItemSelect, "5-brush.png"},
                     {&Tmain::wdgItemSaveItemSelect, "6-save.png"}};
        for (const auto& c : cards) {
            (w.*c.Select)();
            QCoreApplication::processEvents();
            w.grab().save(out.filePath(c.Name));
        }
        if (!files.isEmpty()) {
            TOpenImageDialog dlg(&w);
            dlg.setDirectory(QFileInfo(files.first()).absolutePath());
            dlg.show();
            // The folder is listed in the background; select once it is.
            for (int i = 0; i < 50; ++i) {
                QCoreApplication::processEvents();
                QThread::msleep(10);
            }
            dlg.selectFile(QFileInfo(files.first()).absoluteFilePath());
            // Emitting currentChanged by hand runs whatever is connected to it for the chosen
            // file, as if it had become current.
            emit dlg.currentChanged(QFileInfo(files.first()).absoluteFilePath());
            for (int i = 0; i < 50; ++i) {
                QCoreApplication::processEvents();
                QThread::msleep(10);
            }
            dlg.grab().save(out.filePath("8-open-dialog.png"));
        }
        // The wide-strip shot is taken last, with the window enlarged and the splitter set to 600
        // and 560.
        w.resize(1400, 900);
        w.AdvSplitter1->setSizes({600, 560});
        QCoreApplication::processEvents();
        w.grab().save(out.filePath("7-wide-strip.png"));
    }
    // Cleans up the module only after the window above has gone.
    module.DataModuleDestroy();
    return 0;
}
