#pragma once

// The question asked before a system file is written that leaves devices out: a system file
// holds the devices that stand in a rack, so the box names the others (as many as its screen
// holds, every one in its details) before anything is written. "Go Back" returns to the program,
// where the user may place them in the rack designer; "Store Anyway" stores the system without
// them. GUI thread.

#include <QStringList>

class QWidget;

namespace app {

class Prompter;

// True to store the system without the devices named ("name (type)", one each); false to go back.
// An automatic run goes back only when it was given the answer "Go Back".
bool StoreWithoutDevicesInNoRack(const Prompter& prompter, QWidget* parent, const QStringList& devices);

} // namespace app
