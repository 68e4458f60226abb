/*
 * Keeps one shared object per application by using the application's own child list as the
 * registry, with no static pointer.
 */
#include "pictures/intake/ProgramDecodes.h"

#include "pictures/PictureBounds.h"
#include "pictures/intake/PictureDecoding.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace pictures {

namespace {

constexpr char kName[] = "ProgramDecodes";

} // namespace

ProgramDecodes& ProgramDecodes::Of(QCoreApplication& app)
{
    if (auto* made = app.findChild<ProgramDecodes*>(kName, Qt::FindDirectChildrenOnly))
        return *made;
    return *new ProgramDecodes(app); // owned by the application
}

ProgramDecodes::ProgramDecodes(QCoreApplication& app)
    : QObject(&app), gate_(std::make_shared<DecodeGate>(kMaxDecodingBytes))
{
    // Of searches by this name; without it every call would make another object.
    setObjectName(kName);
    BoundWholeDecodes();
    fileWorkers_.setObjectName("PictureFileWorkers");
    // Eight ideal threads give 7 workers; one or two give 2.
    fileWorkers_.setMaxThreadCount(std::max(2, QThread::idealThreadCount() - 1));
}

} // namespace pictures
