/*
 * Runs a modal file dialog over the active window and keeps the first chosen path for url().
 */
#include "platform/qt/QtOpenPanel.h"

#include <QApplication>
#include <QFileDialog>

namespace vesperlock::platform::qt {

int QtOpenPanel::runModal() {
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setFileMode(canChooseDirectories_ ? QFileDialog::Directory : QFileDialog::ExistingFile);
    dialog.setWindowModality(Qt::ApplicationModal);
    // The previous choice is cleared first, so after a cancelled run url() is empty.
    url_.reset();
    // A rejected dialog and an accepted one with no selection both count as cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return responseCancel;
    }
    url_ = std::filesystem::path(dialog.selectedFiles().front().toStdString());
    return responseOK;
}

} // namespace vesperlock::platform::qt
