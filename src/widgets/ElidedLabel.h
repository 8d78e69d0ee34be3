// A label of one line for a name from the store: a text too long for its
// width ends in "…" (ElidedText), so it never widens its row or window. Its
// text() stays the whole text, which a screen reader reads, and while it is
// cut the whole text shows as its tooltip. Plain text only.
#pragma once

#include <QLabel>

class ElidedLabel final : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // The text as drawn at the present width.
    QString shownText() const;
    bool isCut() const { return shownText() != text(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textArea() const;
};
