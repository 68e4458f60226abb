#pragma once

// The designer's property editor: a grid of rows, label and value, for what the selected elements
// have in common, each value with its editor; an edit is applied at once to every selected element.
// With nothing selected it shows the sheet's size, grid and colours, read and written through
// WhenRequest. For device tiles it offers merging a planned device, editing the device, clearing
// its group table and, in grouping mode, a switch per channel of the current channel group. An
// entry under way ends when the selection changes and when the pane's page goes. GUI thread only.

#include "rack/Geometry.h"
#include "rack/PropertiesC.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QTableWidget;

namespace designer {

class DCtrl;
template <typename SpinBox>
class TypedField;

class PropertiesWindow : public QWidget {
public:
    explicit PropertiesWindow(QWidget* parent = nullptr, std::function<QString(std::string_view)> translate = {});
    ~PropertiesWindow() override;

    // Rebuilds the rows for a new selection (the sheet's rows for none).
    void SetElements(const std::vector<DCtrl*>& elements);
    // Shows the place and size of the selection again, after it moved, with the room each has on
    // the sheet.
    void ShowPlaces();
    // Shows the file of element again, after it took a file in or refused one.
    void ShowFilename(const DCtrl& element);
    // (code, value, real, out): the designer's sheet and device requests.
    std::function<void(int code, int value, double real, void* out)> WhenRequest;
    // Raised after an edit was applied (names and places may have changed).
    std::function<void()> WhenApplied;
    // How far the elements on the sheet reach: the sheet's rows take no smaller size.
    std::function<rack::MetrePoint()> SheetReach;
    // Set while the designer is in grouping mode: the channel rows exist only then.
    void SetGrouping(bool on) { grouping_ = on; }
    bool IsGrouping() const { return grouping_; }

    QTableWidget& Grid() const { return *grid_; }
    // The labels of the rows, top down.
    std::vector<QString> RowLabels() const;
    // The row of an id (the first one), -1 when there is none.
    int RowOf(int id) const;
    // Applies the row's editor as if it had reported its change.
    void ApplyRow(int row);
    // What the editor tells of the last edit it refused: hidden when it took the last one, and when
    // the selection changes, but for the change that ended the edit refused (a click elsewhere),
    // which the note outlives so that the user sees it.
    const QLabel& Note() const { return *note_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Row {
        int id;
        QPointer<DCtrl> element;
        bool ownEditor;
        int channel;
    };
    void addPropertyRow(int id, DCtrl* element);
    // Left, Top, Width or Height of an element, within the room it has on the sheet.
    void addPlaceRow(int id, DCtrl& element);
    void addRow(int id, const QString& label, const QVariant& shown, QWidget* editor, DCtrl* element, bool own,
                int channel = -1);
    void addSheetRows();
    // A whole-number row: its field offers what the element takes.
    void addWholeRow(int id, const QString& label, int value, DCtrl& element);
    // Ends the edit under way in a number field, as the focus leaving it does: before its row goes
    // for another selection (selectionFollows; a refusal's note outlives that change), or as the
    // pane leaves the user's sight.
    void endOpenEdit(bool selectionFollows);
    void leaveSight();
    void showRoom(TypedField<QDoubleSpinBox>& spin, double low, double high, double value) const;
    template <typename Field>
    void takeTyped(Field& field, int row, const std::function<void()>& apply, const QString& unit);
    // The row refused what was typed: it takes least to most (whole: whole numbers only).
    void tellRefused(int row, bool whole, const QString& least, const QString& most, const QString& typed);
    // The editor of a sheet size (SheetWidth, SheetHeight): no smaller than the elements reach.
    QWidget* sheetSizeEditor(double size, float reach) const;
    void showSheetSize(int row, int code);
    void addChannelRows(DCtrl* element);
    void clearRows();
    void fitRowHeight();
    void fitWidth();
    double realOf(int row) const;
    int intOf(int row) const;
    bool checkedOf(int row) const;
    void request(int code, int value, double real, void* out) const;
    void forEach(const std::function<void(DCtrl&)>& apply) const;
    QString tr(std::string_view key) const;

    std::function<QString(std::string_view)> translate_;
    QTableWidget* grid_ = nullptr;
    QLabel* note_ = nullptr;
    std::vector<QPointer<DCtrl>> elements_;
    std::vector<rack::PropertyEntry> candidates_;
    std::vector<Row> rows_;
    // The option boxes of the rows shown (the grid owns them).
    QPointer<QCheckBox> lock_;
    QPointer<QCheckBox> transparent_;
    QPointer<QCheckBox> showGrid_;
    bool grouping_ = false;
    bool filling_ = false;
    bool endingForSelection_ = false;
    // The note tells of an edit refused as a press elsewhere took the focus or as its row went:
    // the change of the selection that this ends with keeps the note.
    bool noteOutlivesSelection_ = false;
};

} // namespace designer
