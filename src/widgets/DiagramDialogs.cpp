/*
 * Copies a diagram's settings into form controls when a dialog is built, and writes them back only
 * when Apply is called. OK and Cancel merely end the dialog with a result, so the caller has to
 * run Apply itself after an accept. The axes dialog edits the scale, marks and font of one diagram
 * together with the colours in the style shared through GetDiagramStyle. The graphs dialog shows
 * one table row per graph and finds the graph again by the id kept in the row's Key cell.
 */
#include "widgets/DiagramDialogs.h"
#include "widgets/DiagramConstants.h"

#include "widgets/CDiagram.h"
#include "widgets/ColumnWidths.h"
#include "widgets/LayoutSize.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace widgets {
namespace {

QSpinBox* IntEdit(const char* id, int value, QWidget* parent)
{
    auto* edit = new QSpinBox(parent);
    edit->setObjectName(QString::fromLatin1(id));
    // The range has to be widened before the value is set: a new QSpinBox covers 0 to 99 and would
    // clamp, say, 250 to 99.
    edit->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    edit->setValue(value);
    return edit;
}

QLineEdit* DoubleEdit(const char* id, double value, QWidget* parent)
{
    // Nine significant digits are enough for any float to survive the trip through text, so an
    // untouched field gives back the same float in ParsedOr.
    auto* edit = new QLineEdit(QString::number(value, 'g', 9), parent);
    edit->setObjectName(QString::fromLatin1(id));
    return edit;
}

// The entered number, or the fallback when the text is not a finite number.
float ParsedOr(const QLineEdit* edit, float fallback)
{
    bool ok = false;
    // A decimal comma is accepted as well: "1,5" becomes "1.5". A number with both a grouping
    // comma and a point, such as "1,000.5", turns into "1.000.5", fails to parse and gives the
    // fallback.
    const double v = edit->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok && std::isfinite(v) ? static_cast<float>(v) : fallback;
}

// Returns only the log button. The two radio buttons share the box as parent and so exclude each
// other, which means an unchecked log button stands for lin.
QRadioButton* LinLogSwitch(const QString& title, const char* id, bool log, QGridLayout* grid, int column,
                           QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(QString::fromLatin1(id));
    auto* lin = new QRadioButton(QObject::tr("lin"), box);
    auto* logButton = new QRadioButton(QObject::tr("log"), box);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(lin);
    layout->addWidget(logButton);
    (log ? logButton : lin)->setChecked(true);
    // The box spans three rows, beside the min, max and res fields that the axes dialog puts in
    // rows 0 to 2.
    grid->addWidget(box, 0, column, 3, 1);
    return logButton;
}

// Takes two grid columns: the label goes in the given one and the control in the next, so a call
// with column 4 also fills column 5.
void AddLabelled(QGridLayout* grid, const QString& label, QWidget* w, int row, int column)
{
    grid->addWidget(new QLabel(label), row, column);
    grid->addWidget(w, row, column + 1);
}

} // namespace

ColourButton::ColourButton(QColor c, QWidget* parent) : QPushButton(parent)
{
    SetColour(c);
    connect(this, &QPushButton::clicked, this, [this] {
        // A cancelled chooser returns an invalid colour; the button then keeps the one it had.
        const QColor chosen = QColorDialog::getColor(colour, this);
        if (chosen.isValid())
            SetColour(chosen);
    });
}

void ColourButton::SetColour(QColor c)
{
    colour = c;
    // name() yields #rrggbb without alpha, so the button is painted opaque while GetColour still
    // returns the alpha it was given.
    setStyleSheet(QStringLiteral("background-color: %1").arg(c.name()));
}

