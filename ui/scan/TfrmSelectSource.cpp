/*
 * Lets the user pick a SANE device from a list read in the background. btnRefreshClick hands the
 * device search to the scan worker. When the search ends, Fill puts the result into the tree and
 * UpdateButtons sets the buttons from FSearching and the selection. The constructor starts the
 * first search itself, and the destructor waits for the worker so no completion arrives
 * afterwards.
 */
#include "TfrmSelectSource.h"

#include "EScanError.h"
#include "TLocalizer.h"
#include "TScanWorker.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

TfrmSelectSource::TfrmSelectSource(TScanWorker& worker, const QString& current, QWidget* parent)
    : QDialog(parent), FWorker(worker), FCurrent(current)
{
    setObjectName(QStringLiteral("frmSelectSource"));
    resize(640, 340);
    lbSourceState = new QLabel(this);
    lbSourceState->setObjectName(QStringLiteral("lbSourceState"));
    lbSourceState->setWordWrap(true);
    lvSources = new QTreeWidget(this);
    lvSources->setObjectName(QStringLiteral("lvSources"));
    lvSources->setColumnCount(4);
    lvSources->setRootIsDecorated(false);
    lvSources->setUniformRowHeights(true);
    lvSources->setAlternatingRowColors(true);
    lvSources->header()->setStretchLastSection(true);
    btnRefresh = new QPushButton(this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnsSource = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* l = new QVBoxLayout(this);
    l->addWidget(lvSources, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(lbSourceState, 1);
    row->addWidget(btnRefresh);
    l->addLayout(row);
    l->addWidget(btnsSource);

    connect(btnRefresh, &QPushButton::clicked, this, &TfrmSelectSource::btnRefreshClick);
    connect(btnsSource, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(btnsSource, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double click takes the clicked row as the answer at once.
    connect(lvSources, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });
    connect(lvSources, &QTreeWidget::itemSelectionChanged, this, &TfrmSelectSource::UpdateButtons);
    GoLocalize();
    // Starts the first search as soon as the dialog exists.
    btnRefreshClick();
}

TfrmSelectSource::~TfrmSelectSource()
{
    // The answer of a search still running must not reach a dialog that is gone.
    FWorker.WaitIdle();
}

void TfrmSelectSource::GoLocalize()
{
    setWindowTitle(LocalizeText(QStringLiteral("frmSelectSourceCaption")));
    lvSources->setHeaderLabels({LocalizeText(QStringLiteral("SourceName")), LocalizeText(QStringLiteral("SourceVendor")),
                                LocalizeText(QStringLiteral("SourceModel")), LocalizeText(QStringLiteral("SourceType"))});
    btnRefresh->setText(LocalizeText(QStringLiteral("btnSourceRefresh")));
    btnsSource->button(QDialogButtonBox::Ok)->setText(LocalizeText(QStringLiteral("btnSourceOk")));
    btnsSource->button(QDialogButtonBox::Cancel)->setText(LocalizeText(QStringLiteral("btnScanCancel")));
}

void TfrmSelectSource::btnRefreshClick()
{
    // A click during a search is ignored, and FSearching keeps Refresh and OK disabled until the
    // answer comes.
    if (FSearching)
        return;
    FSearching = true;
    lbSourceState->setText(LocalizeText(QStringLiteral("SourceSearching")));
    UpdateButtons();
    // The vector is shared by the job, which fills it on the worker's thread, and the completion,
    // which reads it, so it outlives whichever ends first.
    auto devices = std::make_shared<std::vector<TScanDeviceInfo>>();
    // The QPointer becomes null if the dialog is destroyed, so the completion then returns without
    // touching it.
    QPointer<TfrmSelectSource> self(this);
    FWorker.Start([devices] { *devices = TSaneLibrary::Devices(); },
                  [self, devices](std::exception_ptr error) {
                      if (!self)
                          return;
                      self->FSearching = false;
                      // On failure the list is emptied through Fill, and the error text is written
                      // afterwards so it replaces Fill's "none found" message.
                      if (error) {
                          QString text;
                          try {
                              std::rethrow_exception(error);
                          } catch (const EScanError& e) {
                              // The status key is localized and the detail follows after a space.
                              text = LocalizeText(QString::fromLatin1(ScanStatusKey(e.Status()))) +
                                     QLatin1Char(' ') + QString::fromStdString(e.Detail());
                          } catch (const std::exception& e) {
                              text = QString::fromUtf8(e.what());
                          }
                          self->Fill({});
                          self->lbSourceState->setText(text);
                      } else {
                          self->Fill(*devices);
                      }
                      self->UpdateButtons();
                      // Listed is emitted after success and failure alike.
                      emit self->Listed();
                  });
}

void TfrmSelectSource::Fill(const std::vector<TScanDeviceInfo>& devices)
{
    // The row to select again is the current selection, or the device the dialog was opened with
    // when nothing is selected; if that name is not listed, the first row is chosen.
    const QString keep = SelectedName().isEmpty() ? FCurrent : SelectedName();
    lvSources->clear();
    QTreeWidgetItem* chosen = nullptr;
    for (const TScanDeviceInfo& d : devices) {
        auto* item = new QTreeWidgetItem(lvSources, {QString::fromStdString(d.Name), QString::fromStdString(d.Vendor),
                                                     QString::fromStdString(d.Model), QString::fromStdString(d.Type)});
        if (item->text(0) == keep)
            chosen = item;
    }
    if (!chosen && lvSources->topLevelItemCount() > 0)
        chosen = lvSources->topLevelItem(0);
    if (chosen)
        lvSources->setCurrentItem(chosen);
    // Only the first three columns are fitted, because the last one stretches to fill the rest.
    for (int c = 0; c < 3; ++c)
        lvSources->resizeColumnToContents(c);
    // With three devices, for example, the label shows the "SourceFound" text followed by "3".
    lbSourceState->setText(devices.empty() ? LocalizeText(QStringLiteral("SourceNoneFound"))
                                           : LocalizeText(QStringLiteral("SourceFound")) +
                                                 QString::number(devices.size()));
}

void TfrmSelectSource::UpdateButtons()
{
    btnRefresh->setEnabled(!FSearching);
    // OK needs a finished search and a selected row.
    btnsSource->button(QDialogButtonBox::Ok)->setEnabled(!FSearching && !SelectedName().isEmpty());
}

QString TfrmSelectSource::SelectedName() const
{
    const QTreeWidgetItem* item = lvSources->currentItem();
    // The current item counts only when it is also selected, since a row can stay current after
    // being deselected.
    return item && item->isSelected() ? item->text(0) : QString();
}
