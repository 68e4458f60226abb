#pragma once

// The program's own pictures for the toolbar and the menus: small drawings that say what their
// command does (a folder that opens, a disk, a speaker with or without sound, a meter, ...),
// drawn on a 24-unit grid and scaled to the picture's size. Plain drawing; any thread.

#include <QString>

class QPainter;

namespace app {

// Draws the picture of an image-list name (its "_24", "_48", "_S" and "_16" forms share one
// picture) filling size x size; false when the name has none.
bool DrawPictogram(QPainter& painter, const QString& name, int size);

// The picture's base name: the name without its size suffix.
QString PictogramBase(const QString& name);

} // namespace app
