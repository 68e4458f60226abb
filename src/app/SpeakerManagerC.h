#pragma once

// The "Speaker Manager" of one device: which speaker each output channel uses ("Act.Spk"), the
// device's speaker slots, and per channel the store of its output parameters as a named speaker
// in a slot ("Set Speaker", "Set Name", "Store") and their export to a speaker file ("Export").
// A store is awaited on the device's job queue while the window keeps running; only a store the
// device confirmed gives the slot its new name and marks the channels using it, a refused or
// unanswered one is reported as such. Fill builds the content for a device; the close clears
// it, so nothing of one device survives into the next opening.
// Threading: GUI thread.

#include "shell/SpeakerRows.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace device {
class CDeviceHandler;
}

namespace app {

class TitledPrompts;

class SpeakerManagerC : public QDialog {
    Q_OBJECT
public:
    using FindHandler = std::function<device::CDeviceHandler*(int devid)>;

    // The output grid's columns.
    enum Column { Channel, ChannelName, ActualSpeaker, SetSpeaker, Load, SetName, Store, CounterValue, Export, Import };

    SpeakerManagerC(QWidget* parent, FindHandler find, TitledPrompts& prompts);

    // Builds the content for the device, the channel's row preselected (-1: none); false when
    // the device is unknown. Fill and run: SpeakerManagerFill.
    bool Fill(int devid, int channel);
    // Fill, then runs the window until it is closed.
    void SpeakerManagerFill(int devid, int channel);
    bool IsFilled() const { return filled_; }
    int DeviceId() const { return devid_; }

    // The row operations (row = channel).
    void SpeakerSetChosen(int row);
    void SpeakerStore(int row);
    void SpeakerExport(int row);
    void SpeakerImport(int row);
    void SpeakerLoad(int row);
    void SpeakerManagerClose();

    // Whether a store awaits the device.
    bool IsStoring() const { return storing_ >= 0; }
    const shell::SpeakerRows& Rows() const { return rows_; }
    QTableWidget* OutputGrid() const { return outputGrid_; }
    QTableWidget* SpeakerGrid() const { return speakerGrid_; }
    QComboBox* SetSpeakerList(int row) const;
    QComboBox* ActualSpeakerList(int row) const;
    QLineEdit* SetNameField(int row) const;
    // The help window ("Speaker Manager Help"); built with the first Fill.
    QDialog* HelpWindow() const { return help_; }

signals:
    // A store ended: 1 stored, else the handler's outcome code.
    void StoreFinished(int channel, int result);

protected:
    void reject() override;

private:
    void build();
    void buildHelp();
    void setUpGrids();
    void fitGrids();
    void addRow(int channel);
    QPushButton* rowButton(int channel, int column, const char* text, const char* tip);
    void FillSpeakerDropList(QComboBox& list) const;
    void FillSpeakerGrid();
    void FillActualSpeakers();
    void MarkChangedChannels();
    void MarkChannelsUsingSlot();
    void showColours();
    void storeEnded(int channel, int result);
    void setStoreButtonsEnabled(bool on);
    device::CDeviceHandler* handler() const;

    FindHandler find_;
    TitledPrompts& prompts_;
    shell::SpeakerRows rows_;
    int devid_ = -1;
    bool filled_ = false;
    int storing_ = -1;   // the channel whose store awaits the device
    int generation_ = 0; // counts the fills: a store's answer for an earlier fill is dropped
    QTableWidget* outputGrid_ = nullptr;
    QTableWidget* speakerGrid_ = nullptr;
    QLineEdit* infoType_ = nullptr;
    QLineEdit* infoName_ = nullptr;
    QLineEdit* infoIp_ = nullptr;
    QPointer<QDialog> help_;
};

} // namespace app
