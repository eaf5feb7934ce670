#pragma once

#include "settings/SettingsView.h"

#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>

class QCheckBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vesperlock {

// The settings form in a 440 by 440 window: one row per setting, label and control side by
// side. Every change the user makes goes to the SettingsView, and the widgets then follow the
// view's state (text only where it differs, so the cursor stays where it is). Closing the window
// only hides it.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int windowSize = 440;
    static constexpr int inset = 24;

    explicit SettingsWindow(SettingsView& view, QWidget* parent = nullptr);

    // The real file chooser: a modal dialog for one existing file of any name or type.
    static std::optional<std::filesystem::path> chooseFile();

    QLineEdit* startEdit() const { return start_; }
    QLineEdit* endEdit() const { return end_; }
    QLabel* graceLabel() const { return grace_; }
    QPushButton* graceMinus() const { return minus_; }
    QPushButton* gracePlus() const { return plus_; }
    QLineEdit* messageEdit() const { return message_; }
    QLineEdit* passcodeEdit() const { return passcode_; }
    QCheckBox* loginCheck() const { return login_; }
    QPushButton* importButton() const { return import_; }
    QPushButton* saveButton() const { return save_; }
    QLabel* noticeLabel() const { return notice_; }

    // Brings every widget up to date with the view.
    void refresh();

private:
    QLineEdit* addField(QFormLayout& form, const QString& label,
                        std::function<void(SettingsView&, std::string)> set);

    SettingsView& view_;
    QLineEdit* start_ = nullptr;
    QLineEdit* end_ = nullptr;
    QLabel* grace_ = nullptr;
    QPushButton* minus_ = nullptr;
    QPushButton* plus_ = nullptr;
    QLineEdit* message_ = nullptr;
    QLineEdit* passcode_ = nullptr;
    QCheckBox* login_ = nullptr;
    QPushButton* import_ = nullptr;
    QPushButton* save_ = nullptr;
    QLabel* notice_ = nullptr;
};

} // namespace vesperlock