DiagramAxesDialog::DiagramAxesDialog(const CDiagram& d, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Edit Axes Properties"));
    const CDiagram::SCALE& s = d.GetScale();
    const DiagramStyle& style = GetDiagramStyle();
    auto* grid = new QGridLayout(this);

    xLog = LinLogSwitch(tr("X - Axe"), "XAxeScale", d.IsXLog(), grid, 0, this);
    AddLabelled(grid, tr("min"), xMin = DoubleEdit("XMin", s.xlow, this), 0, 1);
    AddLabelled(grid, tr("max"), xMax = DoubleEdit("XMax", s.xhigh, this), 1, 1);
    AddLabelled(grid, tr("res"), xRes = IntEdit("XMarkRes", d.xres, this), 2, 1);
    yLog = LinLogSwitch(tr("Y - Axe"), "YAxeScale", d.IsYLog(), grid, 3, this);
    AddLabelled(grid, tr("min"), yMin = DoubleEdit("YMin", s.ybottom, this), 0, 4);
    AddLabelled(grid, tr("max"), yMax = DoubleEdit("YMax", s.ytop, this), 1, 4);
    AddLabelled(grid, tr("res"), yRes = IntEdit("YMarkRes", d.yres, this), 2, 4);

    grid->addWidget(new QLabel(tr("Size")), 3, 8);
    backColour = new ColourButton(style.background, this);
    lineColour = new ColourButton(style.grid, this);
    textColour = new ColourButton(style.text, this);
    backSize = IntEdit("BackSize", 0, this);
    lineSize = IntEdit("LineSize", d.linesize, this);
    // QFontInfo reports the resolved pixel size even for a font set in points, where
    // QFont::pixelSize() would give -1.
    textSize = IntEdit("TextSize", QFontInfo(d.font()).pixelSize(), this);
    const QString rows[] = {tr("Back"), tr("Line"), tr("Text")};
    ColourButton* colours[] = {backColour, lineColour, textColour};
    QSpinBox* sizes[] = {backSize, lineSize, textSize};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(rows[i]), 4 + i, 6);
        grid->addWidget(colours[i], 4 + i, 7);
        grid->addWidget(sizes[i], 4 + i, 8);
    }
    sizeDefault = new QCheckBox(tr("Set Size as default"), this);
    sizeDefault->setObjectName(QStringLiteral("sizedef"));
    sizeDefault->setChecked(true);
    grid->addWidget(sizeDefault, 4, 0, 1, 3);

    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    grid->addWidget(ok, 6, 1);
    grid->addWidget(cancel, 6, 2);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    SetLayoutSize(*this, QSize(kAxesDialogWidth, kAxesDialogHeight));
}

void DiagramAxesDialog::Apply(CDiagram& d) const
{
    // A copy, taken before anything is changed, so that a field that does not parse falls back to
    // the limit from before this call.
    const CDiagram::SCALE old = d.GetScale();
    d.SetXLog(xLog->isChecked());
    d.SetYLog(yLog->isChecked());
    d.xres = xRes->value();
    d.yres = yRes->value();
    // The initialisers follow SCALE's member order, in which the top of the y axis comes before
    // the bottom; hence yMax stands ahead of yMin.
    const CDiagram::SCALE entered{ParsedOr(xMin, old.xlow), ParsedOr(xMax, old.xhigh), ParsedOr(yMax, old.ytop),
                                  ParsedOr(yMin, old.ybottom)};
    d.linesize = lineSize->value();
    QFont font = d.font();
    // QFont accepts only pixel sizes above zero; with 0 or less entered the diagram keeps its
    // present size.
    if (textSize->value() > 0)
        font.setPixelSize(textSize->value());
    d.setFont(font);
    DiagramStyle& style = GetDiagramStyle();
    style.background = backColour->GetColour();
    style.grid = lineColour->GetColour();
    style.text = textColour->GetColour();
    // Counts up on every Apply, even when the same three colours were chosen again.
    ++style.revision;
    d.SetScale(entered, sizeDefault->isChecked());
    d.Refresh();
}

