// A heading or a line of a window's header that wraps as WrappingText does
// (between words, and anywhere within a word longer than the line) and asks
// for the same room (WrapMeasures), for a text that is read but never
// selected. It draws its own lines: a window shows a few of these, and each
// is refreshed with its window, so it holds no text editor, document or
// scroll bars.
//
// A screen reader reads it as `role` (a heading, a label), named by the text
// it shows. Plain text only: a text from a device or the store comes through
// DisplayText first.
#pragma once

#include "widgets/WrapMeasures.h"

#include <QAccessible>
#include <QTextLayout>
#include <QWidget>

class WrappingLabel : public QWidget {
    Q_OBJECT

public:
    explicit WrappingLabel(QAccessible::Role role, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }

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
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Lays the text out in lines of `width` (unwrapped when negative) and
    // returns the height they take.
    int layOut(int width) const;
    int idealWidth() const;
    // The text, its font or its options changed.
    void remeasure();

    QString m_text;
    Qt::Alignment m_alignment = Qt::AlignLeading;
    int m_preferredLineLength = WrapMeasures::defaultPreferredLineLength;
    // The lines as last laid out, and at which width (-2: none yet).
    mutable QTextLayout m_layout;
    mutable int m_laidOutWidth = -2;
    mutable int m_idealWidth = -1; // -1: not measured
    mutable WrapMeasures m_heights;
};
