// The outcome mark at the trailing edge of a panel button: a white disc with
// a coloured symbol, hidden while there is nothing to show. It carries the
// symbol's name in its "symbol" property and says the outcome in words as its
// accessible name ("succeeded", "failed", "busy", "cancelled").
#pragma once

#include "windows/PanelItemExecutionState.h"

#include <QColor>
#include <QString>
#include <QWidget>

class PanelItemBadge : public QWidget {
    Q_OBJECT
public:
    static constexpr int diameter = 16;

    explicit PanelItemBadge(QWidget* parent = nullptr);

    // Shows the mark of the state; none for idle and running.
    void setState(PanelItemExecutionState::Kind state);

    QString symbol() const { return m_symbol; }
    QColor symbolColour() const { return m_colour; }
    // The outcome in words, empty when no mark is shown.
    QString outcomeText() const { return accessibleName(); }

    QSize sizeHint() const override { return {diameter, diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    QColor m_colour;
};
