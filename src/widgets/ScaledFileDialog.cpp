/*
 * Prepares Qt's file dialog in two steps: exec sets the size before the dialog runs, and showEvent
 * widens the lists each time it is shown. The lists are found by the object names Qt gives them
 * inside its own dialog.
 */
#include "widgets/ScaledFileDialog.h"

#include "widgets/LayoutSize.h"

#include <QHeaderView>
#include <QListView>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeView>

#include <algorithm>

namespace widgets {

namespace {

// The dialog's size in layout units.
constexpr QSize kFileDialogSize{684, 448};

} // namespace

ScaledFileDialog::ScaledFileDialog(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
    : QFileDialog(parent, caption, folder, filter)
{
    // A native dialog would have none of the child widgets that ShowListsWhole looks up.
    setOption(QFileDialog::DontUseNativeDialog);
}

int ScaledFileDialog::exec()
{
    widgets::SetLayoutSize(*this, kFileDialogSize);
    return QFileDialog::exec();
}

void ScaledFileDialog::showEvent(QShowEvent* event)
{
    QFileDialog::showEvent(event);
    ShowListsWhole();
}

void ScaledFileDialog::ShowListsWhole()
{
    if (auto* files = findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView& header = *files->header();
        // Sections are only widened, never narrowed.
        for (int section = 0; section < header.count(); ++section)
            header.resizeSection(section, std::max(header.sectionSize(section), header.sectionSizeHint(section)));
    }
    auto* places = findChild<QListView*>(QStringLiteral("sidebar"));
    auto* splitter = findChild<QSplitter*>(QStringLiteral("splitter"));
    if (!places || !splitter || splitter->count() != 2 || splitter->widget(0) != places)
        return;
    // Widest entry, both frame edges and room for a scroll bar. If that makes 168 and the sizes
    // are 120 and 500, they become 168 and 452, so the sum stays 620.
    const int need = places->sizeHintForColumn(0) + 2 * places->frameWidth() + places->verticalScrollBar()->sizeHint().width();
    const QList<int> sizes = splitter->sizes();
    if (sizes[0] < need)
        splitter->setSizes({need, std::max(0, sizes[0] + sizes[1] - need)});
}

} // namespace widgets
