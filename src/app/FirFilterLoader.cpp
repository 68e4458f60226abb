/*
 * Asks for a coefficient file and passes its path, format and target channel to
 * libraries::LoadFirFilter. The filter index ties the steps together: the filter list is built in
 * the order of kFirFormats, so one index selects both the dialog entry and the format. The last
 * folder and index stay in the object and seed the next dialog.
 */
#include "app/FirFilterLoader.h"

#include "app/Prompter.h"
#include "app/Tr.h"
#include "libraries/FirFilterLoad.h"
#include "widgets/ScaledFileDialog.h"

#include <QFileDialog>

namespace app {

FirFilterLoader::FirFilterLoader(QWidget* owner, model::CDispatchBase& hub, const Prompter& prompter,
                                 QString programFolder, model::CDispatchObject0* sender)
    : owner_(owner), hub_(hub), prompter_(prompter), sender_(sender), folder_(std::move(programFolder))
{
}

std::pair<QString, int> FirFilterLoader::choose(const QStringList& filters)
{
    if (chooser_)
        return chooser_(filters, folder_);
    widgets::ScaledFileDialog dialog(owner_, T("Load FIR-Filter"), folder_);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters[lastFilter_]);
    dialog.setDefaultSuffix("fir");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {QString(), -1};
    folder_ = dialog.directory().absolutePath();
    // A selected filter that is not in the list gives -1 from indexOf, which LoadFirFilter treats
    // like a cancel.
    return {dialog.selectedFiles().front(), int(filters.indexOf(dialog.selectedNameFilter()))};
}

void FirFilterLoader::LoadFirFilter(int devid, bool firstBank, int channel)
{
    QStringList filters;
    for (const libraries::FirFormat format : libraries::kFirFormats)
        filters << QString("%1 (%2)").arg(QString::fromUtf8(libraries::InfoOf(format).typeName),
                                          QString::fromUtf8(libraries::InfoOf(format).pattern));
    const auto [path, filter] = choose(filters);
    if (path.isEmpty() || filter < 0)
        return;
    // Kept before the load, so a file that then fails to load still leaves its format preselected.
    lastFilter_ = filter;
    const libraries::FirLoadStatus status = libraries::LoadFirFilter(
        hub_, {devid, firstBank, channel, path.toStdString(), libraries::kFirFormats[filter]}, sender_);
    if (status == libraries::FirLoadStatus::ReadError || status == libraries::FirLoadStatus::TooManyTaps)
        prompter_.Information(owner_, T(libraries::FirLoadMessage(status)));
}

} // namespace app
