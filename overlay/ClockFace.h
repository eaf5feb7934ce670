#pragma once

#include <QImage>
#include <QLabel>
#include <QRawFont>

#include <map>
#include <optional>

namespace vesperlock {

// The overlay's clock: a label that draws its digits from images of each glyph, made from the
// font once per size and scale. Qt fills the outline of text this large on its helper threads at
// every repaint and waits for them (a dozen wakeups at each new minute), and draws it blank from
// its glyph cache when that is raised to such sizes. Text it has no glyph for is drawn as any
// label draws it.
class ClockFace : public QLabel {
    Q_OBJECT
public:
    explicit ClockFace(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // false, before drawing anything, when some character has no glyph image.
    bool paintGlyphs(QPainter& painter);
    // The glyph's coverage in the text colour, at the raw font's scale: a null image for a glyph
    // without ink (a space), none for coverage in a form it does not read.
    const std::optional<QImage>& glyphImage(quint32 glyph);

    QRawFont font_;
    qreal fontScale_ = 0;
    std::map<quint32, std::optional<QImage>> glyphs_;
};

} // namespace vesperlock
