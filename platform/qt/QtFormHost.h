#pragma once

#include "platform/Form.h"
#include "platform/View.h"
#include "platform/qt/QtViewBase.h"

#include <QObject>

#include <memory>
#include <vector>

class QCheckBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace vesperlock::platform::qt {

// Shows a form with Qt widgets: one row per FormRow, label and control side by side. Every change
// the user makes goes to the form, and after each call the widgets are brought up to date from
// the form's rows (text only when it differs, so the cursor stays where it is).
class QtFormHost : public QtViewBase<platform::View> {
public:
    explicit QtFormHost(platform::Form& form);

private:
    struct RowWidgets {
        FormRowKind kind = FormRowKind::Text;
        QLabel* label = nullptr;
        QLineEdit* edit = nullptr;
        QCheckBox* check = nullptr;
        QPushButton* minus = nullptr;
        QPushButton* plus = nullptr;
        QPushButton* leading = nullptr;
        QPushButton* trailing = nullptr;
    };

    void build();
    void addRow(std::size_t index, const FormRow& row);
    void refresh();
    void update(RowWidgets& widgets, const FormRow& row);

    platform::Form& form_;
    // The receiver of the widgets' signals: it goes with this host, so a widget still waiting
    // for its deferred deletion can no longer call into a form that is gone.
    std::unique_ptr<QObject> context_ = std::make_unique<QObject>();
    QWidget* panel_ = nullptr;
    QFormLayout* layout_ = nullptr;
    std::vector<RowWidgets> rows_;
};

} // namespace vesperlock::platform::qt
