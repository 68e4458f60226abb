#pragma once

// The modal dialogs of the graph control: axes properties and graph settings. Each control
// carries its layout id as object name. GUI thread only.

#include <QColor>
#include <QDialog>
#include <QPushButton>

class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class QCheckBox;

namespace widgets {

class CDiagram;

// A button showing a colour; clicking it opens a colour chooser.
class ColourButton : public QPushButton {
    Q_OBJECT

public:
    explicit ColourButton(QColor colour, QWidget* parent = nullptr);
    QColor GetColour() const { return colour; }
    void SetColour(QColor c);

private:
    QColor colour;
};

class DiagramAxesDialog : public QDialog {
    Q_OBJECT

public:
    explicit DiagramAxesDialog(const CDiagram& diagram, QWidget* parent = nullptr);
    // Writes the entered values into the diagram (and the shared colour set).
    void Apply(CDiagram& diagram) const;

private:
    QRadioButton* xLog;
    QRadioButton* yLog;
    QLineEdit* xMin;
    QLineEdit* xMax;
    QLineEdit* yMin;
    QLineEdit* yMax;
    QSpinBox* xRes;
    QSpinBox* yRes;
    QSpinBox* backSize;
    QSpinBox* lineSize;
    QSpinBox* textSize;
    ColourButton* backColour;
    ColourButton* lineColour;
    ColourButton* textColour;
    QCheckBox* sizeDefault;
};

class DiagramGraphsDialog : public QDialog {
    Q_OBJECT

public:
    enum Column { Name, Show, LineColor, LineWidth, PointColor, PointWidth, Remove, Values, Movable, Key };

    explicit DiagramGraphsDialog(CDiagram& diagram, QWidget* parent = nullptr);
    void Apply(CDiagram& diagram) const;
    QTableWidget* Table() const { return table; }

private:
    void FillRow(int row, int id, const CDiagram& diagram);

    QTableWidget* table;
};

} // namespace widgets
