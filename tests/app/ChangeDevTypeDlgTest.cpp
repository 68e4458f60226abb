/*
 * Creates the device-type dialog on its own, reads its child widgets back by object name, fills it
 * with a small table of types and closes it through each of its two buttons.
 */
#include "app/ChangeDevTypeDlg.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(ChangeDevTypeDlgTest, ControlsInLayoutOrderAndTheChosenTableIndex)
{
    app::ChangeDevTypeDlg dialog;
    EXPECT_EQ(dialog.objectName(), "ChangeDevTypeDlg");
    QStringList ids;
    // Children come in the order they were added to the dialog, so the list below pins that order
    // as well as the names; the cast drops children that are no widgets, such as a layout.
    for (QObject* child : dialog.children())
        if (qobject_cast<QWidget*>(child))
            ids << child->objectName();
    EXPECT_EQ(ids, (QStringList{"dv___0", "dv___1", "dv___2", "dv___3", "dv___4", "dv___5", "dv___6", "dv___7", "dv___8",
                                "ac", "ok", "cancel", "devicetypename", "devicetypeid", "firmwarename"}));
    EXPECT_TRUE(dialog.findChild<QLabel*>("dv___4")->font().bold());
    EXPECT_EQ(dialog.findChild<QLineEdit*>("devicetypeid")->focusPolicy(), Qt::NoFocus);

    // The 1 is a position in the table, while each entry carries its own index: position 1 is
    // C-300 with index 2, so SelectedIndex gives 2.
    shell::DeviceTypeChoice choice{{{0, "A-100", "110", ""}, {2, "C-300", "116", "DSP"}}, 1};
    dialog.Fill(choice, "C-300", 116, "fw 1.2");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("devicetypeid")->text(), "116");
    EXPECT_EQ(dialog.SelectedIndex(), 2);
    choice.selected = -1;
    dialog.Fill(choice, "X", 1, "");
    EXPECT_EQ(dialog.SelectedIndex(), -1);

    // The click is queued before exec, which blocks, and is delivered by the dialog's own event
    // loop.
    QTimer::singleShot(0, &dialog, [&] { dialog.findChild<QPushButton*>("ok")->click(); });
    EXPECT_EQ(dialog.exec(), 1);
    QTimer::singleShot(0, &dialog, [&] { dialog.findChild<QPushButton*>("cancel")->click(); });
    EXPECT_EQ(dialog.exec(), 2);
}

} // namespace
