// A text from a device or the store shown whole, over as many lines as the
// width allows: lines break between words, and a word longer than the line
// (a URL, a path, a serial number) breaks anywhere within it, so no text ever
// makes its window wider than the screen. Plain text only: a text from a
// device or the store comes through DisplayText first.
//
// The widget asks for the width of its text on one line up to a limit, and
// for the height its lines take at the width it is given (height for width);
// the narrowest it can be is a few characters (WrapMeasures).
//
// A selectable text is selected with the mouse or the keyboard and copied as
// shown (without DisplayText's isolating marks); a screen reader reads it
// whole as a read-only text, named by its label. A heading or a header's
// line, never selected, is a WrappingLabel.
#pragma once

#include "widgets/WrapMeasures.h"

#include <QTextEdit>

#include <cstdint>

class WrappingText : public QTextEdit {
    Q_OBJECT

public:
    explicit WrappingText(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }

    void setSelectable(bool selectable);
    // Where the lines stand: leading (the default), centred or trailing.
    void setAlignment(Qt::Alignment alignment);
    // The widest it asks to be, in average character widths: a longer text
    // wraps there unless the layout gives it more room.
    void setPreferredLineLength(int characters);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    QMimeData* createMimeDataFromSelection() const override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The width of the text's longest line, unwrapped.
    int idealWidth() const;
    // Measures the text unwrapped: its ideal width and the height of its lines.
    void measureUnwrapped() const;
    // The measuring document, holding this text laid out at `textWidth`
    // (-1: unwrapped).
    QTextDocument& measuring(qreal textWidth) const;
    // The text or its font changed: measured anew.
    void textChanged();
    int horizontalMargins() const;
    int verticalMargins() const;

    QString m_text;
    int m_preferredLineLength = WrapMeasures::defaultPreferredLineLength;
    // Measures of the text as it stands.
    std::uint64_t m_measureKey = 0;
    mutable int m_idealWidth = -1; // -1: not measured
    mutable int m_unwrappedHeight = 0;
    mutable WrapMeasures m_heights;
};