DiagramGraphsDialog::DiagramGraphsDialog(CDiagram& d, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Graph Settings"));
    // Key is the last enumerator, so Key + 1 is the column count, here 10. A new column needs its
    // enumerator before Key and its header label at the same position in the list below.
    table = new QTableWidget(d.GraphCount(), Key + 1, this);
    table->setObjectName(QStringLiteral("Set"));
    table->setHorizontalHeaderLabels({tr("Name"), tr("Show"), tr("LineColor"), tr("LineWidth"), tr("PointColor"),
                                      tr("PointWidth"), tr("Remove"), tr("Val #"), tr("mov"), tr("Key")});
    SetLayoutMinimumSize(*table, QSize(0, kGraphsTableHeight));
    for (int row = 0; row < d.GraphCount(); ++row)
        FillRow(row, d.GraphIdAt(row), d);
    // Titles, names and the controls of the cells whole, at the table's font.
    FitWithFont(*table, [this] {
        // Rows come first because FitRowsToFont also puts the headers on the table's font, and
        // FitColumnsToContents then measures the header texts at that font.
        FitRowsToFont(*table, kGraphsRowHeight);
        FitColumnsToContents(*table);
    });

    auto* printButton = new QPushButton(tr("Print"), this);
    printButton->setObjectName(QStringLiteral("print"));
    printButton->setVisible(d.print);
    // Prints the diagram as it stands: edits in the table have no effect on it before Apply. With
    // the diagram as context object, the connection ends when the diagram is destroyed.
    connect(printButton, &QPushButton::clicked, &d, [&d] { d.Print(0); });
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(printButton);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table);
    layout->addLayout(buttons);
    SetLayoutSize(*this, QSize(kGraphsDialogWidth, kGraphsDialogHeight));
}

// The id must belong to a graph of the diagram, since the lookup result is dereferenced at once;
// the constructor takes it from GraphIdAt.
void DiagramGraphsDialog::FillRow(int row, int id, const CDiagram& d)
{
    const CDiagram::GRAPH& g = *d.FindGraph(id);
    auto readOnly = [](const QString& text) {
        auto* item = new QTableWidgetItem(text);
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        return item;
    };
    auto check = [](bool on) {
        auto* item = new QTableWidgetItem;
        // Replaces the default flags altogether, so the cell can be ticked but neither selected
        // nor edited as text.
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        return item;
    };
    auto width = [](int value) {
        // Created without a parent; setCellWidget hands it to the table, which then owns it.
        auto* edit = new QSpinBox;
        edit->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        edit->setValue(value);
        return edit;
    };
    table->setItem(row, Name, new QTableWidgetItem(g.name));
    table->setItem(row, Show, check(g.show));
    table->setCellWidget(row, LineColor, new ColourButton(g.linecolor));
    table->setCellWidget(row, LineWidth, width(g.linewidth));
    table->setCellWidget(row, PointColor, new ColourButton(g.pointcolor));
    table->setCellWidget(row, PointWidth, width(g.pointwidth));
    table->setItem(row, Remove, check(false));
    table->setItem(row, Values, readOnly(QString::number(g.values.size())));
    table->setItem(row, Movable, readOnly(g.pickable ? QStringLiteral("1") : QStringLiteral("0")));
    // Apply reads this text back to find the graph, so it has to stay the plain decimal id and
    // must not be editable.
    table->setItem(row, Key, readOnly(QString::number(id)));
}

void DiagramGraphsDialog::Apply(CDiagram& d) const
{
    std::vector<int> removed;
    for (int row = 0; row < table->rowCount(); ++row) {
        const int id = table->item(row, Key)->text().toInt();
        CDiagram::GRAPH* g = d.FindGraph(id);
        // A graph that has gone since the table was filled is skipped, along with its row's edits.
        if (!g)
            continue;
        g->show = table->item(row, Show)->checkState() == Qt::Checked;
        // The unchecked casts here rely on FillRow having put a ColourButton in both colour
        // columns and a QSpinBox in both width columns; change the two methods together.
        g->linecolor = static_cast<ColourButton*>(table->cellWidget(row, LineColor))->GetColour();
        g->linewidth = static_cast<QSpinBox*>(table->cellWidget(row, LineWidth))->value();
        g->pointcolor = static_cast<ColourButton*>(table->cellWidget(row, PointColor))->GetColour();
        g->pointwidth = static_cast<QSpinBox*>(table->cellWidget(row, PointWidth))->value();
        g->name = table->item(row, Name)->text();
        if (table->item(row, Remove)->checkState() == Qt::Checked)
            removed.push_back(id);
    }
    // Removal waits until all rows are read. With ids 1, 2 and 3 and the second row ticked, all
    // three graphs take their edits first, then graph 2 goes, and one Refresh follows.
    for (int id : removed)
        d.RemoveGraph(id, false);
    d.Refresh();
}

} // namespace widgets
