// Grabs the main window on each card with the given files opened, for a
// person to look at (not a test, not installed):
//   velmaro_shots OUTDIR FILE...
#include "TDataModule1.h"
#include "TVelmaroApplication.h"
#include "Tmain.h"

#include <QDir>
#include <QSplitter>

int main(int argc, char** argv)
{
    TVelmaroApplication app(argc, argv);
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
        w.grab().save(out.filePath("1-opening.png"));
        w.WaitForThumbnails();
        w.grab().save(out.filePath("2-open.png"));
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
        w.resize(1400, 900);
        w.AdvSplitter1->setSizes({600, 560});
        QCoreApplication::processEvents();
        w.grab().save(out.filePath("7-wide-strip.png"));
    }
    module.DataModuleDestroy();
    return 0;
}
