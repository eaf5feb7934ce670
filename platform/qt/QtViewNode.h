#pragma once

#include "platform/LayoutConstraint.h"
#include "platform/Rect.h"
#include "platform/View.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

namespace vesperlock::platform::qt {

// The toolkit side of every view: its widget, its subviews and how its parent places it.
// The node owns its widget; the widget is deleted later, never while Qt may still be inside one
// of its event handlers (a correct code hides the overlay from within the field's key handler).
class QtViewNode {
public:
    QtViewNode(const QtViewNode&) = delete;
    QtViewNode& operator=(const QtViewNode&) = delete;
    virtual ~QtViewNode();

    QWidget* widget() const { return widget_; }
    platform::View& view() const { return view_; }

    // The node behind a view made by this binding, or null.
    static QtViewNode* of(const platform::View* view);
    // The node whose widget is `widget`, or null.
    static QtViewNode* ofWidget(const QWidget* widget);

    platform::Rect nodeFrame() const;
    platform::Rect nodeBounds() const;
    void setNodeAutoresizingMask(std::uint32_t mask);
    void setNodeTranslatesAutoresizingMask(bool translates);
    void setNodeLayerBackgroundColor(const platform::Color& color);
    platform::View& addNodeSubview(std::unique_ptr<platform::View> subview);
    platform::Window* nodeWindow() const;

    // Constraint results: centred on the parent's axis (with an offset), a fixed width or height.
    void centreOnParent(LayoutAttribute axis, double offset);
    void fixSize(LayoutAttribute dimension, double constant);

    // Places the subviews that the parent lays out itself (no Qt layout): autoresizing subviews
    // keep their margins, centred ones sit at their preferred size in the middle.
    void layoutSubviews();

protected:
    QtViewNode(platform::View& view, QWidget* widget, const platform::Rect& frame);

private:
    struct Placement {
        std::uint32_t autoresizingMask = 0;
        bool translatesAutoresizingMask = true;
        bool centredX = false;
        bool centredY = false;
        double offsetX = 0;
        double offsetY = 0;
        // Distance from the parent's right and bottom edges when the view was added.
        int rightMargin = 0;
        int bottomMargin = 0;
    };

    void placeSubview(QtViewNode& child) const;

    platform::View& view_;
    QPointer<QWidget> widget_;
    Placement placement_;
    std::vector<std::unique_ptr<platform::View>> subviews_;
    std::vector<QtViewNode*> subviewNodes_;
};

} // namespace vesperlock::platform::qt
