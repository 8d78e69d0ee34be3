// A line of the shell's information windows: plain text that wraps within
// the window's width.
#pragma once

#include "widgets/TextStyles.h"

#include <QLabel>

class WrappedLabel : public QLabel {
    Q_OBJECT

public:
    explicit WrappedLabel(const QString& text = {}, QWidget* parent = nullptr);

    // The font's weight or slant changed, its size still following the window.
    WrappedLabel* bold();
    WrappedLabel* italic();
    // The style's font (TextStyles), in place of the one it had.
    WrappedLabel* styled(TextStyle style);
};
