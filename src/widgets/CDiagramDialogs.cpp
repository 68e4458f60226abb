// Axes and graph settings dialogs and printing of the graph control.

#include "widgets/CDiagram.h"
#include "widgets/DiagramConstants.h"
#include "widgets/DiagramDialogs.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace widgets {
// Runs the two settings dialogs modally, applying them after acceptance, and prints. Print passes
// the stored rectangle to PrintAt, which lets the user choose a printer and hands it to PrintTo.
// PrintTo lays the diagram out in widget pixels and leaves the enlargement to the painter.
void CDiagram::EditAxes()
{
    DiagramAxesDialog dialog(*this, this);
    if (dialog.exec() == QDialog::Accepted)
        dialog.Apply(*this);
}

void CDiagram::EditGraphs()
{
    DiagramGraphsDialog dialog(*this, this);
    if (dialog.exec() == QDialog::Accepted)
        dialog.Apply(*this);
}

void CDiagram::Print(int)
{
    PrintAt(printrect.x(), printrect.y(), printrect.width(), printrect.height());
}

void CDiagram::PrintAt(int x, int y, int cx, int cy)
{
    CalcPlotRect(width(), height());
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintTo(printer, x, y, cx, cy);
}

void CDiagram::PrintTo(QPaintDevice& device, int x, int y, int cx, int cy)
{
    PrepareGraphs();
    const QSize size(std::max(width(), 1), std::max(height(), 1));
    CalcPlotRect(size.width(), size.height());
    QPainter painter(&device);
    const double toDevice = device.logicalDpiX() / kPrintDotsPerInch;
    painter.translate(x * toDevice, y * toDevice);
    // Maps widget pixels to the target: at 1200 dpi a 1/600 inch dot is 2 device pixels, so cx =
    // 4000 covers 8000 and a widget 500 wide is scaled by 16.
    painter.scale(cx * toDevice / size.width(), cy * toDevice / size.height());
    QFont pixelFont = font();
    // A point size would follow the printer's resolution and then be enlarged again by the scale;
    // a pixel size keeps the screen's proportions.
    pixelFont.setPixelSize(QFontInfo(font()).pixelSize());
    painter.setFont(pixelFont);
    const Colours colours = PrintColours();
    PaintAxes(painter, colours, size);
    PaintGraphs(painter, colours);
}

} // namespace widgets
