#pragma once

#include <QLineEdit>

namespace vesperlock {

// The masked code field. It leaves the quit keys to its window (a line edit would otherwise
// type Ctrl+Alt+Q, AltGr+Q on some layouts, as text), and types nothing for Alt or Super
// combinations.
class CodeField : public QLineEdit {
    Q_OBJECT
public:
    explicit CodeField(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace vesperlock
