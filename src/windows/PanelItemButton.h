// A panel button: a rounded rectangle in the item's colour (blue for a Write
// Request, green for a Macro) with its label in white, centred, and the
// outcome badge at its trailing edge. A disabled button keeps its colour
// much lighter. Long labels wrap. Its accessible name is the label; its
// accessible description the outcome shown, if any.
#pragma once

#include "windows/PanelItemExecutionState.h"

#include <QAbstractButton>
#include <QColor>

class PanelItemBadge;

// The look of a panel button: its fill colour, and whether its Request or
// Macro is enabled, which selects the enabled or the disabled opacities.
struct PanelButtonStyle {
    QColor colour;
    bool isEnabled = true;

    friend bool operator==(const PanelButtonStyle&, const PanelButtonStyle&) = default;
};

class PanelItemButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PanelItemButton(QWidget* parent = nullptr);

    void setLabel(const QString& label);
    // Also enables or disables the button.
    void setButtonStyle(const PanelButtonStyle& style);
    void setState(PanelItemExecutionState::Kind state);

    PanelButtonStyle buttonStyle() const { return {m_colour, isEnabled()}; }
    PanelItemBadge* badge() const { return m_badge; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    // The fill as drawn now: the colour at the opacity of the current state.
    QColor fillColour() const;
    QRectF shapeRect() const;
    // Where the label's text goes within a button of the given width.
    int textWidth(int buttonWidth) const;
    // How the label is laid out in lines of the given width.
    int textFlagsFor(int lineWidth) const;
    void placeBadge();

    QColor m_colour;
    PanelItemBadge* m_badge = nullptr;
};
